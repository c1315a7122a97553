// The GUI's command line: its own options, the toolkit's options passed on,
// files to open, and usage errors.
#include "start/command_line.h"

#include <gtest/gtest.h>

namespace pk {
namespace {

TEST(GuiCommandLine, ReadsOptionsAndFiles) {
    struct Case {
        std::vector<std::string> args;
        bool help, version, demo;
        std::vector<std::string> files;
        std::string error;
    };
    // "--display" takes the next argument as its value, "--name=x" carries its value joined, and
    // "--sync" takes none. Everything after "--" is a file, even when it starts with dashes.
    const Case cases[] = {
        {{"parlotek"}, false, false, false, {}, ""},
        {{"parlotek", "--help"}, true, false, false, {}, ""},
        {{"parlotek", "--version"}, false, true, false, {}, ""},
        {{"parlotek", "--demo", "a.run", "b.CML"}, false, false, true, {"a.run", "b.CML"}, ""},
        // the toolkit's options, with the value joined or separate
        {{"parlotek", "--display", ":3", "--sync", "--name=x", "p.run"}, false, false, false, {"p.run"}, ""},
        {{"parlotek", "--", "--odd name.run"}, false, false, false, {"--odd name.run"}, ""},
        {{"parlotek", "--demo", "--bogus", "a.run"}, false, false, true, {}, "unknown option --bogus"},
        {{"parlotek", "-x"}, false, false, false, {}, "unknown option -x"},
        {{"parlotek", "--display"}, false, false, false, {}, "option --display needs a value"},
    };
    for (const Case& c : cases) {
        GuiCommandLine r = parseGuiCommandLine(c.args);
        // The printed argument list labels each failing expectation.
        std::string line = ::testing::PrintToString(c.args);
        EXPECT_EQ(r.help, c.help) << line;
        EXPECT_EQ(r.version, c.version) << line;
        EXPECT_EQ(r.demo, c.demo) << line;
        EXPECT_EQ(r.files, c.files) << line;
        EXPECT_EQ(r.error, c.error) << line;
    }
}

TEST(GuiCommandLine, FileKindFromTheExtension) {
    // The extension is matched without regard to case, as .CML and .Set show.
    EXPECT_EQ(fileKindOf("/home/u/Run/Serie.run"), FileKind::Program);
    EXPECT_EQ(fileKindOf("Geraet.CML"), FileKind::CommandList);
    EXPECT_EQ(fileKindOf("meter.Set"), FileKind::DeviceSettings);
    EXPECT_EQ(fileKindOf("messung.log"), FileKind::Unknown);
    // A name without a dot has no extension, so "run" is Unknown.
    EXPECT_EQ(fileKindOf("run"), FileKind::Unknown);
}

} // namespace
} // namespace pk
