/*
 * Carries out the program commands that reach the user: `MsgBox` takes its text and icon from the
 * current line's send string and asks a Yes/No question, `PauseOn` opens the pause info window,
 * and `Beep` starts the external `beep` program. The pause info window has four ways to close, and
 * all of them end in closePauseInfo, which lets a paused run continue.
 */
#include "run/interactive.h"

#include "base/process.h"
#include "base/text.h"
#include "lists/list_routes.h"
#include "protocol/protocol_actions.h"
#include "protocol/protocol_export.h"

namespace pk {

std::string pauseInfoButtonText() {
    return "Schließen und weiter"_l9;
}

int messageBoxCommand(App& app) {
    const std::string text = app.program.cell(app.state.run.nextLine, Program::ColSendString);
    if (text.empty()) return 0;
    if (countOccurrences(text, ",") != 1) {
        app.ui.showMessage(WindowId::ProgramWindow, "Parlotek",
                           "2 Parameter nötig: \n<Dialogtext>;<Icontyp>"_l9, IconInformation, ButtonsOk);
        return 0;
    }
    const std::size_t comma = text.find(',');
    // The keyword and its blank ("msgbox ") are skipped whatever they are.
    const std::string dialog = comma > 7 ? text.substr(7, comma - 7) : std::string();
    // Example: "msgbox Weiter?,2" has its comma at 14, which gives the dialog "Weiter?"
    // (characters 7 to 13) and icon 2.
    const int icon = parseInt(std::string_view(text).substr(comma + 1));
    if (dialog.empty() || icon < IconInformation || icon > IconQuestion) return 0;

    copyProtocolForMessageBox(app);
    return app.ui.showMessage(WindowId::ProgramWindow, "Parlotek", escapeMarkup(dialog), icon, ButtonsYesNo);
}

void showPauseInfo(App& app, std::string_view text, std::string_view buttonText) {
    std::string shown(text);
    if (shown.find('\a') != std::string::npos) {
        beepCommand(app);
        shown = replaceAll(shown, "\a", "");
    }
    app.ui.showPauseInfo(shown, buttonText);
}

void closePauseInfo(App& app) {
    app.ui.destroyPauseInfo();
    ProgramControls& c = app.programControls;
    // Without the program window, a pressed pause or a running program, only the window is
    // removed.
    if (!app.ui.windowExists(WindowId::ProgramWindow) || !c.pausePressed || !app.state.run.underWay()) return;
    c.pausePressed = false;
    c.notify();
    // pausePressed is cleared first, then the toolbar's pause menu event is posted, so the run
    // resumes along the same path as a click.
    app.loop.post(Event{WindowId::ProgramWindow, EventKind::Menu, PrgToolPause});
}

void beepCommand(App& app) {
    std::vector<std::string> argv;
    switch (app.settings.application.beeps) {
    case 1:
        argv = {"beep"};
        break;
    case 2:
        argv = {"beep", "-f", "440", "-l", "60"};
        break;
    case 3:
        argv = {"beep", "-f", "261", "-l", "20"};
        break;
    default:
        return; // "Aus"
    }
    // Not waited for; when it cannot be started the beep is silence.
    startProcess(argv);
}

void installInteractiveRoutes(App& app) {
    App* a = &app;
    // The button, Return and Escape post a close request rather than closing directly, so every
    // exit passes through closePauseInfo.
    auto requestClose = [a](const Event&) {
        a->loop.post(Event{WindowId::PauseInfoWindow, EventKind::CloseRequest});
    };
    app.loop.routes(WindowId::PauseInfoWindow)
        .on(EventKind::CloseRequest, [a](const Event&) { closePauseInfo(*a); })
        .on(EventKind::Gadget, PauseInfoButton, requestClose)
        .on(EventKind::Menu, PauseInfoKeyReturn, requestClose)
        .on(EventKind::Menu, PauseInfoKeyEscape, requestClose);
}

} // namespace pk
