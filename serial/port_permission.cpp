/*
 * Reads the facts behind a serial device that refused to open, judges them, and turns them into
 * advice with ready command lines. readPermissionFacts fills a PermissionFacts from stat, the
 * password and group databases, the process's own groups and PATH. permitsAccess and
 * advisePermission read only those facts, so a test can hand in its own. advisePermission tries
 * its cases in a fixed order (unreadable node, permissions that should allow access, a group that
 * cannot help, a stale session, joining the group) and builds the commands through chooseRunner
 * and adminCommand. permissionReport and the two caption functions turn the finished advice into
 * console text.
 */
#include "serial/port_permission.h"

#include "base/text.h"

#include <glib.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace pk {

namespace {

// True when GLib finds the program in a PATH directory; the found path is only tested for
// presence, then freed.
bool onPath(const char* program) {
    gchar* found = g_find_program_in_path(program);
    const bool there = found != nullptr;
    g_free(found);
    return there;
}

// Returns the group's name from the group database, or an empty string when the lookup fails or
// the id has no entry. The buffer is a fixed 16384 bytes, so an entry too large for it also yields
// an empty name.
std::string groupName(gid_t gid) {
    group entry{};
    group* result = nullptr;
    std::vector<char> buffer(16384);
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->gr_name)
        return result->gr_name;
    return {};
}

bool contains(const std::vector<unsigned>& list, unsigned value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A word as a shell reads it: quoted only when it needs to be.
std::string shellWord(const std::string& word) {
    // A word is plain only when it is non-empty and every character is one of these. For example,
    // /dev/ttyUSB0 or o+rw stays as it is, while an empty word or one with a space goes through
    // shellQuote.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return g_ascii_isalnum(c) || c == '_' || c == '-' || c == '.' || c == '/' || c == '+' || c == ':' ||
               c == '@' || c == '=' || c == ',';
    });
    return plain ? word : shellQuote(word);
}

// Joins the words with single spaces, each rendered by shellWord, so the shown line can be pasted
// into a shell unchanged.
std::string commandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line += ' ';
        line += shellWord(w);
    }
    return line;
}

// For the GUI, sudo counts only when xterm exists too, since sudo asks for the password in a
// terminal. Example: haveSudo with no xterm, forGui and havePkexec makes sudo false, so the result
// is Pkexec.
AdminRunner chooseRunner(const PermissionFacts& f, bool forGui) {
    const bool sudo = f.haveSudo && (!forGui || f.haveTerminal);
    if (sudo && (f.sudoGroupMember || !f.havePkexec)) return AdminRunner::TerminalSudo;
    if (f.havePkexec) return AdminRunner::Pkexec;
    return AdminRunner::None;
}

// The command for the runner. `command` is what root runs; pkexecProgram
// replaces its first word for pkexec (which does not search root's PATH).
AdminCommand adminCommand(AdminRunner runner, bool forGui, std::vector<std::string> command,
                          const std::string& pkexecProgram) {
    // With None, or with any runner when not forGui, argv stays empty, so the command is only
    // shown.
    AdminCommand c;
    switch (runner) {
    case AdminRunner::TerminalSudo: {
        command.insert(command.begin(), "sudo");
        c.shown = commandLine(command);
        // The terminal runs the very line the user saw.
        if (forGui) c.argv = {"xterm", "-e", c.shown};
        break;
    }
    case AdminRunner::Pkexec:
        // The first word is replaced, so the command must be non-empty; both callers pass three or
        // four words. Example: {chmod, o+rw, /dev/ttyUSB0} becomes "pkexec chmod o+rw
        // /dev/ttyUSB0".
        command.front() = pkexecProgram;
        command.insert(command.begin(), "pkexec");
        c.shown = commandLine(command);
        // Here argv is the word list itself, run without a shell, so it carries the same words as
        // the shown line.
        if (forGui) c.argv = command;
        break;
    case AdminRunner::None: c.shown = commandLine(command); break;
    }
    return c;
}

} // namespace

