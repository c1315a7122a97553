/*
 * Tests reading and writing program (.run) and command list (.cml) files, and copying program
 * lines through the clipboard. Files are lines of tab-separated fields: kind, command, a number
 * and parameters, plus an optional fifth field for a saved kind. A line of kind 254 carries the
 * program info. Loading may warn about unsaved changes and ask whether to replace or append before
 * the file dialog, and it corrects outdated port names. Saving adds the extension and asks before
 * overwriting, and each test checks what one of these steps leaves in the lists, the files and the
 * messages.
 */
#include "app/shell.h"
#include "base/text.h"
#include "lists/list_files.h"
#include "lists/list_format.h"
#include "lists/program_actions.h"
#include "tests/core/list_test_fixture.h"

#include <gtest/gtest.h>

namespace pk {
namespace {

using test::ListFixture;
using Lines = std::vector<std::string>;

// Each of \n, \r\n, \r and NUL ends one line, a final ending adds no empty line, and \n followed
// by \r\n counts as two endings.
TEST(ListFileLines, EveryLineEndingAndNulEndALine) {
    struct Case {
        std::string data;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {std::string("a\0b", 3), {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n\r\nb\n", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\n", {""}},
        {"no end", {"no end"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitFileLines(c.data), c.lines) << '"' << c.data << '"';
}

TEST(ProgramFileText, InfoLinesAndFifthFields) {
    // The 254 line is recognised even with a leading space, and its info is everything after the
    // first tab.
    ProgramFileContent c = parseProgramText("254\tfirst\n"
                                            "0\tA\t10\tp\n"
                                            "11\tSetDTR <b>\t0\t1\t12\n"
                                            "11\tX\t0\t\tabc\n"
                                            " 254\tsecond\ttext\n"
                                            "1\tB\t20\t\n"
                                            "2\tC\t30\t\t\t\t\n");
    EXPECT_EQ(c.info, "second\ttext"); // the last info line wins, wherever it stands
    ASSERT_EQ(c.rows.size(), 5u);
    // A fifth field is taken out of the row into savedKinds, so the row keeps four fields.
    EXPECT_EQ(c.rows[1], (Lines{"11", "SetDTR <b>", "0", "1"}));
    EXPECT_EQ(c.savedKinds, (std::vector<int>{0, 12, 0, 0, 0})); // "abc" reads as 0
    EXPECT_EQ(c.rows[4].size(), 5u);                              // six tabs: no field is cut, the rest dropped
}

class ListFiles : public ListFixture {};

TEST_F(ListFiles, DeactivatedLineAndInfoSurviveSaveAndLoad) {
    // Rows are given with newline-separated columns; the first row's fifth column, its send
    // string, is not written to the file.
    addLines({"1\n*IDN?\n1000\n\nsent", "12\nSetDTR <b>\n0\n1\nSETDTR 1", "0\n*RST\n500\n"});
    select(app.program, {1});
    // Deactivating row 1 makes it save as kind 11 with its old kind 12 as the fifth field, as the
    // expected file shows.
    deactivateSelectedLines(app);
    app.state.programInfo = "eins\tzwei\tdrei\tvier";
    ui.files = {dir + "prog"};
    ASSERT_TRUE(saveProgram(app));

    EXPECT_EQ(readFile(dir + "prog.run"), "254\teins\tzwei\tdrei\tvier\n"
                                          "1\t*IDN?\t1000\t\n"
                                          "11\tSetDTR <b>\t0\t1\t12\n"
                                          "0\t*RST\t500\t\n");
    EXPECT_FALSE(isModified(app, ListId::Program));
    EXPECT_EQ(app.program.fileName(), "prog.run");

    app.program.clear();
    app.state.programInfo.clear();
    std::vector<std::vector<std::string>> refills;
    // Collects each programInfoRefill notice; loading must send the info split at its tabs exactly
    // once.
    Connection c = app.programInfoRefill.connect([&](std::vector<std::string> l) { refills.push_back(l); });
    ui.files = {dir + "prog.run"};
    ASSERT_TRUE(loadProgram(app));
    EXPECT_EQ(app.state.programInfo, "eins\tzwei\tdrei\tvier");
    ASSERT_EQ(refills.size(), 1u);
    EXPECT_EQ(refills[0], (Lines{"eins", "zwei", "drei", "vier"}));
    EXPECT_TRUE(app.programControls.infoPresent);
    ASSERT_EQ(app.program.rowCount(), 3);
    // The 11 line with fifth field 12 comes back deactivated and coloured as a comment, and
    // activating it restores kind 12.
    EXPECT_EQ(app.program.state(1), LineState::Deactivated);
    EXPECT_EQ(app.program.savedKind(1), 12);
    // Row 0's send string was not saved, so it loads empty.
    EXPECT_EQ(app.program.cell(0, Program::ColSendString), "");
    EXPECT_EQ(app.program.cellStyle(1, 0).foreground, kindColour(KindComment));
    select(app.program, {1});
    activateSelectedLines(app);
    EXPECT_EQ(app.program.cell(1, Program::ColKind), "12");
}

TEST_F(ListFiles, AllLineEndingsLoadAlike) {
    // The blank line in the middle loads as a row with an empty command, whatever the ending.
    const std::string text = "254\tinfo\n1\t*ESR?\t1000\t\n\n11\tSetRTS <b>\t0\t0\t13\n";
    for (const char* ending : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(ending)));
        std::string path = writeFile("p.run", replaceAll(text, "\n", ending));
        app.program.clear();
        ASSERT_TRUE(loadProgramFile(app, path));
        EXPECT_EQ(app.state.programInfo, "info");
        EXPECT_EQ(column(app.program, Program::ColCommand), (Lines{"*ESR?", "", "SetRTS <b>"}));
        EXPECT_EQ(app.program.savedKind(2), 13);
    }
}

TEST_F(ListFiles, SaveAddsTheExtensionUnlessPresent) {
    addTemplates({"1\n*ESR?\n1000\n"});
    // The .cml extension is added unless the name already ends in it, in any letter case; list.run
    // and a bare cml both get it.
    struct Case {
        std::string chosen, written;
    } cases[] = {
        {"test", "test.cml"},
        {"Test.CML", "Test.CML"},
        {"list.run", "list.run.cml"},
        {"cml", "cml.cml"},
    };
    for (const Case& c : cases) {
        ui.files = {dir + c.chosen};
        EXPECT_TRUE(saveCommandList(app));
        EXPECT_EQ(readFile(dir + c.written), "1\t*ESR?\t1000\t\n") << c.chosen;
        EXPECT_EQ(app.commandList.fileName(), c.written);
    }
    EXPECT_TRUE(ui.messages.empty());
    // The dialog starts at the remembered directory with the current name.
    EXPECT_EQ(ui.fileRequests.back().start, dir + "list.run.cml");
    EXPECT_EQ(ui.fileRequests.back().title, "Parlotek speichern: Kommandodatei wählen"_l9);
    EXPECT_EQ(ui.fileRequests.back().filter, "Kommandoliste (*.cml)|*.cml");
}

TEST_F(ListFiles, SaveAsksBeforeOverwriting) {
    addTemplates({"0\nNEU\n1000\n"});
    std::string path = writeFile("test.cml", "alt\n");
    ui.files = {dir + "test"};
    ui.answers = {ResultNo};
    EXPECT_FALSE(saveCommandList(app));
    ASSERT_EQ(ui.texts(), (Lines{"Datei existiert bereits!\nÜberschreiben?"_l9}));
    EXPECT_EQ(readFile(path), "alt\n");
    EXPECT_EQ(app.commandList.fileName(), ""); // No leaves name and directory alone

    ui.files = {dir + "test"};
    ui.answers = {ResultYes};
    // With Yes the old content is replaced completely.
    EXPECT_TRUE(saveCommandList(app));
    EXPECT_EQ(readFile(path), "0\tNEU\t1000\t\n");
}

TEST_F(ListFiles, SaveFailureWarnsAndKeepsTheListModified) {
    addLines({"0\nA\n10\n"});
    setModified(app, ListId::Program, true);
    // A directory that does not exist makes the write fail.
    ui.files = {dir + "missing/p.run"};
    EXPECT_FALSE(saveProgram(app));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Parlotek Programm:");
    EXPECT_EQ(ui.messages[0].text, "Datei konnte nicht gespeichert werden!");
    EXPECT_EQ(ui.messages[0].icon, IconWarning);
    EXPECT_TRUE(isModified(app, ListId::Program));
    // The chosen name and directory are taken over even though the write failed.
    EXPECT_EQ(app.program.fileName(), "p.run");
    EXPECT_EQ(app.state.runDir, dir + "missing/");
}

TEST_F(ListFiles, EmptyListIsNotSaved) {
    // Empty lists return false before any file dialog is opened.
    EXPECT_FALSE(saveProgram(app));
    EXPECT_FALSE(saveCommandList(app));
    EXPECT_TRUE(ui.fileRequests.empty());
}

TEST_F(ListFiles, OutdatedPortNamesAreCorrected) {
    // Only some port commands change. The OpenCom <i> line and the leading CloseCom <i> become
    // port names; the later OpenCom, the bare CloseCom of kind 2 and the kind-0 OpenCom 1 stay.
    std::string path = writeFile("old.cml", "2\tOpenCom <i>\t1000\t\n"
                                            "3\tCloseCom <i>; OpenCom\t1000\t\n"
                                            "2\tCloseCom\t1000\t\n"
                                            "0\tOpenCom 1\t1000\t\n");
    ui.files = {path};
    ASSERT_TRUE(loadCommandList(app));
    EXPECT_EQ(column(app.commandList, CommandList::ColCommand),
              (Lines{"OpenPort <i>", "ClosePort <i>; OpenCom", "CloseCom", "OpenCom 1"}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Kommandoliste:\nPortbefehle wurden korrigiert\nKommandoliste neu speichern!");
    EXPECT_EQ(ui.messages[0].icon, IconInformation);
    EXPECT_FALSE(isModified(app, ListId::CommandList)); // a correction alone leaves it as it was

    // For a program a correction marks it modified.
    ui.files = {writeFile("old.run", "4\tChangeCom 2\t0\t\n")};
    // In a program a line without <i> is corrected too: kind 4 ChangeCom 2 becomes ChangePort 2.
    ASSERT_TRUE(loadProgram(app));
    EXPECT_EQ(app.program.cell(0, Program::ColCommand), "ChangePort 2");
    EXPECT_TRUE(isModified(app, ListId::Program));
}

TEST_F(ListFiles, ReplaceOrAppendQuestion) {
    std::string path = writeFile("a.cml", "0\tNEW\t1\t\n");
    // Empty list: loaded without a question and still modified. Yes replaces and clears the
    // modified flag, No appends and keeps it, and closing the question loads nothing and opens no
    // dialog.
    struct Case {
        std::vector<std::string> before;
        int answer;
        Lines after;
        bool modifiedAfter;
        bool asked;
    } cases[] = {
        {{}, -1, {"NEW"}, true, false}, // empty list: nothing asked, modified state kept
        {{"0\nOLD\n1\n"}, ResultYes, {"NEW"}, false, true},
        {{"0\nOLD\n1\n"}, ResultNo, {"OLD", "NEW"}, true, true},
        {{"0\nOLD\n1\n"}, ResultClosed, {"OLD"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        app.commandList.clear();
        addTemplates(c.before);
        // Each case starts modified, with the unsaved warning off so the replace question is the
        // only message.
        app.state.cmdListModified = true;
        app.settings.application.unsavedWarning = false;
        ui.messages.clear();
        ui.fileRequests.clear();
        ui.answers = {c.answer};
        ui.files = {path};
        loadCommandList(app);
        EXPECT_EQ(column(app.commandList, CommandList::ColCommand), c.after);
        EXPECT_EQ(isModified(app, ListId::CommandList), c.modifiedAfter);
        ASSERT_EQ(ui.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(ui.messages[0].text, "Kommandolisting im Fenster ersetzen?\n'Nein' lädt hinzu."_l9);
        }
        // Closing the question cancels before the dialog.
        EXPECT_EQ(ui.fileRequests.size(), c.answer == ResultClosed ? 0u : 1u);
    }
    // A successful load remembers the file's directory.
    EXPECT_EQ(app.state.cmdDir, dir);
}

TEST_F(ListFiles, UnsavedChangesAreWarnedAboutFirst) {
    addLines({"0\nOLD\n1\n"});
    setModified(app, ListId::Program, true);
    // No to the unsaved-changes warning ends the load before the file dialog, keeping the old row.
    ui.answers = {ResultNo};
    ui.files = {writeFile("p.run", "0\tNEW\t1\t\n")};
    EXPECT_FALSE(loadProgram(app));
    EXPECT_EQ(ui.texts(), (Lines{"Folgende veränderte Liste(n) sind ungesichert:\n- Programm\nÜberschreiben?"_l9}));
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_EQ(app.program.cell(0, Program::ColCommand), "OLD");
}

TEST_F(ListFiles, UnreadableFileChangesNothing) {
    addTemplates({"0\nOLD\n1\n"});
    app.commandList.setFileName("old.cml");
    app.state.cmdDir = "/remembered/";
    ui.answers = {ResultYes}; // replace
    ui.files = {dir + "nothing.cml"};
    EXPECT_FALSE(loadCommandList(app));
    EXPECT_EQ(column(app.commandList, CommandList::ColCommand), (Lines{"OLD"}));
    EXPECT_EQ(app.commandList.fileName(), "old.cml");
    EXPECT_EQ(app.state.cmdDir, "/remembered/");
    // Two messages: the replace question answered Yes, then the read error with the full path.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Datei konnte nicht gelesen werden:\n" + dir + "nothing.cml");

    // A directory is not a readable file either.
    EXPECT_FALSE(loadProgramFile(app, dir));
    EXPECT_TRUE(app.program.empty());
}

TEST_F(ListFiles, UmlautsSurviveByteForByte) {
    // High bytes in every field, including a fourth field of text, must come back unchanged after
    // a load and save.
    const std::string cml = "0\tSYST:DISP \"\xE4\xF6\xFC\xDF\xA4\"\t1000\tGer\xE4te-Z\xE4hler \xBD\n"
                            "1\t\xC4\xD6\xDC?\t50\t\n";
    ui.files = {writeFile("in.cml", cml), dir + "out.cml"};
    ASSERT_TRUE(loadCommandList(app));
    ASSERT_TRUE(saveCommandList(app));
    EXPECT_EQ(readFile(dir + "out.cml"), cml);

    // The literal is split after \xDF so that aufbau's leading a is not read as a further hex
    // digit of that escape.
    const std::string run = "254\tMe\xDF" "aufbau\t\xA4\n8\tWrite <s>\t0\t\xFC\xF6\n";
    ui.files = {writeFile("in.run", run), dir + "out.run"};
    ASSERT_TRUE(loadProgram(app));
    ASSERT_TRUE(saveProgram(app));
    EXPECT_EQ(readFile(dir + "out.run"), run);
}

TEST_F(ListFiles, TabsTypedIntoCellsDoNotBreakTheFile) {
    addLines({"0\nVOLT <f>\n100\n1"});
    // A tab typed into a cell would split the saved line into extra fields; the reload gives one
    // row with a space in its place and no saved kind.
    editProgramCell(app, 0, Program::ColParameters, "2\t5");
    ui.files = {dir + "t.run"};
    ASSERT_TRUE(saveProgram(app));
    app.program.clear();
    ASSERT_TRUE(loadProgramFile(app, dir + "t.run"));
    ASSERT_EQ(app.program.rowCount(), 1);
    EXPECT_EQ(app.program.cell(0, Program::ColParameters), "2 5");
    EXPECT_EQ(app.program.savedKind(0), 0);
}

TEST_F(ListFiles, LoadFitsColumnsWhenAsked) {
    std::vector<std::vector<int>> fits;
    Connection c = app.program.fitColumnsRequested.connect([&](std::vector<int> l) { fits.push_back(l); });
    std::string path = writeFile("p.run", "0\tA\t1\t\n");
    // With automatic widths off, loading asks for no fitting; with it on, one request comes whose
    // Parameters width is 300.
    app.settings.application.autoColumnWidth = false;
    loadProgramFile(app, path);
    EXPECT_TRUE(fits.empty());
    app.settings.application.autoColumnWidth = true;
    ui.answers = {ResultYes};
    loadProgramFile(app, path);
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].at(Program::ColParameters), 300);
}

// ---- clipboard ----

class ProgramClipboard : public ListFixture {};

TEST_F(ProgramClipboard, CopiesSelectedLinesWithAllColumns) {
    // addNumberedLines gives row i the columns 0, CMDi, 100, Pi and Si, as the copied text shows.
    addNumberedLines(4);
    select(app.program, {1, 3});
    copyProgramLines(app);
    // The header RunList and each selected row end in \r\n, with the row's columns joined by \n;
    // with nothing selected only the header is copied.
    EXPECT_EQ(ui.clipboard, "RunList\r\n0\nCMD1\n100\nP1\nS1\r\n0\nCMD3\n100\nP3\nS3\r\n");
    select(app.program, {});
    copyProgramLines(app);
    EXPECT_EQ(ui.clipboard, "RunList\r\n");
}

TEST_F(ProgramClipboard, PastesInFrontOfTheCurrentLine) {
    addNumberedLines(7);
    // Three records follow the header; the text after the last \r\n is dropped.
    ui.clipboard = "RunList\r\n2\nOpenPort <i>\n0\n1\nOPENPORT 1\r\n0\nA\n1\n\n\r\n0\nB\n2\n\n\r\nignored";
    select(app.program, {5});
    pasteProgramLines(app);
    EXPECT_EQ(column(app.program, Program::ColCommand),
              (Lines{"CMD0", "CMD1", "CMD2", "CMD3", "CMD4", "OpenPort <i>", "A", "B", "CMD5", "CMD6"}));
    EXPECT_EQ(app.program.cell(5, Program::ColSendString), "OPENPORT 1");
    EXPECT_EQ(app.program.cellStyle(5, 0).foreground, kindColour(KindOpenPort));
    // The three rows go in front of row 5, so that row moves to 8 and stays current.
    EXPECT_EQ(app.program.current(), 8); // the old current line, moved down
    EXPECT_TRUE(isModified(app, ListId::Program));

    // Without a current line the records are appended.
    select(app.program, {});
    pasteProgramLines(app);
    // Appended at the end: 10 rows plus 3 is 13.
    EXPECT_EQ(app.program.rowCount(), 13);
    EXPECT_EQ(app.program.cell(12, Program::ColCommand), "B");
}

TEST_F(ProgramClipboard, TextWithoutHeaderIsRefused) {
    addNumberedLines(2);
    // An empty text, a lower-case header and records without a header are each refused: the header
    // must read RunList exactly.
    for (const char* text : {"", "runlist\r\n0\nA\n1\n\n\r\n", "0\nA\n1\n\n\r\n"}) {
        ui.clipboard = text;
        ui.messages.clear();
        pasteProgramLines(app);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Im Clipboard befindet sich kein Programm-Listing.");
        EXPECT_EQ(ui.messages[0].icon, IconWarning);
    }
    // The refused pastes leave the two rows and the unmodified state alone.
    EXPECT_EQ(app.program.rowCount(), 2);
    EXPECT_FALSE(isModified(app, ListId::Program));
}

} // namespace
} // namespace pk
