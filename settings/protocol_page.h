// The settings window's page "Protokoll": checking its fields and putting
// them into effect ("Protokolleinstell. übernehmen").
#pragma once

#include "app/app.h"

namespace pk {

// Sets the enabled state of the output options and checks the four table
// numbers, telling the user about each one out of range. Refused (with a
// message) while a program runs. Returns whether the page may be applied.
bool validateProtocolPage(App& app);

// Validates the page, then puts it into effect: the protocol mode, the
// table's column count, column width and limits, the "Typ:" text of the
// device page, and the protocol window's layout or columns. Returns
// whether the page was applied.
bool applyProtocolPage(App& app);

} // namespace pk