// When stat fails, nodeKnown stays false and the node fields keep their defaults; the user, groups
// and tools are still read.
PermissionFacts readPermissionFacts(const std::string& devicePath) {
    PermissionFacts f;
    f.devicePath = devicePath;
    struct stat st {};
    if (::stat(devicePath.c_str(), &st) == 0) {
        f.nodeKnown = true;
        // Keeps the permission bits, including setuid, setgid and sticky, and masks off the file
        // type.
        f.mode = st.st_mode & 07777;
        f.nodeUid = st.st_uid;
        f.nodeGid = st.st_gid;
        f.nodeGroup = groupName(st.st_gid);
    }
    f.userUid = getuid();
    // Starts from the real gid and takes the password entry's primary group instead when there is
    // one; getgrouplist puts this base group into its result.
    gid_t baseGid = getgid();
    {
        passwd entry{};
        passwd* result = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result) {
            if (result->pw_name) f.user = result->pw_name;
            baseGid = result->pw_gid;
        }
    }
    if (!f.user.empty()) {
        // When 64 slots are too few, getgrouplist returns -1 and sets count to the number needed.
        // The list is then resized once and asked again, and a second failure leaves accountGroups
        // empty.
        int count = 64;
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        if (getgrouplist(f.user.c_str(), baseGid, groups.data(), &count) < 0) {
            groups.resize(static_cast<std::size_t>(count));
            if (getgrouplist(f.user.c_str(), baseGid, groups.data(), &count) < 0) count = 0;
        }
        for (int i = 0; i < count; ++i) f.accountGroups.push_back(groups[static_cast<std::size_t>(i)]);
    }
    // These supplementary groups plus the effective gid are what this process started with. They
    // differ from accountGroups when a membership was added after login.
    const int sessionCount = getgroups(0, nullptr);
    if (sessionCount > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(sessionCount));
        const int n = getgroups(sessionCount, groups.data());
        for (int i = 0; i < n; ++i) f.sessionGroups.push_back(groups[static_cast<std::size_t>(i)]);
    }
    f.sessionGroups.push_back(getegid());
    // Only accountGroups is checked, so a sudo-group membership counts even before the next login.
    for (unsigned gid : f.accountGroups) {
        const std::string name = groupName(gid);
        if (name == "sudo" || name == "wheel" || name == "admin") f.sudoGroupMember = true;
    }
    f.haveSudo = onPath("sudo");
    f.haveTerminal = onPath("xterm");
    f.havePkexec = onPath("pkexec");
    // The first executable path in this order wins; if none exists, usermodPath keeps its default
    // from PermissionFacts.
    for (const char* dir : {"/usr/sbin/usermod", "/sbin/usermod", "/usr/bin/usermod"}) {
        if (g_file_test(dir, G_FILE_TEST_IS_EXECUTABLE)) {
            f.usermodPath = dir;
            break;
        }
    }
    return f;
}

// Each class needs both read and write: others 06, the owner 0600 and the group 060, with the
// node's gid among the session's groups. Example: mode 0660, group not in sessionGroups and the
// user not the owner gives false.
bool permitsAccess(const PermissionFacts& f) {
    if (!f.nodeKnown) return false;
    const bool others = (f.mode & 06) == 06;
    const bool owner = f.nodeUid == f.userUid && (f.mode & 0600) == 0600;
    const bool group = (f.mode & 060) == 060 && contains(f.sessionGroups, f.nodeGid);
    return others || owner || group;
}

