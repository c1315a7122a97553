// A device's answer on its way into the table protocol: split into pieces at
// the sub-terminator, each piece turned into a cell text by every content
// mode. The first byte is the sub-terminator.
#include "base/text.h"
#include "fuzz/fuzz_common.h"
#include "protocol/table_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = pk::fuzz::textOf(data, size);
    if (input.empty()) return 0;
    std::string terminator(1, input.front());
    for (const std::string& piece : pk::split(input.substr(1), terminator)) {
        std::string text = pk::tableCellText(piece, pk::ContentText);
        PK_FUZZ_CHECK(text == piece);
        for (int content : {pk::ContentValues, pk::ContentExtracted}) {
            std::string cell = pk::tableCellText(piece, content);
            // A value cell is a number in the program's number form, so it
            // reads back as itself.
            if (!cell.empty()) PK_FUZZ_CHECK(pk::formatNumber(pk::parseNumber(cell)) == cell);
        }
    }
    return 0;
}
