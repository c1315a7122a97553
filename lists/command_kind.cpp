/*
 * Maps each of the sixteen command kinds to its editor name and to the defaults that choosing it
 * puts into the editor fields, and turns kinds and rows into their stored text forms. A kind
 * number indexes the kinds table directly, so the table's order must match the CommandKind
 * numbers. Kinds out of range get an empty name or all-nullopt defaults.
 */
#include "lists/command_kind.h"

#include "base/text.h"

#include <array>

namespace pk {

namespace {

// One table entry. An empty view means the kind leaves that editor field as it is; field() turns
// it into nullopt.
struct KindEntry {
    std::string_view name;
    std::string_view command;     // empty: unchanged
    std::string_view description; // empty: unchanged
    std::string_view pause;       // empty: unchanged
};

// Entry i must describe kind i. Command and Query change no field. Every other kind sets command
// and description, and all but OpenPort and ClosePort also set the pause to "0".
constexpr std::array<KindEntry, kindCount> kinds{{
    {"Command", "", "", ""},
    {"Query", "", "", ""},
    {"OpenPort", "OpenPort <i>",
     "OpenPort <i>: öffnet Port 'i', OpenPort: öffnet intitialisierte ComPorts ( <i> löschen)."_l9v, ""},
    {"ClosePort", "ClosePort <i>",
     "ClosePort <i>: schließt Port 'i', ClosePort: schließt alle offenen ComPorts ( <i> löschen)."_l9v, ""},
    {"ChangePort", "ChangePort <i>", "Ändert den aktuellen ComPort auf Port-Index <i>"_l9v, "0"},
    {"Loop", "Loop <i>,<i>,<i>", "Öffnet eine Zählschleife: <from>,<to>,<step>"_l9v, "0"},
    {"LoopEnd", "LoopEnd", "Beendet den Bereich für die Zählschleife"_l9v, "0"},
    {"CellPos", "CellPos <i>,<i>",
     "Setzt Zellposition für Tabellenprotokoll <Zeile>,<Spalte>. Unterstützt Berechnungen: +,-,*,/,(). "
     "Platzhalter: #LI, #TR, #TC"_l9v,
     "0"},
    {"Write", "Write <s>",
     "Gibt einen als Parameter setzbaren Wert aus. <s>, <i>, <f> werden unterstützt. Parameter siehe Hilfe!"_l9v, "0"},
    {"ClearProt", "ClearProt", "Löscht den aktuellen Protokollinhalt in Tabellen und Listenform"_l9v, "0"},
    {"Beep", "Beep", "Gibt einen Ton über den Systemlautsprecher aus"_l9v, "0"},
    {"Comment", "Comment: <s>", "Programmkommentarzeile im Parameter ohne Funktion", "0"},
    {"SetDTR", "SetDTR <b>", "Setzt DTR auf Hi (=1) oder Low (=0). <b> wird unterstützt. Parameter siehe Hilfe!"_l9v, "0"},
    {"SetRTS", "SetRTS <b>", "Setzt RTS auf Hi (=1) oder Low (=0). <b> wird unterstützt. Parameter siehe Hilfe!"_l9v, "0"},
    {"MsgBox", "MsgBox <s>,<i>",
     "Öffnet blockierende (modale) MessageBox. <s>= Dialogtext, <i>= Icon (0=Info, 2=Warnung, 3=Frage)"_l9v, "0"},
    {"PauseOn", "PauseOn <s>",
     "Stellt das laufende Programm auf Pause. <s> kann eine Nachricht ausgeben. Fortführen über die Toolbar."_l9v,
     "0"},
}};

// Because empty means unchanged, no entry can set a field to empty text.
std::optional<std::string> field(std::string_view value) {
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

} // namespace

std::string_view kindName(int kind) { return kind >= 0 && kind < kindCount ? kinds[kind].name : std::string_view{}; }

// Protocol-only kinds such as KindAnswer (255) and KindStatus (-1) fall outside the table and get
// all three fields nullopt.
KindDefaults kindDefaults(int kind) {
    if (kind < 0 || kind >= kindCount) return {};
    const KindEntry& k = kinds[kind];
    return {field(k.command), field(k.description), field(k.pause)};
}

// A kind is its decimal text: "7" reads as KindCellPos, and kindText(7) writes "7" back.
int parseKind(std::string_view text) { return parseInt(text); }
std::string kindText(int kind) { return std::to_string(kind); }

// Gives the template columns in the order kind, command, pause, description, with three line
// feeds; a Loop template starts "5\nLoop <i>,<i>,<i>\n0\n".
std::string rowText(const CommandTemplate& t) {
    return kindText(t.kind) + "\n" + t.command + "\n" + t.pause + "\n" + t.description;
}

// A program line has five fields and four line feeds; parameters come before the send string.
std::string rowText(const ProgramLine& line) {
    return kindText(line.kind) + "\n" + line.command + "\n" + line.pause + "\n" + line.parameters + "\n" +
           line.sendString;
}

// Only Comment-kind lines are inactive. A command containing "Comment" is a real comment line; any
// other Comment-kind line counts as Deactivated.
LineState lineState(int kind, std::string_view command) {
    if (kind != KindComment) return LineState::Active;
    return contains(command, "Comment") ? LineState::Comment : LineState::Deactivated;
}

// Port kinds, loop kinds and the remaining non-device kinds each share one colour. Command, Query,
// SetDTR, SetRTS and any unknown number get 0.
Colour kindColour(int kind) {
    switch (kind) {
    case KindOpenPort: case KindClosePort: case KindChangePort: return 255;
    case KindLoop: case KindLoopEnd: return 16711680;
    case KindCellPos: case KindWrite: case KindClearProt: case KindBeep: case KindComment:
    case KindMsgBox: case KindPauseOn: return 8355711;
    default: return 0;
    }
}

} // namespace pk
