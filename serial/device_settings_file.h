// Device settings files (*.set), the terminator notation and the port index
// labels of the settings window.
//
// A *.set file holds the device page of the settings window: 22 lines of
// "KEY=value" (version 3; versions 1 and 2 have the first 20), each ending
// with a line feed, in this fixed order:
//   VER, DEVICE, BAUD, DATA, STOP, PARITY, HANDSHAKE, INBUFFER, OUTBUFFER,
//   INMAXSIGNS, INTERM, INRETRY, OUTTERM, DELAYSHORT, DELAYLONG, DELAYERR,
//   ERRQUERY, ERRQUERAS, ERRGETCMD, ERRGETSESR, INSUBSTRINGS, INSUBTERM.
// Reading goes by position, never by key. Settings travel only through the
// device page: loading fills the page, saving writes it, and assigning the
// page to a port is a separate step.
#pragma once

#include "settings/settings_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace pk {

// Terminator notation: decimal character codes separated by ";" ("13;10").
// Each field is read with the program's integer parse; the low 8 bits of the
// value give the character; a field that gives 0 adds nothing, so "''" and
// "" give an empty terminator.
std::string codesToTerminator(std::string_view codes);
// The characters' decimal codes separated by ";"; an empty terminator is
// written "''".
std::string terminatorToCodes(std::string_view terminator);

inline constexpr int deviceSettingsVersion = 3;
inline constexpr int deviceSettingsLineCount = 22;

// The 22 lines of a version-3 file for a device page, without line ends.
// Unchosen drop-downs give an empty text (BAUD, DATA, STOP) or -1 (PARITY,
// HANDSHAKE); numeric fields are parsed and written in decimal. Line feeds
// inside typed texts become blanks (they would shift every later line).
std::vector<std::string> deviceSettingsLines(const DevicePage& page);
// The file content: every line followed by a line feed.
std::string deviceSettingsText(const DevicePage& page);

// Applies the lines of a file to a device page by position. Missing lines
// read as empty; a line's value is what follows its first "=" (the whole
// line without one); a trailing carriage return is dropped. BAUD and STOP
// choose the entry with exactly that text, DATA the entry with that integer
// value; a value that matches nothing keeps the previous choice. PARITY and
// HANDSHAKE choose the entry with that index (none when out of range);
// ERRQUERY ticks for a nonzero value. INSUBSTRINGS and INSUBTERM are taken
// only from files of version 3 and later. "Datei:" is not changed here.
void applyDeviceSettingsLines(DevicePage& page, const std::vector<std::string>& lines);
// Splits file content into lines (at line feeds).
std::vector<std::string> fileLines(std::string_view content);

} // namespace pk
