/*
 * Tests of the protocol settings page. validateProtocolPage checks the four text fields and shows
 * one error box per bad field. applyProtocolPage validates, refuses during a run, and then writes
 * the mode, limits and column count into the state and the open window, asking before it drops
 * table columns. choose sets the mode choice and the column-count text, the two fields most tests
 * vary.
 */
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"
#include "settings/protocol_page.h"
#include "tests/core/protocol_fixture.h"

#include <vector>

namespace pk::test {
namespace {

using Texts = std::vector<std::string>;

// The error text of each field, in the order validation reports them: max columns, columns, max
// rows, column width.
const std::string maxColumnsMessage = "Wert muss zwischen 1 und 255 liegen!";
const std::string columnsMessage = "Wert muss zwischen 1 und 'max. Spalten' liegen!";
const std::string maxRowsMessage = "Wert muss zwischen 1 und '65535' liegen!";
const std::string widthMessage = "Wert muss zwischen 10 und '255' liegen!";

class ProtocolSettings : public ProtocolTest {
protected:
    void choose(ProtocolChoice choice, const char* columns = "10") {
        app.settings.protocol.choice = choice;
        app.settings.protocol.columns = columns;
    }
};

// The ranges shown by the cases: max columns 1 to 255, columns 1 to max columns, max rows 1 to
// 65535, width 10 to 255. Empty or non-numeric text fails. The "$" and "%" prefixes are read as
// hex and binary: $18 is 24, $FFFF is 65535 and %1010 is 10, all in range. " 24" with a leading
// space also passes.
TEST_F(ProtocolSettings, ValidationMessagesInOrder) {
    struct Case {
        const char *maxColumns, *columns, *maxRows, *width;
        Texts messages;
    } cases[] = {
        {"24", "2", "4096", "60", {}},
        {"255", "255", "65535", "255", {}},
        {"24", "30", "4096", "60", {columnsMessage}},
        {"0", "2", "4096", "5", {maxColumnsMessage, widthMessage}},
        {"256", "300", "4096", "60", {maxColumnsMessage, columnsMessage}},
        {"24", "0", "65536", "256", {columnsMessage, maxRowsMessage, widthMessage}},
        {"abc", "", "0", "9", {maxColumnsMessage, columnsMessage, maxRowsMessage, widthMessage}},
        {"$18", " 24", "$FFFF", "%1010", {}},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        ProtocolPage& page = app.settings.protocol;
        page.maxColumns = c.maxColumns;
        page.columns = c.columns;
        page.maxRows = c.maxRows;
        page.columnWidth = c.width;
        // Validation returns true exactly when no message was shown.
        EXPECT_EQ(validateProtocolPage(app), c.messages.empty()) << c.maxColumns << " " << c.columns;
        EXPECT_EQ(ui.texts(), c.messages) << c.maxColumns << " " << c.columns;
        // Every validation message has the same title, the error icon and the settings window as
        // owner.
        for (const RecordedMessage& m : ui.messages) {
            EXPECT_EQ(m.title, "Parlotek Protokoll-Settings");
            EXPECT_EQ(m.icon, IconError);
            EXPECT_EQ(m.owner, WindowId::SettingsWindow);
        }
    }
}

// Columns 30 is more than the default maximum of 24, so the page is rejected. Mode, column count,
// table layout and the shown protocol type all keep their earlier values.
TEST_F(ProtocolSettings, InvalidPageAppliesNothing) {
    ui.openAll();
    choose(ProtocolChoice::Table, "30");
    EXPECT_FALSE(applyProtocolPage(app));
    EXPECT_EQ(app.state.protocolMode, ProtocolList);
    EXPECT_EQ(app.state.table.columnCount, 10);
    EXPECT_FALSE(app.protocol.tableLayout());
    EXPECT_EQ(app.settings.device.protocolType, "undefiniert -> einstellen");
}

// During a run the page is refused with a single warning box before anything is applied.
TEST_F(ProtocolSettings, RefusedWhileRunning) {
    ui.openAll();
    choose(ProtocolChoice::Table);
    app.state.run.running = true;
    EXPECT_FALSE(applyProtocolPage(app));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Programm darf nicht gestartet sein!\nÜbernahme erst nach 'Stop' aufrufen."_l9);
    EXPECT_EQ(ui.messages[0].title, "Parlotek");
    EXPECT_EQ(ui.messages[0].icon, IconWarning);
    EXPECT_EQ(app.state.protocolMode, ProtocolList);
}

// Switching output off sets mode Off, shows "AUS" and disables the options, but leaves the shown
// rows in place. Validating with output on again only re-enables the options. Applying then
// rebuilds an empty list.
TEST_F(ProtocolSettings, OutputOffShowsAusAndDisablesOptions) {
    ui.openAll();
    protocolOutput(app, "Comnd:\n*CLS", 0, "");
    app.settings.protocol.protocolOn = false;
    EXPECT_TRUE(applyProtocolPage(app));
    EXPECT_EQ(app.state.protocolMode, ProtocolOff);
    EXPECT_EQ(app.settings.device.protocolType, "AUS");
    EXPECT_FALSE(app.settings.protocol.optionsEnabled);
    EXPECT_EQ(app.protocol.rowCount(), 1) << "the window keeps what it shows";

    app.settings.protocol.protocolOn = true;
    EXPECT_TRUE(validateProtocolPage(app));
    EXPECT_TRUE(app.settings.protocol.optionsEnabled);
    EXPECT_EQ(app.state.protocolMode, ProtocolOff) << "validating applies nothing";
    EXPECT_TRUE(applyProtocolPage(app));
    EXPECT_EQ(app.settings.device.protocolType, "Protokoll-Liste");
    EXPECT_TRUE(app.protocol.empty()) << "switching back on rebuilds the list";
}

// The table gets 3 + 1 columns, with the page's width 80 and row limit 100. Going back to list
// rebuilds four list columns without asking anything.
TEST_F(ProtocolSettings, SwitchingModesRebuildsTheOpenWindow) {
    ui.openAll();
    protocolOutput(app, "Comnd:\n*CLS", 0, "");
    app.settings.protocol.columnWidth = "80";
    app.settings.protocol.maxRows = "100";
    choose(ProtocolChoice::Table, "3");
    ASSERT_TRUE(applyProtocolPage(app));
    EXPECT_EQ(app.state.protocolMode, ProtocolTable);
    EXPECT_EQ(app.settings.device.protocolType, "Protokolltabelle");
    EXPECT_EQ(app.state.table.maxRows, 100);
    ASSERT_TRUE(app.protocol.tableLayout());
    EXPECT_EQ(app.protocol.columnCount(), 4);
    EXPECT_EQ(app.protocol.column(1).width, 80);

    choose(ProtocolChoice::List);
    ASSERT_TRUE(applyProtocolPage(app));
    EXPECT_FALSE(app.protocol.tableLayout());
    EXPECT_EQ(app.protocol.columnCount(), 4);
    EXPECT_TRUE(ui.messages.empty());
}

// Row 1 holds the values 1 to 10. Choosing 4 columns asks first, and No keeps all 11 columns. The
// file text after its first line then shows the row number and all ten values, tab-separated. Yes
// cuts the grid to 5 columns and keeps the first four values. A third apply asks nothing.
TEST_F(ProtocolSettings, ReducingColumnsAsksAndKeepsOnNo) {
    useTable(10);
    for (int c = 1; c <= 10; ++c) writeAt(1, c, std::to_string(c));
    choose(ProtocolChoice::Table, "4");

    ui.answers = {ResultNo};
    ASSERT_TRUE(applyProtocolPage(app));
    ASSERT_EQ(ui.texts(), Texts{"Protokoll:\nSpaltenzahl rechts wieder auf 4 verkleinern?"});
    EXPECT_EQ(app.protocol.columnCount(), 11);
    // The kept columns still go into the files.
    std::string file = protocolFileText(app);
    EXPECT_EQ(file.substr(file.find('\n') + 1), "1\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n");

    ui.messages.clear();
    ui.answers = {ResultYes};
    ASSERT_TRUE(applyProtocolPage(app));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(app.protocol.columnCount(), 5);
    EXPECT_EQ(app.protocol.rowCells(1), (Texts{"1", "1", "2", "3", "4"}));
    EXPECT_EQ(app.state.table.columnCount, 4);

    ui.messages.clear();
    ASSERT_TRUE(applyProtocolPage(app));
    EXPECT_TRUE(ui.messages.empty()) << "nothing to ask when the count matches";
}

// Growing from 2 to 5 columns asks nothing. The new header cells are numbered, and the value
// written earlier stays in place.
TEST_F(ProtocolSettings, MoreColumnsAreAddedKeepingValues) {
    useTable(2);
    writeAt(2, 2, "7");
    choose(ProtocolChoice::Table, "5");
    ASSERT_TRUE(applyProtocolPage(app));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(app.protocol.columnCount(), 6);
    EXPECT_EQ(app.protocol.cell(0, 5), "5");
    EXPECT_EQ(app.protocol.cell(2, 2), "7");
}

} // namespace
} // namespace pk::test
