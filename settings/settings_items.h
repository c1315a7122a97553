// Gadget numbers of the settings window: the items of its gadget events.
//
// The settings window's routes dispatch on these numbers; other modules
// address a gadget with them when they post an event to the window (start-up
// posts a click on "Protokolleinstell. übernehmen" after reading the
// configuration file).
#pragma once

namespace pk {

enum SettingsItem : int {
    // Page "Port/COM/Handling"
    SettingsLoadDevice = 1,     // load icon
    SettingsSaveDevice,         // save icon
    SettingsApplyPort,          // "Porteinstell. übernehmen"
    SettingsPortChoice,         // "COM-Port:" drop-down
    SettingsPortAccess,         // authorisation icon
    SettingsPortRefresh,        // refresh icon
    SettingsSubStrings,         // "String-Unterteilung:"
    SettingsErrorQuery,         // "Fehlerabfrage:"

    // Page "Protokoll"
    SettingsAutosave = 20,      // "Autosichern alle "
    SettingsAutosaveToTemp,     // "in 'Temp'-Verzeichnis"
    SettingsApplyProtocol,      // "Protokolleinstell. übernehmen"
    SettingsProtocolOn,         // "Protokollausgabe An"
    SettingsProtocolAsList,     // "Protokoll-Liste"
    SettingsProtocolAsTable,    // "Protokolltabelle"

    // Page "Applikation"
    SettingsAboutAuto = 40,     // "Infofenster automatisch öffnen"
    SettingsTestBeep,           // speaker icon
    SettingsAutoloadCommands,   // "Kommandoliste"
    SettingsAutoloadProgram,    // "Programm"
    SettingsChooseCommandFile,  // "..." of "Kommandoliste"
    SettingsChooseProgramFile,  // "..." of "Programm"

    // The port index labels "0" to "15": SettingsPortIndexLabel + index.
    SettingsPortIndexLabel = 100,
};

} // namespace pk
