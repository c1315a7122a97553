/*
 * Text helpers for the whole program: number parsing and formatting, case mapping, splitting and
 * searching, escaping, path pieces, and conversion between Latin-9 and UTF-8. Program text is
 * single-byte ISO-8859-15, so toUpper, toLower and the conversions work byte by byte over that
 * set. None of the functions keeps state. Number parsing and formatting use the GLib ASCII
 * routines, so they do not depend on the C locale, and the decimal separator is a dot.
 */
#include "base/text.h"

#include <glib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace pk {

std::int64_t parseInteger64(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // After any sign, a "$" prefix reads hexadecimal and "%" reads binary: "-$1F" gives -31 and
    // "%101" gives 5. Reading stops at the first character that is not a digit of that base, so
    // "12ab" gives 12 and an empty text gives 0.
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        base = 2;
        ++i;
    }
    // The magnitude is gathered without overflow: once it passes what a
    // 64-bit integer of that sign can hold it stays at that bound.
    const std::uint64_t bound = negative ? std::uint64_t(1) << 63 : std::uint64_t(INT64_MAX);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = g_ascii_xdigit_value(text[i]);
        if (digit < 0 || digit >= base) break;
        // The test checks whether value * base + digit would pass the bound before computing it.
        // For a positive text of twenty nines, the value sticks at INT64_MAX.
        if (value > (bound - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) value = bound;
        else value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    if (!negative) return static_cast<std::int64_t>(value);
    // A magnitude of 2^63 cannot be negated as an int64_t, so it is returned as INT64_MIN
    // directly.
    if (value == bound) return INT64_MIN;
    return -static_cast<std::int64_t>(value);
}

int parseInt(std::string_view text) {
    std::int64_t v = parseInteger64(text);
    // Out-of-range values are clamped rather than wrapped: "$FFFFFFFF" gives INT_MAX.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double parseNumber(std::string_view text) {
    std::string s(text);
    std::size_t i = 0;
    while (i < s.size() && g_ascii_isspace(s[i])) ++i;
    std::string rest = toLower(std::string_view(s).substr(i));
    // The special words are matched after lower-casing, so "+INFINITY" and "NaN" work. "infinity"
    // without a sign is not accepted here and gives 0.
    if (rest.starts_with("+infinity")) return std::numeric_limits<double>::infinity();
    if (rest.starts_with("-infinity")) return -std::numeric_limits<double>::infinity();
    if (rest.starts_with("nan")) return std::numeric_limits<double>::quiet_NaN();
    // Only the plain decimal form: no "inf", "nan" or hexadecimal through the
    // back door of strtod.
    std::size_t j = 0;
    if (j < rest.size() && (rest[j] == '+' || rest[j] == '-')) ++j;
    if (j >= rest.size() || !(g_ascii_isdigit(rest[j]) || rest[j] == '.')) return 0.0;
    // rest is lower case, so this test also catches "0X"; "0x1A" gives 0.0. Text that starts with
    // neither a digit nor a dot, such as "abc" or "", also gives 0.0.
    if (rest[j] == '0' && j + 1 < rest.size() && (rest[j + 1] == 'x')) return 0.0;
    return g_ascii_strtod(rest.c_str(), nullptr);
}

std::string formatNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
    // %.10f prints every integer digit, and the largest doubles have over 300 of them, hence the
    // extra room.
    char buffer[G_ASCII_DTOSTR_BUF_SIZE + 320];
    g_ascii_formatd(buffer, sizeof buffer, "%.10f", value);
    std::string s(buffer);
    // The dot check protects integer zeros: 100.0 prints as "100.0000000000", loses the fraction
    // zeros and then the dot, and gives "100". 2.5 gives "2.5".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

namespace {

unsigned char upperByte(unsigned char c) {
    // In ASCII and in the main Latin-9 letter block, a letter and its capital differ by 32. The
    // switch handles the letters whose pairs lie elsewhere.
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
    case 0xA8: return 0xA6; // s caron
    case 0xB8: return 0xB4; // z caron
    case 0xBD: return 0xBC; // oe
    case 0xFF: return 0xBE; // y diaeresis
    default: return c;
    }
}

