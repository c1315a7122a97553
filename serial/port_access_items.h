// The buttons of the port access window, as its events name them.
#pragma once

namespace pk {

enum PortAccessItem : int {
    AccessRefreshAll = 1,    // "Aktualisieren (Alle)"
    AccessRefreshWithAccess, // "dto. nur mit Zugriff"
    AccessGrant,             // "Sel. Ports autorisieren"
    AccessRevoke,            // "Sel. Ports unautorisieren"
    AccessTake,              // "Einstellung übernehmen"
};

} // namespace pk
