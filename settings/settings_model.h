// The options of the program, as the settings window shows and edits them.
//
// The settings window is a view of this model: every gadget shows one field
// and writes it back when the user changes it, and every other part of the
// program reads the options here, so what the program uses always equals
// what the window shows. Fields hold what the gadgets hold: texts of fields
// as typed, chosen entries of drop-downs as indexes (-1 none), check states.
// Code that changes fields calls notify() so the window refreshes.
#pragma once

#include "base/list_model.h"
#include "base/signal.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pk {

struct PortLabelState {
    bool enabled = false;
    Colour background = DefaultColour;
    bool underlined = false;
    bool operator==(const PortLabelState&) const = default;
};

// Page "Port/COM/Handling": one DeviceSettings record as shown, plus the
// port choice.
struct DevicePage {
    std::vector<std::string> portNames; // "COM-Port:" entries, in table order
    int portChoice = -1;                // chosen "COM-Port:" entry
    std::string portNumber = "-1";      // "Port-Nr.:"
    std::string portTag = "no";         // "Port-Tag:"
    std::array<PortLabelState, 16> portLabels{};
    std::string portAdapter;            // "Adapter:": the short stable name of the chosen port's device
    bool portBound = false;             // "binden": the port opens its adapter by the stable name
    bool portBindEnabled = false;       // the chosen port has a stable name
    bool waitOnLoss = false;            // "Bei Verbindungsverlust warten"
    bool waitOnLossEnabled = false;     // a port is chosen

    std::string settingsFile = " -"; // "Datei:"
    std::string deviceType = " -";   // "Gerätetyp:"
    int baudChoice = -1;             // index into baudRateEntries
    int dataBitsChoice = -1;         // index into dataBitsEntries
    int stopBitsChoice = -1;         // index into stopBitsEntries
    int parityChoice = -1;           // 0 No, 1 Even, 2 Mark, 3 Odd, 4 Space
    int handshakeChoice = -1;        // 0 No, 1 RTS, 2 RTS/CTS, 3 Xon/Xoff
    std::string inBuffer = "1024";   // "In-Buffer:"
    std::string outBuffer = "1024";  // "Out-Buffer:"
    std::string inMaxChars = "60";   // "max. Zeichen:"
    std::string inTerminator = "13"; // input "Zeilenende:" (editable drop-down)
    std::string inRetry = "5";       // "Wiederholg.:"
    bool subStrings = false;         // "String-Unterteilung:"
    std::string subTerminator = "10"; // "Sub-Terminat.:"
    std::string outTerminator = "13"; // output "Zeilenende:"
    bool errQuery = false;            // "Fehlerabfrage:"
    std::string esrQuery = "*ESR?";   // "SESR-Abfrage:"
    std::string errQueueQuery = "SYST:ERR?"; // "Queue-Abfrage:"
    std::string errQueueClear = "*CLS";      // "Queue löschen:"
    std::string delayShort = "15";  // "vor Wiederholg.:"
    std::string delayLong = "300";  // "vor Antwort:"
    std::string delayErr = "150";   // "Fehlerabfrage:" (pause)
    std::string protocolType = "undefiniert -> einstellen"; // after "Typ:"
};

enum class ProtocolChoice { Excel, List, Table };

