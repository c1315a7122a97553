/*
 * Renders raw serial bytes for the hex trace: hexTrace writes each byte as two upper-case hex
 * digits, adding the name that controlByteName gives for control bytes.
 */
#include "protocol/hex_trace.h"

#include <cstdio>

namespace pk {

const char* controlByteName(unsigned char byte) {
    static const char* const names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                          "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                          "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                          "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (byte < 32) return names[byte];
    if (byte == 127) return "DEL";
    return nullptr;
}

std::string hexTrace(std::string_view bytes) {
    std::string out;
    // Two digits and a blank per byte; named control bytes make the text longer than this.
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        char hex[4];
        // The buffer holds the two digits plus the terminating NUL, so "\r" comes out as "0D=CR".
        std::snprintf(hex, sizeof hex, "%02X", byte);
        if (!out.empty()) out += ' ';
        out += hex;
        if (const char* name = controlByteName(byte)) {
            out += '=';
            out += name;
        }
    }
    return out;
}

} // namespace pk
