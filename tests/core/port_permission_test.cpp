// The diagnosis of a device that refused to open for lack of permission:
// which group, whether the user is a member and the session knows it, and
// which commands are offered, from facts the tests give.
#include "base/text.h"
#include "serial/port_permission.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pk {
namespace {

// Ids for the baseline facts: the device belongs to dialout, and hans is in neither of his group
// lists for it until a case adds it, so the unchanged facts give JoinGroup.
constexpr unsigned dialout = 20, users = 100, sudoGid = 27, hans = 1000;

// hans, not in dialout, with sudo and xterm; /dev/ttyUSB0 crw-rw---- root:dialout.
PermissionFacts facts() {
    PermissionFacts f;
    f.devicePath = "/dev/ttyUSB0";
    f.nodeKnown = true;
    // Owner and group may read and write and others nothing, which is why every case that offers
    // an until-replug command expects chmod o+rw.
    f.mode = 0660;
    f.nodeUid = 0;
    f.nodeGid = dialout;
    f.nodeGroup = "dialout";
    f.user = "hans";
    f.userUid = hans;
    // Both lists start equal and without dialout; a case adds it to the account list alone for
    // StaleSession or to both lists for Unexplained, so the two lists have to stay separate.
    f.accountGroups = {hans, users, sudoGid};
    f.sessionGroups = {hans, users, sudoGid};
    f.sudoGroupMember = true;
    // All three ways of running an administrator command are present; cases take them away one or
    // two at a time to see which runner and which prefix follow.
    f.haveSudo = f.haveTerminal = f.havePkexec = true;
    return f;
}

// Each case edits fresh baseline facts, then checks the diagnosis, the shown text of both commands
// and a fragment of the explanation, matched as a substring.
TEST(PermissionAdvice, CasesAndOfferedCommands) {
    struct Case {
        const char* what;
        // A captureless lambda converts to this function pointer, so a case edit can carry no
        // state of its own.
        void (*change)(PermissionFacts&);
        PermissionCase kind;
        const char* lasting;     // "" none
        const char* untilReplug; // "" none
        // An empty fragment is found at position 0 of any explanation, so cases with "" leave the
        // explanation unchecked.
        const char* inExplanation;
    } cases[] = {
        {"not in the group", [](PermissionFacts&) {}, PermissionCase::JoinGroup, "sudo usermod -aG dialout hans",
         "sudo chmod o+rw /dev/ttyUSB0", "nicht dazu"},
        {"in the group per the database, not in this session",
         [](PermissionFacts& f) { f.accountGroups.push_back(dialout); }, PermissionCase::StaleSession, "",
         "sudo chmod o+rw /dev/ttyUSB0", "'newgrp dialout'"},
        {"group may only read",
         [](PermissionFacts& f) { f.mode = 0640; }, PermissionCase::GroupNoHelp, "",
         "sudo chmod o+rw /dev/ttyUSB0", "hilft hier nicht"},
        {"root's group, even with rw",
         [](PermissionFacts& f) {
             // Gid 0 named root is expected to give GroupNoHelp even though the group bits still
             // allow reading and writing.
             f.nodeGid = 0;
             f.nodeGroup = "root";
         },
         PermissionCase::GroupNoHelp, "", "sudo chmod o+rw /dev/ttyUSB0", "keiner Gruppe"},
        {"group without a name",
         [](PermissionFacts& f) {
             // A gid with no name gets the same GroupNoHelp and the same explanation fragment as
             // root's group.
             f.nodeGid = 4711;
             f.nodeGroup = "";
         },
         PermissionCase::GroupNoHelp, "", "sudo chmod o+rw /dev/ttyUSB0", "keiner Gruppe"},
        {"session has the group, yet refused",
         [](PermissionFacts& f) {
             // The session already holds dialout, so the refusal has no cause in the facts and no
             // command is offered.
             f.accountGroups.push_back(dialout);
             f.sessionGroups.push_back(dialout);
         },
         PermissionCase::Unexplained, "", "", "Sicherheitsrichtlinie"},
        {"open to everybody, yet refused", [](PermissionFacts& f) { f.mode = 0666; }, PermissionCase::Unexplained,
         "", "", "Sicherheitsrichtlinie"},
        {"status unreadable", [](PermissionFacts& f) { f.nodeKnown = false; }, PermissionCase::Unexplained, "", "",
         "lassen sich nicht lesen"},
        {"no sudo rights but pkexec: pkexec with full paths",
         [](PermissionFacts& f) { f.sudoGroupMember = false; }, PermissionCase::JoinGroup,
         "pkexec /usr/sbin/usermod -aG dialout hans", "pkexec chmod o+rw /dev/ttyUSB0", "nicht dazu"},
        {"no xterm for sudo's prompt: pkexec", [](PermissionFacts& f) { f.haveTerminal = false; },
         PermissionCase::JoinGroup, "pkexec /usr/sbin/usermod -aG dialout hans", "pkexec chmod o+rw /dev/ttyUSB0",
         ""},
        {"no pkexec: sudo anyway",
         [](PermissionFacts& f) {
             // With neither sudo rights nor pkexec, the commands are still prefixed with sudo
             // rather than having no prefix.
             f.sudoGroupMember = false;
             f.havePkexec = false;
         },
         PermissionCase::JoinGroup, "sudo usermod -aG dialout hans", "sudo chmod o+rw /dev/ttyUSB0", ""},
        {"names that need quoting",
         [](PermissionFacts& f) {
             // The expected strings show the quoting: a single quote inside a word becomes '\''
             // and a word with a blank is wrapped in single quotes, while the headline keeps the
             // raw path.
             f.user = "o'brien";
             f.nodeGroup = "serial users";
             f.devicePath = "/tmp/my port";
         },
         PermissionCase::JoinGroup, "sudo usermod -aG 'serial users' 'o'\\''brien'",
         "sudo chmod o+rw '/tmp/my port'", ""},
    };
    for (const Case& c : cases) {
        // Copied for each case, so one case's edits never reach the next.
        PermissionFacts f = facts();
        c.change(f);
        // True is the non-console case; the console check in the next test passes false.
        PermissionAdvice a = advisePermission(f, true);
        EXPECT_EQ(a.kind, c.kind) << c.what;
        // An absent command compares as the empty string.
        EXPECT_EQ(a.lasting ? a.lasting->shown : "", c.lasting) << c.what;
        EXPECT_EQ(a.untilReplug ? a.untilReplug->shown : "", c.untilReplug) << c.what;
        EXPECT_NE(a.explanation.find(c.inExplanation), std::string::npos) << c.what << ": " << a.explanation;
        EXPECT_EQ(a.headline, "Kein Zugriff auf " + f.devicePath) << c.what;
    }
}

// What runs is what was shown: the terminal gets the shown line, pkexec the
// words of it; without either, and on a console, nothing is to run.
TEST(PermissionAdvice, TheShownCommandIsWhatRuns) {
    PermissionFacts f = facts();
    PermissionAdvice a = advisePermission(f, true);
    ASSERT_TRUE(a.lasting && a.untilReplug);
    EXPECT_EQ(a.runner, AdminRunner::TerminalSudo);
    // The terminal gets the whole shown line as one argument after -e, so the quoted text is
    // exactly what its shell runs.
    EXPECT_EQ(a.lasting->argv, (std::vector<std::string>{"xterm", "-e", "sudo usermod -aG dialout hans"}));
    EXPECT_EQ(a.untilReplug->argv, (std::vector<std::string>{"xterm", "-e", "sudo chmod o+rw /dev/ttyUSB0"}));

    // Losing sudo rights switches to pkexec, whose argv holds the words separately and names
    // usermod by its full path.
    f.sudoGroupMember = false;
    a = advisePermission(f, true);
    EXPECT_EQ(a.runner, AdminRunner::Pkexec);
    EXPECT_EQ(a.lasting->argv,
              (std::vector<std::string>{"pkexec", "/usr/sbin/usermod", "-aG", "dialout", "hans"}));

    // A console has no use for xterm: sudo is typed there.
    f = facts();
    // On a console without xterm the runner stays TerminalSudo, but argv is empty: the line is
    // only shown, to be typed.
    f.haveTerminal = false;
    a = advisePermission(f, false);
    EXPECT_EQ(a.runner, AdminRunner::TerminalSudo);
    EXPECT_EQ(a.lasting->shown, "sudo usermod -aG dialout hans");
    EXPECT_TRUE(a.lasting->argv.empty());

    // With neither sudo nor pkexec the line loses its prefix, and the report asks for it to be run
    // as root.
    f.haveSudo = f.havePkexec = false;
    a = advisePermission(f, true);
    EXPECT_EQ(a.runner, AdminRunner::None);
    EXPECT_EQ(a.lasting->shown, "usermod -aG dialout hans");
    EXPECT_TRUE(a.lasting->argv.empty());
    EXPECT_NE(permissionReport(a).find("als Administrator (root)"), std::string::npos);
}

TEST(PermissionAdvice, ReportNamesBothFixesInOrder) {
    // Console mode; the report gives the explanation first, then the lasting fix and then the
    // until-replug fix, each command indented by four blanks.
    const std::string report = permissionReport(advisePermission(facts(), false));
    EXPECT_EQ(report, "Kein Zugriff auf /dev/ttyUSB0\n"
                      "Lesen und beschreiben dürfen sie nur root und die Mitglieder der Gruppe 'dialout';\n"
                      "'hans' gehört nicht dazu.\n"
                      "\n"
                      "Dauerhaft: hans in die Gruppe 'dialout' aufnehmen (wirkt ab der nächsten Anmeldung):\n"
                      "    sudo usermod -aG dialout hans\n"
                      "\n"
                      "Sofort, bis das Gerät neu eingesteckt oder der Rechner neu gestartet wird,\n"
                      "die Schnittstelle für alle Benutzer freigeben:\n"
                      "    sudo chmod o+rw /dev/ttyUSB0\n"_l9);
}

// The facts of this process: its own groups are in its session, a missing
// node is not known.
TEST(PermissionFacts, ReadFromTheSystem) {
    // /dev/null is readable and writable by everybody on Unix, so its mode is expected to be
    // exactly 0666.
    PermissionFacts f = readPermissionFacts("/dev/null");
    EXPECT_TRUE(f.nodeKnown);
    EXPECT_EQ(f.mode, 0666u);
    EXPECT_EQ(f.userUid, getuid());
    EXPECT_FALSE(f.user.empty());
    // The process's effective gid has to appear among the session groups.
    EXPECT_NE(std::find(f.sessionGroups.begin(), f.sessionGroups.end(), getegid()), f.sessionGroups.end());
    EXPECT_FALSE(f.accountGroups.empty());
    // A missing node leaves nodeKnown false instead of failing.
    EXPECT_FALSE(readPermissionFacts("/nonexistent/ttyUSB9").nodeKnown);
}

} // namespace
} // namespace pk
