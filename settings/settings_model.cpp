/*
 * Holds the fixed entry lists of the settings window's drop-downs. Each list is a function-local
 * static that is built on the first call and returned by reference, so callers may keep the
 * reference for as long as the program runs. Callers match the entries in two ways: the device
 * page compares the baud, data-bit and stop-bit lists by their text, and it uses positions
 * directly in the parity and handshake lists.
 */
#include "settings/settings_model.h"

#include "base/text.h"

namespace pk {

// Rates are matched as the text of std::to_string, for example 115200 gives index 13. A rate that
// is not listed leaves the previous choice in place.
const std::vector<std::string>& SettingsModel::baudRateEntries() {
    static const std::vector<std::string> e{"50",   "75",   "110",  "150",   "300",   "600",   "1200",
                                            "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    return e;
}
const std::vector<std::string>& SettingsModel::dataBitsEntries() {
    static const std::vector<std::string> e{"7", "8"};
    return e;
}
// "1.5" is not a whole number, which is why the stop bits are turned into text with formatNumber
// before they are compared with these entries.
const std::vector<std::string>& SettingsModel::stopBitsEntries() {
    static const std::vector<std::string> e{"1", "1.5", "2"};
    return e;
}
// The order here matters because positions are used as values: a parity value of 3 selects "Odd".
const std::vector<std::string>& SettingsModel::parityEntries() {
    static const std::vector<std::string> e{"No", "Even", "Mark", "Odd", "Space"};
    return e;
}
// As with parity, positions are used as values, so a handshake value of 2 selects "RTS/CTS".
const std::vector<std::string>& SettingsModel::handshakeEntries() {
    static const std::vector<std::string> e{"No", "RTS", "RTS/CTS", "Xon/Xoff"};
    return e;
}
const std::vector<std::string>& SettingsModel::terminatorEntries() {
    static const std::vector<std::string> e{"''", "13", "10", "13;10", "10;13"};
    return e;
}
const std::vector<std::string>& SettingsModel::subTerminatorEntries() {
    static const std::vector<std::string> e{"9", "13", "10", "44", "59"};
    return e;
}
const std::vector<std::string>& SettingsModel::beepEntries() {
    static const std::vector<std::string> e{"Aus", "Standard", "Kurz", "Sehr kurz (Klick)"};
    return e;
}
const std::vector<std::string>& SettingsModel::tableMessageBoxEntries() {
    static const std::vector<std::string> e{"Nicht sichern", "Tabelle, mit Rahmendaten", "Tabelle, nur Datenbereich",
                                            "Tabellendaten + Überschrift"_l9, "Tabellendaten + Zeilennum."};
    return e;
}
const std::vector<std::string>& SettingsModel::listMessageBoxEntries() {
    static const std::vector<std::string> e{"Nicht sichern", "Werte als Strings (kplt.)", "Werte als Zahlen",
                                            "Abfrage und Strings (kplt.)", "Abfrage und Zahlenwerte"};
    return e;
}
const std::vector<std::string>& SettingsModel::tableContentEntries() {
    static const std::vector<std::string> e{"Werte (linksbündig)"_l9, "Werte (extrahiert)", "Text (kplt.)"};
    return e;
}
const std::vector<std::string>& SettingsModel::tableFormatEntries() {
    static const std::vector<std::string> e{"Liste (Auto-LF)", "Tabelle (mit CellPos)"};
    return e;
}

const std::vector<std::string>& SettingsModel::sheetContentEntries() {
    static const std::vector<std::string> e{"Abfrage + Antwort als Text (2-spaltig)",
                                            "Abfrage + Antwort als Wert (2-spaltig)", "Antwort als Text (1-spaltig)",
                                            "Antwort als Wert (1-spaltig)"};
    return e;
}

} // namespace pk
