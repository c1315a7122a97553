/*
 * Drives the spreadsheet output across a run. sheetRunStarts reads the options, picks the workbook
 * path (a new time-stamped file or the chosen file, asking before overwriting), clears the sheet
 * when the path changes, places the cursor and activates the output. sheetOutput turns each event
 * into cell writes on the sheet held in memory. The writer writes the file at run start, at run
 * end and on saveSheet, reporting through its `finished` callback. lastComplete remembers the last
 * successful write for openWorkbook.
 */
#include "protocol/sheet_output.h"

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "protocol/table_protocol.h"

#include <glib.h>

namespace pk {

namespace {

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

void reportFailure(App& app, const std::string& path) {
    SheetRecord& s = app.sheet;
    // A failure is shown once per run, because sheetRunStarts resets `failureShown`.
    if (s.failureShown) return;
    s.failureShown = true;
    app.ui.showMessage(WindowId::ProtocolWindow, "Parlotek Protokoll-Daten:",
                       "Tabellen-Datei konnte nicht gespeichert werden!\n" + path, IconWarning, ButtonsOk);
}

void connectWriter(App& app) {
    SheetRecord& s = app.sheet;
    // The callback is installed only once, and later calls keep it. It holds a raw pointer to the
    // App.
    if (s.writer.finished) return;
    App* a = &app;
    s.writer.finished = [a](const std::string& path, bool ok) {
        if (ok)
            a->sheet.lastComplete = path;
        else
            reportFailure(*a, path);
    };
}

} // namespace

std::string workbookPath(std::string path) {
    // The extension test ignores case: "Data.XLSX" is kept as it is, while "data" becomes
    // "data.xlsx".
    if (!endsWith(toLower(path), ".xlsx")) path += ".xlsx";
    return path;
}

SheetOptions sheetOptionsOf(const SettingsModel& settings) {
    const ProtocolPage& p = settings.protocol;
    SheetOptions o;
    // An unknown format falls back to the list format, and a content outside 0 to 3 falls back to
    // the answer as text.
    o.format = p.sheetFormat == SheetFormatTable ? SheetFormatTable : SheetFormatList;
    o.content = p.sheetContent >= SheetQueryAnswerText && p.sheetContent <= SheetAnswerValue ? p.sheetContent
                                                                                              : SheetAnswerText;
    o.atCursor = p.sheetAtCursor;
    o.startRow = parseInt(p.sheetRow);
    o.startColumn = parseInt(p.sheetColumn);
    o.newWorkbook = p.sheetNewWorkbook;
    o.file = p.sheetFile;
    o.valueContent = p.tableContent;
    return o;
}

void sheetRunStarts(App& app) {
    SheetRecord& s = app.sheet;
    // The output is deactivated first, so the early returns below (output off, overwrite refused)
    // leave no run writing.
    s.active = false;
    s.failureShown = false;
    if (!app.state.sheetOutput) return;
    connectWriter(app);
    // The cursor is saved before being replaced, because the start column under "akt.
    // Cursorposition" comes from it.
    const SheetCursor previous = s.cursor;
    s.options = sheetOptionsOf(app.settings);
    s.options.timestamps = app.protocol.timestamps();

    std::string path;
    // An empty file name falls back to a new workbook.
    if (s.options.newWorkbook || s.options.file.empty()) {
        path = newWorkbookPath(app.state.logDir, app.now());
    } else {
        path = workbookPath(s.options.file);
        // The overwrite question is asked only for an existing file that is neither already
        // confirmed nor the current workbook. A refusal leaves the output inactive for this run.
        if (path != s.confirmedPath && exists(path) && path != s.path &&
            !overwriteAllowed(confirmOverwrite(app.ui, WindowId::ProgramWindow, path)))
            return;
        s.confirmedPath = path;
    }
    // A chosen workbook goes on from run to run; any other starts empty.
    if (path != s.path) s.sheet.clear();
    s.path = path;
    s.cursor = sheetRunStart(s.options, s.sheet, previous);
    s.active = true;
    // The file is written once at the start of the run, with the cleared or continued sheet.
    s.writer.write(s.path);
}

void sheetOutput(App& app, SheetEvent::Kind kind, std::string_view text, int tableRow, int tableColumn) {
    SheetRecord& s = app.sheet;
    // These are the same conditions under which protocolOutput records nothing.
    if (!s.active || app.state.currentSlot < 0 || app.state.quitRequested) return;
    SheetEvent event;
    event.kind = kind;
    event.text = std::string(text);
    event.tableRow = tableRow;
    event.tableColumn = tableColumn;
    // A time is drawn from the stamper only when time stamps are shown.
    if (s.options.timestamps) event.time = TimeStamper::sheetTime(app.stamper.next());
    applySheetWrites(s.sheet, sheetWrites(s.options, s.cursor, event));
}

void saveSheet(App& app) {
    SheetRecord& s = app.sheet;
    // This also works outside a run, as long as a path is set and sheet output is on.
    if (s.path.empty() || !app.state.sheetOutput) return;
    s.writer.write(s.path);
}

void sheetRunEnds(App& app) {
    SheetRecord& s = app.sheet;
    if (!s.active) return;
    s.writer.write(s.path);
    // After the final write the output is inactive, so sheetOutput ignores later events.
    s.active = false;
}

std::string currentWorkbook(const App& app) {
    const SheetRecord& s = app.sheet;
    // The last written file is offered only while it still exists.
    if (!s.lastComplete.empty() && exists(s.lastComplete)) return s.lastComplete;
    return {};
}

bool openWorkbook(App& app) {
    std::string path = currentWorkbook(app);
    if (path.empty()) {
        app.ui.showMessage(WindowId::ProtocolWindow, "Parlotek",
                           "Es wurde noch keine Tabellen-Datei geschrieben.", IconInformation, ButtonsOk);
        return false;
    }
    // The workbook is handed to xdg-open, which opens it with the desktop's default application.
    ChildProcess viewer = startProcess({"xdg-open", path});
    if (!viewer.valid()) {
        app.ui.showMessage(WindowId::ProtocolWindow, "Parlotek",
                           "Tabellenkalkulation konnte nicht gestartet werden (xdg-open)!", IconWarning, ButtonsOk);
        return false;
    }
    viewer.release();
    return true;
}

void chooseWorkbookFile(App& app) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.owner = WindowId::SettingsWindow;
    request.title = "Parlotek: Tabellen-Datei wählen"_l9;
    request.filter = "Tabellenkalkulation (*.xlsx)|*.xlsx";
    request.start = app.state.logDir;
    std::string path = app.ui.chooseFile(request);
    if (path.empty()) return;
    path = workbookPath(path);
    if (!overwriteAllowed(confirmOverwrite(app.ui, WindowId::SettingsWindow, path))) return;
    // Recording the confirmed path keeps sheetRunStarts from asking about the same file again.
    app.sheet.confirmedPath = path;
    app.settings.protocol.sheetFile = path;
    app.settings.notify();
}

} // namespace pk