// Page "Protokoll".
struct ProtocolPage {
    bool autosaveOn = false;             // "Autosichern alle "
    std::string autosaveInterval = "1";  // minutes
    bool autosaveToTemp = false;         // "in 'Temp'-Verzeichnis"
    bool protocolOn = true;              // "Protokollausgabe An"
    ProtocolChoice choice = ProtocolChoice::List;
    bool listControlCommands = true;     // "int. Steuerbefehle ausgeben?"
    bool listPortCommands = true;        // "Port-Steuerbefehle ausgeben?"
    int tableFormat = 1;                 // "Format:", fixed "Tabelle (mit CellPos)"
    int tableContent = 0;                // "Inhalt:" 0 left-aligned values, 1 extracted, 2 text
    std::string maxColumns = "24";       // "max. Spalten:"
    std::string maxRows = "4096";        // "max. Zeilen:"
    std::string columns = "2";           // "Spalten:"
    std::string columnWidth = "60";      // "Spaltenbreite:"
    // The frame " Excelausgabe..." (the spreadsheet output).
    int sheetFormat = 0;                 // "Format:" 0 "Liste (Auto-LF)", 1 "Tabelle (mit CellPos)"
    int sheetContent = 2;                // "Inhalt:" 0..3, the third ("Antwort als Text (1-spaltig)") chosen
    bool sheetAtCursor = false;          // "akt. Cursorposition"
    std::string sheetRow = "1";          // "Zeile:"
    std::string sheetColumn = "1";       // "Spalte:"
    bool sheetNewWorkbook = true;        // "Neue Tabelle, oder"
    std::string sheetFile;               // the file field: the chosen workbook
    // Enabled states set when the page is validated.
    bool optionsEnabled = true;          // "Tabellenkalkulation", "Protokoll-Liste", "Protokolltabelle"
};

// Page "Applikation".
struct ApplicationPage {
    bool unsavedWarning = true;   // "Warnung bei ungesicherten Listenänderungen"
    bool autoColumnWidth = true;  // "Spaltenbreiten nach Öffnen autom. anpassen"
    int beeps = 3;                // "Programm-Beeps:" 0 Aus, 1 Standard, 2 Kurz, 3 Sehr kurz (Klick)
    bool restoreWindows = false;  // "Letzte Fensterpositionen wiederherstellen" (always disabled)
    bool dtrRtsLow = true;        // "DTR/RTS bei OpenCom 'low' setzen"
    int mbSaveTable = 0;          // "Tabellen-Protokoll:" 0 Nicht sichern, 1..4 layouts
    int mbSaveList = 0;           // "Listen-Protokoll:" 0 Nicht sichern, 1..4 layouts
    bool autoLoadPort0 = false;   // "Port 0-Setting" (always disabled)
    std::string port0File;
    bool autoLoadCommands = true; // "Kommandoliste"
    std::string commandFile;
    bool autoLoadProgram = true;  // "Programm"
    std::string programFile;
};

class SettingsModel {
public:
    DevicePage device;
    ProtocolPage protocol;
    ApplicationPage application;
    int currentPage = 0; // 0 device, 1 protocol, 2 application
    // The authorisation icon of the device page; off while a program runs.
    bool authoriseEnabled = true;
    std::string tempTooltip; // tooltip of "in 'Temp'-Verzeichnis"
    bool tempDirKnown = false;

    // Entries of the drop-downs, in their order.
    static const std::vector<std::string>& baudRateEntries();
    static const std::vector<std::string>& dataBitsEntries();
    static const std::vector<std::string>& stopBitsEntries();
    static const std::vector<std::string>& parityEntries();
    static const std::vector<std::string>& handshakeEntries();
    static const std::vector<std::string>& terminatorEntries();
    static const std::vector<std::string>& subTerminatorEntries();
    static const std::vector<std::string>& beepEntries();
    static const std::vector<std::string>& tableMessageBoxEntries();
    static const std::vector<std::string>& listMessageBoxEntries();
    static const std::vector<std::string>& tableContentEntries();
    static const std::vector<std::string>& tableFormatEntries();

    // Enabling rules that follow a check box at all times.
    bool subTerminatorEnabled() const { return device.subStrings; }
    bool errorQueryFieldsEnabled() const { return device.errQuery; }
    bool autosaveToTempEnabled() const { return tempDirKnown && protocol.autosaveOn; }
    bool commandFileEnabled() const { return application.autoLoadCommands; }
    bool programFileEnabled() const { return application.autoLoadProgram; }
    bool sheetStartFieldsEnabled() const { return !protocol.sheetAtCursor; }
    bool sheetFileEnabled() const { return !protocol.sheetNewWorkbook; }
    static const std::vector<std::string>& sheetContentEntries();

    // The window (and anything else that shows options) listens here.
    Signal<> changed;
    void notify() { changed.emit(); }
    // The window moves the keyboard focus to the "COM-Port:" drop-down
    // (loading device settings needs a port chosen first).
    Signal<> portChoiceFocusRequested;
};

} // namespace pk
