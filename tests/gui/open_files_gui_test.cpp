// Files named on the command line (as a file manager passes them): they are
// loaded into their windows, which stay open after the deferred start-up,
// and win over the lists named for loading at start.
#include "start/startup.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/temp_dir.h"

namespace pk::test {
namespace {

class OpenFilesGui : public GuiTest {
protected:
    void SetUp() override {
        startManually = true;
        GuiTest::SetUp();
    }
    bool deferredStartupDone() { return !app().loop.timerRunning(WindowId::MainWindow, StartupTimer); }
    // The start-up messages about files (port discovery finds no port here
    // and says so as well).
    std::vector<std::string> fileMessages() {
        std::vector<std::string> texts;
        for (const RecordedMessage& m : startupMessages)
            if (m.text.find(directory) != std::string::npos) texts.push_back(m.text);
        for (const RecordedMessage& m : messages)
            if (m.text.find(directory) != std::string::npos) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(OpenFilesGui, ProgramAndCommandListFromTheCommandLineWinOverAutoload) {
    ASSERT_TRUE(writeFile(directory + "given.run", "0\t*RST\t200\t\n1\tMEAS:VOLT:DC?\t100\t\n"));
    ASSERT_TRUE(writeFile(directory + "given.cml", "1\t*IDN?\t100\tIdentity\n"));
    ASSERT_TRUE(writeFile(directory + "auto.run", "0\t*CLS\t100\t\n"));
    ASSERT_TRUE(writeFile(directory + "auto.cml", "0\t*CLS\t100\t\n0\t*RST\t100\t\n0\t*TST?\t100\t\n"));
    ASSERT_TRUE(writeFile(directory + "Parlotek.ini",
                          "[WINDOWPOS]\nWinCmdOn = 0\nWinPrgOn = 0\n"
                          "[AUTOLOAD]\nAutoCommandLoadOn = 1\nCommandFile = " + directory + "auto.cml\n"
                          "AutoProgrammLoadOn = 1\nProgrammFile = " + directory + "auto.run\n"
                          "[APPLIKATION]\nAppAboutAuto = 0\n"));
    arguments = {"parlotek", directory + "given.run", directory + "given.cml"};
    startProgram();
    ASSERT_TRUE(pumpUntil([&] { return deferredStartupDone(); }, 3000));
    pump(100);

    EXPECT_TRUE(windowShown(WindowId::ProgramWindow));
    EXPECT_TRUE(windowShown(WindowId::CommandListWindow));
    ASSERT_EQ(app().program.rowCount(), 2);
    EXPECT_EQ(app().commandList.rowCount(), 1);
    EXPECT_TRUE(fileMessages().empty()) << fileMessages().front();
}

TEST_F(OpenFilesGui, MissingOrForeignFilesAreReported) {
    ASSERT_TRUE(writeFile(directory + "messung.log", "x\n"));
    arguments = {"parlotek", directory + "missing.run", directory + "messung.log"};
    startProgram();
    std::vector<std::string> texts = fileMessages();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], directory + "missing.run existiert nicht!");
    EXPECT_NE(texts[1].find(directory + "messung.log"), std::string::npos);
    EXPECT_EQ(app().program.rowCount(), 0);
}

} // namespace
} // namespace pk::test
