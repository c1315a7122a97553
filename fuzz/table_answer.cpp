// A device's answer on its way into the table protocol: split into pieces at
// the sub-terminator, each piece turned into a cell text by every content
// mode and written into the grid, one row down per piece as split answers
// go (the grid grows towards the cursor within its limits). The first byte
// is the sub-terminator, the second the column.
#include "base/text.h"
#include "fuzz/fuzz_common.h"
#include "protocol/protocol.h"
#include "protocol/protocol_state.h"
#include "protocol/table_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = pk::fuzz::textOf(data, size);
    if (input.empty()) return 0;
    std::string terminator(1, input.front());
    input.remove_prefix(1);
    pk::Protocol grid;
    pk::TableProtocol table;
    table.maxRows = 64;
    table.maxColumns = 8;
    table.columnCount = 3;
    pk::setTableLayout(grid, table);
    if (!input.empty()) {
        table.cursorColumn = static_cast<unsigned char>(input.front()) % 12;
        input.remove_prefix(1);
    }
    for (const std::string& piece : pk::split(input, terminator)) {
        std::string text = pk::tableCellText(piece, pk::ContentText);
        PK_FUZZ_CHECK(text == piece);
        for (int content : {pk::ContentValues, pk::ContentExtracted}) {
            std::string cell = pk::tableCellText(piece, content);
            // A value cell is a number in the program's number form, so it
            // reads back as itself.
            if (!cell.empty()) PK_FUZZ_CHECK(pk::formatNumber(pk::parseNumber(cell)) == cell);
        }
        pk::writeCell(grid, table, pk::tableCellText(piece, pk::ContentExtracted));
        ++table.cursorRow;
    }
    PK_FUZZ_CHECK(grid.rowCount() <= table.maxRows + 1);
    PK_FUZZ_CHECK(grid.columnCount() <= table.maxColumns + 1);
    return 0;
}
