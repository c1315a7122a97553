// The "RunList" clipboard text a user may paste from anywhere.
#include "fuzz/fuzz_common.h"
#include "lists/list_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = pk::fuzz::textOf(data, size);
    auto records = pk::parseRunListText(input);
    // Only text the parser accepts is rebuilt into program rows. With all rows selected, copying
    // them must again give text the parser accepts.
    if (records) {
        pk::Program program;
        for (const std::string& record : *records) program.addRow(record);
        program.selectAll();
        std::string copied = pk::runListText(program);
        PK_FUZZ_CHECK(pk::parseRunListText(copied).has_value());
    }
    return 0;
}
