// Settings that cannot be written at quit are reported, once.
#include "start/config.h"
#include "tests/gui/gui_fixture.h"

#include <glib/gstdio.h>

namespace pk::test {
namespace {

using ConfigReportGui = GuiTest;

TEST_F(ConfigReportGui, ConfigurationThatCannotBeWrittenIsReportedAtQuit) {
    // A directory where the file should go: the write fails even for root.
    std::string path = configPath(app().state);
    ASSERT_EQ(path, directory + "Parlotek.ini");
    ASSERT_EQ(g_mkdir(path.c_str(), 0755), 0);
    gui->stop();
    gui->stop();
    int reports = 0;
    for (const RecordedMessage& m : messages)
        if (m.text == "Die Einstellungen konnten nicht gespeichert werden:\n" + path) ++reports;
    EXPECT_EQ(reports, 1);
}

TEST_F(ConfigReportGui, ConfigurationWrittenWithoutAWord) {
    gui->stop();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(g_file_test((directory + "Parlotek.ini").c_str(), G_FILE_TEST_IS_REGULAR));
}

} // namespace
} // namespace pk::test
