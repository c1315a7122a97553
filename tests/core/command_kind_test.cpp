// The sixteen command kinds: their text form, the editor defaults, the
// activation states and the colours of program rows.
#include "base/text.h"
#include "lists/command_kind.h"

#include <gtest/gtest.h>

namespace pk {
namespace {

// Leading blanks are skipped and parsing stops at the first non-digit, so "11x" gives 11. Empty or
// non-numeric text gives 0, and the "$" prefix reads "F" as 15.
TEST(CommandKind, KindFieldsReadWithTheIntegerParse) {
    struct Case {
        const char* text;
        int kind;
    } cases[] = {{"0", 0}, {"15", 15}, {" 5", 5}, {"\t7", 7}, {"", 0}, {"abc", 0}, {"11x", 11}, {"$F", 15}};
    // Streaming the text names the failing case.
    for (const Case& c : cases) EXPECT_EQ(parseKind(c.text), c.kind) << c.text;
    EXPECT_EQ(kindText(14), "14");
}

TEST(CommandKind, EditorDefaultsFollowTheTable) {
    // Command and Query leave every field; OpenPort and ClosePort keep the pause.
    for (int k : {KindCommand, KindQuery}) {
        // Each default field is false when the kind leaves that editor field as typed.
        KindDefaults d = kindDefaults(k);
        EXPECT_FALSE(d.command || d.description || d.pause) << k;
    }
    KindDefaults open = kindDefaults(KindOpenPort);
    EXPECT_EQ(open.command, "OpenPort <i>");
    EXPECT_FALSE(open.pause);
    KindDefaults loop = kindDefaults(KindLoop);
    EXPECT_EQ(loop.command, "Loop <i>,<i>,<i>");
    EXPECT_EQ(loop.description, "Öffnet eine Zählschleife: <from>,<to>,<step>"_l9);
    // Loop sets the pause explicitly to "0", so choosing it overwrites a typed pause.
    EXPECT_EQ(loop.pause, "0");
    KindDefaults write = kindDefaults(KindWrite);
    EXPECT_EQ(write.command, "Write <s>");
    EXPECT_EQ(write.pause, "0");
    EXPECT_EQ(kindDefaults(KindMsgBox).command, "MsgBox <s>,<i>");
    EXPECT_EQ(kindDefaults(KindComment).command, "Comment: <s>");
    // Every kind has its name in the drop-down order.
    const char* names[] = {"Command",   "Query",   "OpenPort", "ClosePort", "ChangePort", "Loop",
                           "LoopEnd",   "CellPos", "Write",    "ClearProt", "Beep",       "Comment",
                           "SetDTR",    "SetRTS",  "MsgBox",   "PauseOn"};
    // Names are indexed by kind number from 0 up to kindCount.
    for (int k = 0; k < kindCount; ++k) EXPECT_EQ(kindName(k), names[k]);
    // A kind past the last one has an empty name.
    EXPECT_EQ(kindName(16), "");
}

TEST(CommandKind, ActivationStateAndColours) {
    // A Comment row counts as a comment only while its text has the "Comment: <s>" form; any other
    // text under that kind, including a different letter case, marks the line deactivated.
    EXPECT_EQ(lineState(KindComment, "Comment: <s>"), LineState::Comment);
    EXPECT_EQ(lineState(KindComment, "*CLS"), LineState::Deactivated);
    EXPECT_EQ(lineState(KindComment, "comment: <s>"), LineState::Deactivated); // case-sensitive
    EXPECT_EQ(lineState(KindSetDTR, "SetDTR <b>"), LineState::Active);
    struct Case {
        int kind;
        Colour colour;
    } cases[] = {{KindOpenPort, 255},      {KindChangePort, 255},   {KindLoop, 16711680}, {KindLoopEnd, 16711680},
                 {KindCellPos, 8355711},  {KindComment, 8355711}, {KindPauseOn, 8355711}, {KindCommand, 0},
                 {KindQuery, 0},          {KindSetDTR, 0},        {KindSetRTS, 0}};
    // Kinds sharing a colour are grouped in the table; the streamed kind names the failing case.
    for (const Case& c : cases) EXPECT_EQ(kindColour(c.kind), c.colour) << c.kind;
}

TEST(CommandKind, RowTextJoinsTheColumnsWithLineFeeds) {
    // The trailing 0 does not appear in the row text; the text is kind, command, pause and
    // description.
    CommandTemplate t{KindQuery, "*ESR?", "1000", "Status", 0};
    EXPECT_EQ(rowText(t), "1\n*ESR?\n1000\nStatus");
    // A program line has five text columns: kind, template, pause, the parameter and the command
    // with the parameter filled in.
    ProgramLine line{KindCommand, "VOLT <f>", "100", "2.5", "VOLT 2.5", 0};
    EXPECT_EQ(rowText(line), "0\nVOLT <f>\n100\n2.5\nVOLT 2.5");
}

} // namespace
} // namespace pk
