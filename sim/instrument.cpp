/*
 * Parses and answers the simulator's SCPI command lines. execute splits a line at ';', trims each
 * part and passes every non-empty one to command. command splits off the header at the first blank
 * or tab, picks its branch through headerMatches and appends any answer to one shared answer
 * string. headerMatches compares node by node and ignores case; for each node it accepts either
 * the pattern's capitals, digits and '?' or the whole pattern. Failing commands go through
 * pushError, which sets an event status bit and queues an error text that SYSTem:ERRor? takes out
 * oldest first.
 */
#include "sim/instrument.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pk::sim {

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// Empty pieces are kept, so "A;;B" gives "A", "", "B" and an empty input gives one empty piece;
// execute drops them after trimming.
std::vector<std::string_view> splitAt(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// The short form keeps capitals, digits and '?', so "ERRor?" becomes "ERR?"; a received "err?" or
// "error?" matches, while "erro?" matches neither form.
bool nodeMatches(std::string_view node, std::string_view patternNode) {
    std::string shortForm;
    for (char c : patternNode)
        if (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
            c == '?')
            shortForm += c;
    std::string n = upper(node);
    return n == shortForm || n == upper(patternNode);
}

std::string fixed4(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

} // namespace

bool headerMatches(std::string_view header, std::string_view pattern) {
    if (!header.empty() && header.front() == ':') header.remove_prefix(1);
    if (header.empty()) return false;
    // Common commands such as "*IDN?" have a single node and are compared whole after upper-casing
    // the header, so "*idn?" matches.
    if (pattern.front() == '*') return upper(header) == pattern;
    auto nodes = splitAt(header, ':');
    auto patternNodes = splitAt(pattern, ':');
    if (nodes.size() != patternNodes.size()) return false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A query mark belongs to the last node on both sides.
        if (!nodeMatches(nodes[i], patternNodes[i])) return false;
    }
    return true;
}

std::string Instrument::execute(std::string_view line) {
    std::string answers;
    for (std::string_view part : splitAt(line, ';')) {
        std::string_view text = trim(part);
        if (!text.empty()) command(text, answers);
    }
    return answers;
}

void Instrument::pushError(int code, std::string_view text, int esrBit) {
    esr_ |= esrBit;
    std::string entry = std::to_string(code) + ",\"" + std::string(text) + "\"";
    // With maxErrors entries already queued the new error is dropped and the last entry becomes
    // the overflow message; the status bit is set either way.
    if (static_cast<int>(errors_.size()) >= maxErrors) {
        errors_.back() = "-350,\"Queue overflow\"";
        return;
    }
    errors_.push_back(entry);
}

std::string Instrument::measureVoltage() {
    // A reading that wanders a little around the source setting.
    int step = static_cast<int>((readings_++ * 37u) % 21u) - 10;
    double value = voltage_ + step * 0.0001;
    // Snaps a near-zero value so it never prints as "-0.0000".
    if (std::fabs(value) < 0.00005) value = 0.0;
    return fixed4(value);
}

void Instrument::command(std::string_view text, std::string& answers) {
    std::string_view header = text;
    std::string_view parameter;
    if (auto blank = text.find_first_of(" \t"); blank != std::string_view::npos) {
        header = text.substr(0, blank);
        parameter = trim(text.substr(blank + 1));
    }
    auto answer = [&answers](std::string_view a) {
        if (!answers.empty()) answers += ';';
        answers += a;
    };
    auto is = [header](std::string_view pattern) { return headerMatches(header, pattern); };

    if (is("*IDN?")) {
        answer("Parlotek,SIM-1,0,1.0");
    } else if (is("*RST")) {
        // Only the source voltage is reset; the error queue and status register stay.
        voltage_ = 0.0;
    } else if (is("*CLS")) {
        errors_.clear();
        esr_ = 0;
    } else if (is("*ESR?")) {
        answer(std::to_string(esr_));
        // Reading clears the register, so a second *ESR? answers 0 unless a new error came in
        // between.
        esr_ = 0;
    } else if (is("*OPC?")) {
        answer("1");
    } else if (is("*TST?")) {
        answer("0");
    } else if (is("SYSTem:ERRor?") || is("SYSTem:ERRor:NEXT?")) {
        if (errors_.empty()) {
            answer("0,\"No error\"");
        } else {
            answer(errors_.front());
            errors_.pop_front();
        }
    } else if (is("SYSTem:CLEar")) {
        errors_.clear();
    } else if (is("SYSTem:VERSion?")) {
        answer("1999.0");
    } else if (is("MEASure:VOLTage:DC?") || is("MEASure:VOLTage?")) {
        answer(measureVoltage());
    } else if (is("MEASure:ALL?")) {
        answer("1.234,5.678,9.012");
    } else if (is("SOURce:VOLTage?") || is("VOLTage?")) {
        answer(fixed4(voltage_));
    } else if (is("SOURce:VOLTage") || is("VOLTage")) {
        if (parameter.empty()) {
            pushError(-109, "Missing parameter", CommandError);
            return;
        }
        std::string p(parameter);
        char* end = nullptr;
        double v = std::strtod(p.c_str(), &end);
        // Refuses trailing text such as "3V", an unparsable value, and inf or nan; "1e3" parses as
        // 1000 and passes the range check, 1000.5 does not.
        if (end == p.c_str() || *end != '\0' || !std::isfinite(v)) {
            pushError(-104, "Data type error", CommandError);
        } else if (std::fabs(v) > 1000.0) {
            pushError(-222, "Data out of range", ExecutionError);
        } else {
            voltage_ = v;
        }
    } else {
        pushError(-113, "Undefined header", CommandError);
    }
}

} // namespace pk::sim
