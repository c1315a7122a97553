// Device settings files (*.set) and the terminator notation: any bytes are
// read without harm, and a page saved and read again saves the same text.
#include "fuzz/fuzz_common.h"
#include "serial/device_settings_file.h"
#include "settings/settings_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = pk::fuzz::textOf(data, size);

    pk::SettingsModel first;
    pk::applyDeviceSettingsLines(first.device, pk::fileLines(input));
    std::string saved = pk::deviceSettingsText(first.device);
    pk::SettingsModel second;
    pk::applyDeviceSettingsLines(second.device, pk::fileLines(saved));
    PK_FUZZ_CHECK(pk::deviceSettingsText(second.device) == saved);

    // The terminator notation: codes to characters and back is stable.
    std::string terminator = pk::codesToTerminator(input);
    PK_FUZZ_CHECK(pk::codesToTerminator(pk::terminatorToCodes(terminator)) == terminator);
    return 0;
}
