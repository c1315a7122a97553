// Command-list (*.cml) and program (*.run) files: reading any bytes, and
// writing what was read gives a text that reads back to the same rows.
#include "fuzz/fuzz_common.h"
#include "lists/list_format.h"

namespace {

std::string commandListRoundTrip(std::string_view text) {
    pk::CommandList list;
    list.appendRows(pk::parseCommandListText(text));
    return pk::commandListText(list);
}

std::string programRoundTrip(std::string_view text) {
    pk::ProgramFileContent content = pk::parseProgramText(text);
    pk::Program program;
    program.appendRows(content.rows);
    for (int i = 0; i < program.rowCount() && i < static_cast<int>(content.savedKinds.size()); ++i)
        program.setSavedKind(i, content.savedKinds[std::size_t(i)]);
    return pk::programText(program, content.info);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = pk::fuzz::textOf(data, size);
    pk::splitFileLines(input);

    std::string once = commandListRoundTrip(input);
    PK_FUZZ_CHECK(commandListRoundTrip(once) == once);

    std::string program = programRoundTrip(input);
    PK_FUZZ_CHECK(programRoundTrip(program) == program);
    return 0;
}