unsigned char lowerByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
    case 0xA6: return 0xA8;
    case 0xB4: return 0xB8;
    case 0xBC: return 0xBD;
    case 0xBE: return 0xFF;
    default: return c;
    }
}

} // namespace

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(lowerByte(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator would match everywhere, so the whole text becomes one part. Otherwise n
    // separators give n+1 parts, and empty parts are kept: "a,,b" gives "a", "", "b", and "" gives
    // one empty part.
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, pos - start));
        start = pos + separator.size();
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match at every position and never advance, so the text is returned
    // unchanged.
    if (from.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = text.find(from, start);
        if (pos == std::string_view::npos) break;
        out.append(text.substr(start, pos - start));
        out.append(to);
        // Matches are taken left to right and do not overlap: replacing "aa" in "aaa" makes one
        // replacement. Inserted text is not searched again.
        start = pos + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::size_t countOccurrences(std::string_view text, std::string_view what) {
    if (what.empty()) return 0;
    std::size_t n = 0;
    // Counting also skips past each match, so "aa" occurs twice in "aaaa", not three times.
    for (std::size_t pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }
bool endsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

namespace {
std::string trimChars(std::string_view text, std::string_view chars) {
    std::size_t b = text.find_first_not_of(chars);
    if (b == std::string_view::npos) return {};
    std::size_t e = text.find_last_not_of(chars);
    return std::string(text.substr(b, e - b + 1));
}
} // namespace

// Only spaces are trimmed, not tabs.
std::string trimBlanks(std::string_view text) { return trimChars(text, " "); }

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string directoryOf(std::string_view path) {
    std::size_t pos = path.rfind('/');
    // The slash is kept: "a/b/c.txt" gives "a/b/", and a bare name gives an empty text.
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string fileNameOf(std::string_view path) {
    std::size_t pos = path.rfind('/');
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string shellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Each quote ends the quoted part, adds an escaped quote and starts a new quoted part, so
        // it's becomes 'it'\''s'. A POSIX shell reads this back as the original text.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += "'";
    return out;
}

namespace {

// Latin-9 differs from Latin-1 in eight places.
constexpr struct {
    unsigned char byte;
    char32_t codePoint;
} latin9Differences[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                         {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

char32_t codePointOfLatin9(unsigned char c) {
    for (auto d : latin9Differences)
        if (d.byte == c) return d.codePoint;
    return c;
}

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

// Both conversions are done by hand: they run for every cell a list draws
// and every protocol row printed, and most texts are plain ASCII.
std::string toUtf8(std::string_view latin9) {
    // Plain ASCII is the same in both encodings, so the loop is skipped.
    if (isAscii(latin9)) return std::string(latin9);
    std::string out;
    // Every code point produced here is below 0x10000, so each input byte becomes at most three
    // output bytes. The reserve is only a first guess.
    out.reserve(latin9.size() + 8);
    for (char ch : latin9) {
        char32_t cp = codePointOfLatin9(static_cast<unsigned char>(ch));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        std::size_t length = 1;
        if (c < 0x80) cp = c;
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; length = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; length = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; length = 4; }
        else return std::string(utf8); // not UTF-8: the bytes pass unchanged
        // A malformed or truncated sequence, or a code point that latin9Byte rejects, returns the
        // whole input unchanged rather than a partial conversion.
        if (i + length > utf8.size()) return std::string(utf8);
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::string(utf8);
            // Example: the bytes 0xC3 0xA4 give cp = (0x03 << 6) | 0x24 = 0xE4.
            cp = (cp << 6) | (next & 0x3F);
        }
        int byte = detail::latin9Byte(cp);
        if (byte < 0) return std::string(utf8); // not representable: unchanged
        out += static_cast<char>(byte);
        i += length;
    }
    return out;
}

} // namespace pk
