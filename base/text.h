// Text helpers shared by every part of the program.
//
// Encoding contract: every std::string inside Parlotek holds ISO-8859-15
// (Latin-9) bytes, exactly as they are read from and written to files and
// serial lines. UTF-8 exists only at the toolkit boundary (toUtf8/fromUtf8)
// and on the console of the headless runner. Source files are UTF-8, so
// program texts with umlauts are written with the suffix _l9, which converts
// the literal at compile time: "Gerätekommandoliste"_l9.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

namespace detail {

template <std::size_t N> struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

// Latin-9 byte for a Unicode code point, or -1 when there is none.
constexpr int latin9Byte(char32_t cp) {
    switch (cp) {
    case 0x20AC: return 0xA4; // euro sign
    case 0x0160: return 0xA6;
    case 0x0161: return 0xA8;
    case 0x017D: return 0xB4;
    case 0x017E: return 0xB8;
    case 0x0152: return 0xBC;
    case 0x0153: return 0xBD;
    case 0x0178: return 0xBE;
    case 0xA4: case 0xA6: case 0xA8: case 0xB4: case 0xB8: case 0xBC: case 0xBD: case 0xBE:
        return -1; // replaced in Latin-9
    default: return cp < 0x100 ? static_cast<int>(cp) : -1;
    }
}

template <Utf8Literal S> constexpr auto convertLiteral() {
    std::array<char, sizeof(S.bytes)> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
        unsigned char c = static_cast<unsigned char>(S.bytes[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else { throw "literal is not valid UTF-8 or not representable in ISO-8859-15"; }
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(S.bytes[i + k]) & 0x3F);
        i += 1 + extra;
        int b = latin9Byte(cp);
        if (b < 0) throw "character not representable in ISO-8859-15";
        out[o++] = static_cast<char>(b);
    }
    return std::pair{out, o};
}

template <Utf8Literal S> struct Latin9Literal {
    static constexpr auto converted = convertLiteral<S>();
    static constexpr std::string_view view{converted.first.data(), converted.second};
};

} // namespace detail

// "Überschreiben?"_l9 is the Latin-9 text as std::string; _l9v gives a
// constexpr std::string_view for tables.
template <detail::Utf8Literal S> std::string operator""_l9() {
    return std::string(detail::Latin9Literal<S>::view);
}
template <detail::Utf8Literal S> constexpr std::string_view operator""_l9v() {
    return detail::Latin9Literal<S>::view;
}

// ---- numbers -------------------------------------------------------------

// The integer parse used wherever the program reads an integer from text:
// leading blanks and tabs are skipped, an optional sign is read, then decimal
// digits, or "$" and hexadecimal digits, or "%" and binary digits; reading
// stops at the first other character; text without digits gives 0.
// Values beyond the range saturate: parseInteger64 to the 64-bit range,
// parseInt to the 32-bit range ("99999999999" gives 2147483647).
std::int64_t parseInteger64(std::string_view text);
int parseInt(std::string_view text);

// Locale-independent reading of a decimal number as a C program in the POSIX
// locale reads it (leading white space, sign, digits, ".", exponent);
// "+Infinity", "-Infinity" and "NaN" in any letter case give those values; a
// text that does not start with a number gives 0.
double parseNumber(std::string_view text);

// The program's standard number form: ten decimals, then trailing zeros and a
// trailing "." removed; "+Infinity", "-Infinity", "NaN". Never depends on the
// user's locale.
std::string formatNumber(double value);

// ---- strings ---------------------------------------------------------------

// Case mapping of Latin-9 text (ASCII letters and the Latin-9 letters).
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);

std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);
std::size_t countOccurrences(std::string_view text, std::string_view what);
bool contains(std::string_view text, std::string_view what);
bool endsWith(std::string_view text, std::string_view suffix);

// Removes blanks at both ends.
std::string trimBlanks(std::string_view text);

// Escapes the markup characters &, <, >, " and ' so a text shows literally.
std::string escapeMarkup(std::string_view text);

// Directory part (with trailing "/") and file part of a path.
std::string directoryOf(std::string_view path);
std::string fileNameOf(std::string_view path);

// Quotes a text for a POSIX shell command line.
std::string shellQuote(std::string_view text);

// ---- encoding at the boundaries --------------------------------------------

// Latin-9 to UTF-8 and back; when a conversion fails the bytes pass unchanged.
std::string toUtf8(std::string_view latin9);
std::string fromUtf8(std::string_view utf8);

} // namespace pk
