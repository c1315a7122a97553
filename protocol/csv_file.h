// Comma-separated values for spreadsheets: the protocol's rows as a CSV
// file.
//
// Two conventions: the German one (";" between fields, "," as decimal
// mark; the default) and the international one ("," and "."). A field that
// is a plain decimal number gets the convention's decimal mark, so the
// spreadsheet reads it as a number; fields holding the separator, a quote
// or a line break are quoted, quotes doubled. The text is converted from
// the program's Latin-9 to UTF-8, with a byte order mark in front so that
// spreadsheet programs recognise the encoding; lines end with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pk {

struct CsvConvention {
    char separator = ';';
    char decimalMark = ',';
};

inline constexpr CsvConvention CsvGerman{';', ','};
inline constexpr CsvConvention CsvInternational{',', '.'};

// One field as it goes into the file (still Latin-9).
std::string csvField(std::string_view latin9, CsvConvention convention);

// The whole file: one line per row of fields.
std::string csvText(const std::vector<std::vector<std::string>>& rows, CsvConvention convention);

} // namespace pk