PermissionAdvice advisePermission(const PermissionFacts& f, bool forGui) {
    PermissionAdvice a;
    a.devicePath = f.devicePath;
    a.group = f.nodeGroup;
    a.user = f.user;
    a.runner = chooseRunner(f, forGui);
    a.headline = "Kein Zugriff auf " + f.devicePath;
    const std::string user = "'" + f.user + "'";
    const std::string group = "'" + f.nodeGroup + "'";

    // Membership is tested against accountGroups, not sessionGroups. That is what separates a
    // stale session from a user who must still join.
    const bool groupMayUse = (f.mode & 060) == 060;
    const bool inAccount = contains(f.accountGroups, f.nodeGid);

    if (!f.nodeKnown) {
        a.kind = PermissionCase::Unexplained;
        a.explanation = "Die Rechte der Schnittstelle lassen sich nicht lesen.\n"
                        "Bitte den Pfad prüfen oder den Administrator fragen."_l9;
        return a;
    }
    // Access is allowed by the bits here, so the refusal has another cause and no command is
    // offered.
    if (permitsAccess(f)) {
        a.kind = PermissionCase::Unexplained;
        a.explanation = "Nach ihren Rechten dürfte "_l9 + user +
                        " die Schnittstelle lesen und beschreiben; der Zugriff\n"
                        "wird trotzdem verweigert (etwa durch eine Sicherheitsrichtlinie des Systems).\n"
                        "Bitte den Administrator fragen."_l9;
        return a;
    }

    // From here on chmod o+rw helps at once.
    a.untilReplug = adminCommand(a.runner, forGui, {"chmod", "o+rw", f.devicePath}, "chmod");

    // Gid 0 or a gid without a name leaves no group worth joining. These cases, like a group
    // without read and write, get only the chmod command.
    if (!groupMayUse || f.nodeGid == 0 || f.nodeGroup.empty()) {
        a.kind = PermissionCase::GroupNoHelp;
        if (f.nodeGid == 0 || f.nodeGroup.empty())
            a.explanation = "Die Schnittstelle gehört keiner Gruppe, über die Benutzer sie bekommen;\n"
                            "eine Gruppenmitgliedschaft hilft hier nicht."_l9;
        else
            a.explanation = "Die Gruppe " + group +
                            " der Schnittstelle darf sie nicht lesen und beschreiben;\n"
                            "eine Mitgliedschaft in der Gruppe hilft hier nicht."_l9;
        a.explanation += "\nDauerhaft hilft nur eine Regel des Administrators für die Geräterechte (udev)."_l9;
        return a;
    }
    // The user is in the account's groups but, per permitsAccess, not in the session's, so a new
    // login or newgrp helps and no lasting command is built.
    if (inAccount) {
        a.kind = PermissionCase::StaleSession;
        a.sessionCommand = "newgrp " + shellWord(f.nodeGroup);
        a.explanation = user + " ist bereits Mitglied der Gruppe " + group +
                        ", aber diese Anmeldung begann\n"
                        "vorher und kennt die Gruppe noch nicht. Abhilfe: abmelden und wieder\n"
                        "anmelden (oder den Rechner neu starten). Bis dahin in einem Terminal\n'" +
                        a.sessionCommand + "' eingeben und Parlotek von dort starten."_l9;
        return a;
    }
    a.kind = PermissionCase::JoinGroup;
    // Only uid 0 is named as root; any other owner is described generically.
    const std::string owner = f.nodeUid == 0 ? "root" : "ihr Besitzer";
    a.explanation = "Lesen und beschreiben dürfen sie nur "_l9 + owner + " und die Mitglieder der Gruppe " + group +
                    ";\n" + user + " gehört nicht dazu."_l9;
    // Only pkexec gets usermodPath as the program; sudo and None keep the plain word usermod.
    a.lasting = adminCommand(a.runner, forGui, {"usermod", "-aG", f.nodeGroup, f.user}, f.usermodPath);
    return a;
}

std::string lastingCaption(const PermissionAdvice& a) {
    return "Dauerhaft: " + a.user + " in die Gruppe '" + a.group +
           "' aufnehmen (wirkt ab der nächsten Anmeldung):"_l9;
}

std::string untilReplugCaption(const PermissionAdvice&) {
    return "Sofort, bis das Gerät neu eingesteckt oder der Rechner neu gestartet wird,\n"
           "die Schnittstelle für alle Benutzer freigeben:"_l9;
}

std::string permissionReport(const PermissionAdvice& a) {
    std::string text = a.headline + "\n" + a.explanation + "\n";
    // The hint to run as root appears only when no runner was found and at least one command
    // exists.
    if (a.runner == AdminRunner::None && (a.lasting || a.untilReplug))
        text += "Die Befehle als Administrator (root) ausführen.\n"_l9;
    if (a.lasting) text += "\n" + lastingCaption(a) + "\n    " + a.lasting->shown + "\n";
    if (a.untilReplug) text += "\n" + untilReplugCaption(a) + "\n    " + a.untilReplug->shown + "\n";
    return text;
}

} // namespace pk
