// The bytes that went over a serial line, as the hex trace shows them:
// every byte in hexadecimal, control bytes with their names ("0D CR",
// "0A LF"), so terminators and stray bytes are plain to see.
#pragma once

#include <string>
#include <string_view>

namespace pk {

// "2A 49 44 4E 3F 0D=CR" for "*IDN?\r"; bytes separated by blanks.
std::string hexTrace(std::string_view bytes);

// The name of a control byte (0 to 31, 127): "NUL" ... "US", "DEL";
// nullptr for any other byte.
const char* controlByteName(unsigned char byte);

} // namespace pk
