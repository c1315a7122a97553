/*
 * Turns rows of Latin-9 text into a CSV file: csvText joins each row's fields with the separator,
 * csvField adapts decimal marks and quoting, and the whole text is converted to UTF-8 at the end.
 */
#include "protocol/csv_file.h"

#include "base/text.h"
#include "protocol/sheet_layout.h"

namespace pk {

std::string csvField(std::string_view latin9, CsvConvention convention) {
    std::string field(latin9);
    double value = 0;
    if (convention.decimalMark != '.' && wholeNumber(field, value)) {
        for (char& ch : field)
            if (ch == '.') ch = convention.decimalMark;
    }
    // With the German convention "3.5" becomes "3,5" and stays unquoted; under the international
    // one "1,5" holds the separator and is written quoted.
    if (field.find_first_of(std::string{convention.separator, '"', '\r', '\n'}) == std::string::npos) return field;
    return '"' + replaceAll(field, "\"", "\"\"") + '"';
}

std::string csvText(const std::vector<std::vector<std::string>>& rows, CsvConvention convention) {
    std::string latin9;
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) latin9 += convention.separator;
            latin9 += csvField(row[i], convention);
        }
        latin9 += "\r\n";
    }
    return "\xEF\xBB\xBF" + toUtf8(latin9);
}

} // namespace pk
