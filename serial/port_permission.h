// Why a serial device refuses to be opened for lack of permission, and what
// the user can do about it.
//
// Serial devices usually belong to a group (on Debian "dialout") whose
// members may read and write them. The lasting fix is membership in that
// group; it takes effect at the next login, because a login session keeps
// the groups it started with. `chmod o+rw` (what the port access window
// does) works at once but the kernel forgets it when the adapter is plugged
// in again or the machine restarts.
//
// The diagnosis works on facts read from the system (readPermissionFacts)
// or given by a test, so every case can be tried without the system in
// that state. Texts are German, in ISO-8859-15.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pk {

struct PermissionFacts {
    std::string devicePath;     // as opened
    bool nodeKnown = false;     // the device's status could be read
    unsigned mode = 0;          // its permission bits
    unsigned nodeUid = 0;
    unsigned nodeGid = 0;
    std::string nodeGroup;      // the name of nodeGid; "" when it has none
    std::string user;           // the login name
    unsigned userUid = 0;
    // The user's groups according to the group database (getgrouplist):
    // what the next login will have.
    std::vector<unsigned> accountGroups;
    // The groups of this process (getgroups and the effective group): what
    // the login session it runs in started with.
    std::vector<unsigned> sessionGroups;
    // The user belongs to a group that may use sudo (sudo, wheel, admin).
    bool sudoGroupMember = false;
    bool haveSudo = false;     // on PATH
    bool haveTerminal = false; // xterm on PATH, for sudo's password prompt
    bool havePkexec = false;   // on PATH (asks for the password in a window of the desktop)
    // Where usermod lives; pkexec needs the full path, as /usr/sbin is not
    // on an ordinary user's PATH.
    std::string usermodPath = "/usr/sbin/usermod";
};

// Reads the facts for a device path (stat, getgrgid, getpwuid,
// getgrouplist, getgroups, PATH).
PermissionFacts readPermissionFacts(const std::string& devicePath);

enum class PermissionCase {
    JoinGroup,    // the device's group may read and write it; the user is not a member
    StaleSession, // the user is a member, but this login session started before
    GroupNoHelp,  // membership would not help (the group may not, or it is root's)
    Unexplained,  // by its permissions the user could open it, yet was refused
};

// How administrator commands are run.
enum class AdminRunner {
    TerminalSudo, // sudo in a terminal window, which asks for the password
    Pkexec,       // pkexec, whose password window belongs to the desktop
    None,         // neither is available: the command is shown, to be run as root
};

struct AdminCommand {
    std::string shown;             // exactly what the user sees (a command line)
    std::vector<std::string> argv; // what runs when confirmed; empty: shown only
};

struct PermissionAdvice {
    PermissionCase kind = PermissionCase::Unexplained;
    std::string devicePath;
    std::string group; // the device's group ("dialout")
    std::string user;
    AdminRunner runner = AdminRunner::None;
    std::string headline;    // "Kein Zugriff auf /dev/ttyUSB0"
    std::string explanation; // why, in plain words
    // Membership in the device's group, lasting from the next login.
    std::optional<AdminCommand> lasting;
    // chmod o+rw, at once, until the device is plugged in again.
    std::optional<AdminCommand> untilReplug;
    // A stale session: the command that gives a new shell the group now.
    std::string sessionCommand;
};

// Whether the device's permissions let this process read and write it (the
// others may, or its owner is the user, or its group is one of the session's).
bool permitsAccess(const PermissionFacts& facts);

// The advice for the facts. forGui: the commands are run by the program
// (sudo needs a terminal window then); otherwise they are shown to be typed
// into a terminal. Choice of the runner: sudo when the user may use it (a
// member of sudo, wheel or admin) or pkexec is missing; pkexec otherwise
// (it also accepts root's password, which systems without sudo rights use);
// neither: the plain command, to be run as root.
PermissionAdvice advisePermission(const PermissionFacts& facts, bool forGui);

// The advice as plain text for a console: headline, explanation, and each
// command on a line of its own with what it does.
std::string permissionReport(const PermissionAdvice& advice);

// Captions of the two commands (also the dialog's).
std::string lastingCaption(const PermissionAdvice& advice);
std::string untilReplugCaption(const PermissionAdvice& advice);

} // namespace pk
