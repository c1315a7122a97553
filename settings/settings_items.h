// The gadgets and shortcuts of the settings window, as its events name them.
#pragma once

namespace pk {

enum SettingsItem : int {
    // page "Port/COM/Handling"
    SettingsLoadDevice = 1,      // load icon
    SettingsSaveDevice,          // save icon
    SettingsApplyPort,           // "Porteinstell. übernehmen"
    SettingsPortChoice,          // "COM-Port:" chosen
    SettingsAuthorise,           // authorisation icon
    SettingsRefresh,             // refresh icon
    SettingsSubStrings,          // "String-Unterteilung:" toggled
    SettingsErrQuery,            // "Fehlerabfrage:" toggled
    // page "Protokoll"
    SettingsApplyProtocol,       // "Protokolleinstell. übernehmen"
    SettingsProtocolOn,          // "Protokollausgabe An" clicked
    SettingsProtocolList,        // "Protokoll-Liste" clicked
    SettingsProtocolTable,       // "Protokolltabelle" clicked
    SettingsAutosave,            // "Autosichern alle " toggled
    // page "Applikation"
    SettingsAboutAuto,           // "Infofenster automatisch öffnen" toggled
    SettingsSpeaker,             // speaker icon
    SettingsAutoLoadCommands,    // "Kommandoliste" toggled
    SettingsAutoLoadProgram,     // "Programm" toggled
    SettingsChooseCommandFile,   // "..." of "Kommandoliste"
    SettingsChooseProgramFile,   // "..." of "Programm"
    SettingsPageChanged,         // another page was chosen
    SettingsProtocolSheet,       // "Tabellenkalkulation" clicked
    SettingsChooseSheetFile,     // the image button of " Excelausgabe..."
    SettingsBindPort,            // "binden" (to the adapter) toggled
    SettingsWaitOnLoss,          // "Bei Verbindungsverlust warten" toggled
    // the 16 port index labels: SettingsPortLabel + index
    SettingsPortLabel = 100,
    // shortcuts
    SettingsKeyCtrlO = 200,
    SettingsKeyCtrlS,
    SettingsKeyReturn,
};

} // namespace pk
