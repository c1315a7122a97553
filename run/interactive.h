// The program commands that reach the user rather than a device: `MsgBox`
// (a blocking question that may stop the run), `PauseOn` (the pause info
// window) and `Beep` (the PC speaker through the external program `beep`).
#pragma once

#include "app/app.h"

#include <string_view>

namespace pk {

// Gadgets and shortcuts of the pause info window.
enum PauseInfoItem : int {
    PauseInfoButton = 1,      // its one button
    PauseInfoKeyReturn = 101, // Return
    PauseInfoKeyEscape,       // Escape
};

// The caption of the pause info window's button for a `PauseOn` line.
std::string pauseInfoButtonText();

// `MsgBox`: the send string of the line being executed (run.nextLine) is
// "msgbox <text>,<icon>". With exactly one "," it shows <text> literally
// in a Yes/No box with the icon 0 (information), 1 (warning) or 2
// (question), after copying the protocol to the clipboard when the settings
// ask for it. Returns the answer (6 Yes, 7 No, 2 closed), or 0 when no box
// was shown: an empty text or another icon shows nothing, another number of
// commas shows the hint "2 Parameter nötig: ..." instead.
int messageBoxCommand(App& app);

// Opens the pause info window with `text` (shown literally; line feeds
// break lines) and a button with `buttonText`. Bell characters in the text
// sound the program beep once and are removed.
void showPauseInfo(App& app, std::string_view text, std::string_view buttonText);

// The pause info window's close request: the window goes and, when the run
// is held by the pause toggle, the toggle is released and clicked so the run
// goes on.
void closePauseInfo(App& app);

// The beep chosen in "Programm-Beeps:": nothing, "beep", "beep -f 440 -l
// 60" or "beep -f 261 -l 20", started without waiting. A missing `beep`
// program is silence.
void beepCommand(App& app);

// Installs the pause info window's routes. Once per App.
void installInteractiveRoutes(App& app);

} // namespace pk
