// Device settings files and port labels as the settings window uses them:
// loading and saving the device page through the file dialogs, and the
// colours of the port index labels.
#pragma once

#include "app/app.h"
#include "serial/device_settings_file.h"

namespace pk {

enum class LoadResult {
    Loaded,
    Cancelled, // dialog cancelled or file not readable: nothing changed, nothing said
    NoPort,    // no port chosen on the device page: warned; the window moves the
               // focus to the port drop-down
};

// Settings window, load icon and Ctrl+O: fills the device page from a chosen
// *.set file; the settings directory (state.devicesDir) becomes the file's
// directory.
LoadResult loadDeviceSettingsFile(App& app);

enum class SaveResult { Saved, Cancelled, Failed };

// Settings window, save icon and Ctrl+S: writes the device page to a chosen
// file (".set" appended when missing), asking before an existing file is
// replaced. Failures to write are reported in a warning.
SaveResult saveDeviceSettingsFile(App& app);

// The colours of the port index labels.
inline constexpr Colour portOpenColour = rgb(0, 255, 0);
inline constexpr Colour portClosedColour = rgb(255, 150, 150);

// Recolours the port index labels of the settings window from the port
// table: labels of slots are enabled, green when initialised and open,
// light red when initialised and closed, default otherwise; the current
// slot's label is underlined when that slot is initialised. `full` also
// disables the labels beyond the table and refills the port drop-down with
// the device names, keeping its chosen index when it still exists.
void refreshPortLabels(App& app, bool full);

} // namespace pk
