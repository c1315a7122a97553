// The configuration file "Parlotek.ini": any bytes are read into a
// configuration, which written and read again gives the same file.
#include "settings/config_file.h"
#include "base/preferences.h"
#include "fuzz/fuzz_common.h"
#include "settings/settings_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = pk::fuzz::textOf(data, size);
    const pk::AppConfig defaults = pk::AppConfig::defaults(1024, 1);

    pk::PreferenceFile file = pk::PreferenceFile::parse(input);
    pk::AppConfig config = pk::readConfig(file, defaults);
    pk::SettingsModel settings;
    pk::applyOptionSections(settings, config);

    pk::PreferenceFile out = pk::PreferenceFile::create("", false);
    pk::writeConfig(out, config);
    pk::PreferenceFile again = pk::PreferenceFile::parse(out.content());
    pk::PreferenceFile outAgain = pk::PreferenceFile::create("", false);
    pk::writeConfig(outAgain, pk::readConfig(again, defaults));
    PK_FUZZ_CHECK(outAgain.content() == out.content());
    return 0;
}
