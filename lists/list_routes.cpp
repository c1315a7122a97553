/*
 * Builds the pop-up menu tables of the command-list and program windows and connects every Menu,
 * Gadget, Drop and Timer event of both windows to its operation in app.loop. The menu tables are
 * function-local statics, built on the first call and returned by reference, so views can keep
 * them. Keyboard routes repeat the toolbar and menu routes, but they first check the state at
 * event time: whether the entry panel is open, whether a cell is being edited, and whether the
 * matching button is usable. Run operations go through app.runHooks, and any of these hooks may be
 * empty.
 */
#include "lists/list_routes.h"

#include "app/shell.h"
#include "base/text.h"
#include "lists/command_list_actions.h"
#include "lists/list_files.h"

namespace pk {

// Entry i pairs with item PrgMenuPauseFirst + i, both when the menu is built and when it is
// routed. Both loops read pauseMenuCount entries, so this table must hold at least that many; the
// 16 texts match the constant.
const std::vector<std::string_view>& pauseMenuTexts() {
    static const std::vector<std::string_view> texts{"5",   "50",  "100", "200",  "300",  "400",  "500",  "600",
                                                     "700", "800", "900", "1000", "1200", "1500", "2000", "5000"};
    return texts;
}

// Entries with item 0 are separators, as MenuEntry defines.
const std::vector<MenuEntry>& commandRowMenu() {
    static const std::vector<MenuEntry> entries{
        {CmdMenuDelete, "Eintrag löschen"_l9v, ""},
        {CmdMenuEdit, "Eintrag ändern"_l9v, ""},
        {CmdMenuDuplicate, "Eintrag duplizieren", ""},
        {CmdMenuNew, "Eintrag neu", ""},
        {0, "", ""},
        {CmdMenuCopyToProgram, "Kopie in Programmfenster", ""},
    };
    return entries;
}

const std::vector<MenuEntry>& commandEmptyMenu() {
    static const std::vector<MenuEntry> entries{{CmdMenuNew, "Eintrag neu", ""}};
    return entries;
}

// Three tables are kept: one for a single selected line, one for several, and none for no
// selection. The switch's default returns none for any other menu value.
const std::vector<MenuEntry>& programMenu(ProgramPopup::Menu menu) {
    static const std::vector<MenuEntry> none{{PrgMenuPasteFromClipboard, "aus Clipboard einfügen"_l9v, ""}};
    static const std::vector<MenuEntry> one{
        {PrgMenuDelete, "Eintrag löschen"_l9v, ""},
        {PrgMenuEdit, "Eintrag ändern"_l9v, ""},
        {0, "", ""},
        {PrgMenuCopy, "Eintrag kopieren (Clipboard)", ""},
        {PrgMenuPaste, "Eintrag einfügen (Clipboard)"_l9v, ""},
        {0, "", ""},
        {PrgMenuDeactivate, "Eintrag deaktivieren", ""},
        {PrgMenuActivate, "Eintrag aktivieren", ""},
        {0, "", ""},
        {PrgMenuRun, "Eintrag 'ausführen'"_l9v, ""},
        {0, "", ""},
        {PrgMenuDuplicate, "Eintrag duplizieren", ""},
        {PrgMenuTimes2, "x 2", "Mehrfachduplikate..."},
        {PrgMenuTimes3, "x 3", "Mehrfachduplikate..."},
        {PrgMenuTimes5, "x 5", "Mehrfachduplikate..."},
        {PrgMenuTimes10, "x 10", "Mehrfachduplikate..."},
    };
    // The several-lines table is filled by an immediately invoked lambda, which appends one entry
    // per pause text under the "Einträge-Pausen..." submenu. For example, item PrgMenuPauseFirst +
    // 3 is labelled "200".
    static const std::vector<MenuEntry> several = [] {
        std::vector<MenuEntry> e{
            {PrgMenuDeleteSelected, "Einträge löschen"_l9v, ""},
            {PrgMenuCopySelected, "Einträge kopieren (Clipboard)"_l9v, ""},
            {0, "", ""},
            {PrgMenuDeactivateSelected, "Einträge deaktivieren"_l9v, ""},
            {PrgMenuActivateSelected, "Einträge aktivieren"_l9v, ""},
            {0, "", ""},
            {PrgMenuDuplicateSelected, "Einträge duplizieren"_l9v, ""},
            {0, "", ""},
        };
        for (int i = 0; i < pauseMenuCount; ++i)
            e.push_back({PrgMenuPauseFirst + i, pauseMenuTexts()[i], "Einträge-Pausen..."_l9v});
        return e;
    }();
    switch (menu) {
    case ProgramPopup::Menu::OneLine: return one;
    case ProgramPopup::Menu::SeveralLines: return several;
    default: return none;
    }
}

namespace {

// The toggle is applied only when the window is visible, so a close request never makes a hidden
// window appear.
void hideWindow(App& app, WindowId window) {
    if (app.ui.windowVisible(window)) app.ui.toggleWindow(window);
}

// An empty hook makes the route do nothing, so its button or key has no effect until a handler is
// installed.
template <typename F> void call(const F& hook) {
    if (hook) hook();
}

} // namespace

// The lambdas keep the raw App pointer, so app must outlive the dispatch table. panelHidden and
// editing read the state when an event arrives, not when the routes are installed.
void installCommandListRoutes(App& app) {
    using K = EventKind;
    const WindowId w = WindowId::CommandListWindow;
    App* a = &app;
    auto panelHidden = [a] { return !entryPanelOpen(*a, WindowId::CommandListWindow); };
    auto editing = [a] { return a->commandList.cellEditing; };

    app.loop.routes(w)
        .on(K::CloseRequest, [a, w](const Event&) { hideWindow(*a, w); })
        // toolbar
        .on(K::Menu, CmdToolNew, [a](const Event&) { clearCommandList(*a); })
        .on(K::Menu, CmdToolOpen, [a](const Event&) { loadCommandList(*a); })
        .on(K::Menu, CmdToolSave, [a](const Event&) { saveCommandList(*a); })
        .on(K::Menu, CmdToolRestore, [a](const Event&) { restoreCommandOrder(*a); })
        .on(K::Menu, CmdToolSearch, [a](const Event&) { searchNext(*a); })
        // pop-up menus
        .on(K::Menu, CmdMenuEdit, [a](const Event&) { openCommandEditor(*a); })
        .on(K::Menu, CmdMenuDuplicate, [a](const Event&) { duplicateCommandEntry(*a); })
        .on(K::Menu, CmdMenuDelete, [a](const Event&) { deleteCurrentCommand(*a); })
        .on(K::Menu, CmdMenuNew, [a](const Event&) { newCommandEntry(*a); })
        .on(K::Menu, CmdMenuCopyToProgram, [a](const Event&) { takeTemplateFromMenu(*a); })
        // shortcuts
        .on(K::Menu, CmdKeyNew, [a, panelHidden](const Event&) { if (panelHidden()) clearCommandList(*a); })
        .on(K::Menu, CmdKeyOpen, [a, panelHidden](const Event&) { if (panelHidden()) loadCommandList(*a); })
        .on(K::Menu, CmdKeySave, [a, panelHidden](const Event&) { if (panelHidden()) saveCommandList(*a); })
        .on(K::Menu, CmdKeyReturn, [a, editing](const Event&) { if (!editing()) commandReturnKey(*a); })
        .on(K::Menu, CmdKeyEscape, [a, editing](const Event&) { if (!editing()) commandEscapeKey(*a); })
        .on(K::Menu, CmdKeyDelete, [a, panelHidden, editing](const Event&) {
            // Delete removes rows only when the entry panel is closed and no cell is being edited,
            // so the key inside a text field does not delete list entries.
            if (panelHidden() && !editing()) deleteSelectedCommands(*a);
        })
        // gadgets
        .on(K::Gadget, CmdGadgetSearchField, Subtype::Change, [a](const Event&) { searchFromTop(*a); })
        .on(K::Gadget, CmdGadgetKindChoice, Subtype::Change, [a](const Event& e) { chooseKind(*a, e.data); })
        .on(K::Gadget, CmdGadgetOkay, Subtype::Click, [a](const Event&) { applyCommandEditor(*a); })
        .on(K::Gadget, CmdGadgetCancel, Subtype::Click, [a](const Event&) { cancelCommandEditor(*a); })
        .on(K::Gadget, CmdGadgetColumnHeader, Subtype::Click, [a](const Event& e) {
            // Only the command and description columns can be sorted; clicks on any other header
            // are ignored.
            if (e.data == CommandList::ColCommand || e.data == CommandList::ColDescription)
                sortCommandList(*a, e.data);
        })
        .on(K::Gadget, CmdGadgetList, Subtype::DoubleClick, [a](const Event&) { openCommandEditor(*a); })
        .on(K::Gadget, CmdGadgetList, Subtype::RightClick,
            [a](const Event&) { a->commandList.popupRequested.emit(a->commandList.selectedCount() == 1); })
        .on(K::Gadget, CmdGadgetList, Subtype::DragStart, [a](const Event&) { commandDragStarted(*a); })
        .on(K::Drop, CmdGadgetList, [a](const Event& e) {
            // The move flag is masked off before the source is compared. For example, data 0x101
            // gives 1, a drag from this list, while a drop coming from the program (2) is ignored
            // here.
            if ((e.data & ~dropMoveFlag) != DragFromCommandList) return;
            int from = a->state.cmdDragRow;
            // The drag row is cleared before the move, so a later drop cannot reuse it. The target
            // is the current row, which the view set to the row under the drop point (-1 below the
            // last row).
            a->state.cmdDragRow = -1;
            moveCommandRow(*a, from, a->commandList.current());
        });
}

// c and h are captured by reference. They are members of app, so they live exactly as long as the
// App the routes point to.
void installProgramRoutes(App& app) {
    using K = EventKind;
    const WindowId w = WindowId::ProgramWindow;
    App* a = &app;
    ProgramControls& c = app.programControls;
    ProgramRunHooks& h = app.runHooks;
    auto panelHidden = [a] { return !entryPanelOpen(*a, WindowId::ProgramWindow); };
    auto editing = [a] { return a->program.cellEditing; };
    // The pause toggle calls Pause when it becomes pressed, Resume when released.
    auto pauseClicked = [&c, &h] {
        // c.pausePressed already holds the new state when this runs: the view writes it for the
        // toolbar button, and the Pause key flips it itself. A true value therefore means pause
        // and a false value means resume.
        if (h.pauseToggled) h.pauseToggled(c.pausePressed);
    };

    // The table is kept in t so that the pause loop and the shortcut chain below add their routes
    // to this same window.
    DispatchTable& t = app.loop.routes(w);
    t.on(K::CloseRequest, [a, w](const Event&) { hideWindow(*a, w); })
        // toolbar
        .on(K::Menu, PrgToolNew, [a](const Event&) { clearProgram(*a); })
        .on(K::Menu, PrgToolOpen, [a](const Event&) { loadProgram(*a); })
        .on(K::Menu, PrgToolSave, [a](const Event&) { saveProgram(*a); })
        // The preparation button prepares every line (the check of a run);
        // the run engine puts its preparation in the hook.
        .on(K::Menu, PrgToolPrepare, [&h](const Event&) { call(h.prepare); })
        .on(K::Menu, PrgToolStart, [&h](const Event&) { call(h.start); })
        .on(K::Menu, PrgToolPause, [pauseClicked](const Event&) { pauseClicked(); })
        .on(K::Menu, PrgToolStop, [&h](const Event&) { call(h.stop); })
        .on(K::Menu, PrgToolPort, [&h](const Event&) { call(h.togglePort); })
        .on(K::Menu, PrgToolInfo, [a](const Event&) { showProgramInfo(*a); })
        // pop-up menus
        .on(K::Menu, PrgMenuPasteFromClipboard, [a](const Event&) { pasteProgramLines(*a); })
        .on(K::Menu, PrgMenuDelete, [a](const Event&) { deleteCurrentLine(*a); })
        .on(K::Menu, PrgMenuEdit, [a](const Event&) { openLineEditor(*a); })
        .on(K::Menu, PrgMenuCopy, [a](const Event&) { copyProgramLines(*a); })
        .on(K::Menu, PrgMenuPaste, [a](const Event&) { pasteProgramLines(*a); })
        .on(K::Menu, PrgMenuDeactivate, [a](const Event&) { deactivateSelectedLines(*a); })
        .on(K::Menu, PrgMenuActivate, [a](const Event&) { activateSelectedLines(*a); })
        .on(K::Menu, PrgMenuRun, [&h](const Event&) { call(h.startSingle); })
        .on(K::Menu, PrgMenuDuplicate, [a](const Event&) { duplicateIntoLineEditor(*a); })
        .on(K::Menu, PrgMenuTimes2, [a](const Event&) { duplicateFirstSelected(*a, 2); })
        .on(K::Menu, PrgMenuTimes3, [a](const Event&) { duplicateFirstSelected(*a, 3); })
        .on(K::Menu, PrgMenuTimes5, [a](const Event&) { duplicateFirstSelected(*a, 5); })
        .on(K::Menu, PrgMenuTimes10, [a](const Event&) { duplicateFirstSelected(*a, 10); })
        .on(K::Menu, PrgMenuDeleteSelected, [a](const Event&) { deleteSelectedLines(*a, false); })
        .on(K::Menu, PrgMenuCopySelected, [a](const Event&) { copyProgramLines(*a); })
        .on(K::Menu, PrgMenuDeactivateSelected, [a](const Event&) { deactivateSelectedLines(*a); })
        .on(K::Menu, PrgMenuActivateSelected, [a](const Event&) { activateSelectedLines(*a); })
        .on(K::Menu, PrgMenuDuplicateSelected, [a](const Event&) { duplicateSelectedLines(*a); });
    // i is captured by value, so each entry sets its own text on the selected lines. For example,
    // item PrgMenuPauseFirst + 15 sets "5000".
    for (int i = 0; i < pauseMenuCount; ++i)
        t.on(K::Menu, PrgMenuPauseFirst + i, [a, i](const Event&) { setSelectedPauses(*a, pauseMenuTexts()[i]); });

    // shortcuts; those of the toolbar buttons act only while their button
    // could be pressed, and those that change lines only while the list
    // accepts changes (neither during a run)
    auto listOpen = [a, editing] { return !editing() && a->program.enabled(); };
    // Copy changes no lines, so it is only blocked while a cell is being edited. Paste also needs
    // the list to be enabled.
    t.on(K::Menu, PrgKeyCopy, [a, editing](const Event&) { if (!editing()) copyProgramLines(*a); })
        .on(K::Menu, PrgKeyPaste, [a, listOpen](const Event&) { if (listOpen()) pasteProgramLines(*a); })
        .on(K::Menu, PrgKeyNew, [a, &c, panelHidden](const Event&) {
            // The shortcut obeys the same enabled flag as its toolbar button, through c.usable,
            // and acts only while the entry panel is closed.
            if (panelHidden() && c.usable(c.newEnabled)) clearProgram(*a);
        })
        .on(K::Menu, PrgKeyOpen, [a, &c, panelHidden](const Event&) {
            if (panelHidden() && c.usable(c.openEnabled)) loadProgram(*a);
        })
        .on(K::Menu, PrgKeySave, [a, &c, panelHidden](const Event&) {
            if (panelHidden() && c.usable(c.saveEnabled)) saveProgram(*a);
        })
        .on(K::Menu, PrgKeyInfo, [a, panelHidden](const Event&) { if (panelHidden()) showProgramInfo(*a); })
        .on(K::Menu, PrgKeyDelete, [a, panelHidden, listOpen](const Event&) {
            if (panelHidden() && listOpen()) deleteSelectedLines(*a, true);
        })
        .on(K::Menu, PrgKeyReturn, [a, panelHidden, editing](const Event&) {
            // Return and Escape confirm or discard the open entry panel, and they do nothing while
            // a cell edit has the keys.
            if (!panelHidden() && !editing()) applyLineEditor(*a);
        })
        .on(K::Menu, PrgKeyEscape, [a, panelHidden, editing](const Event&) {
            if (!panelHidden() && !editing()) cancelLineEditor(*a);
        })
        .on(K::Menu, PrgKeyStart, [&c, &h, panelHidden](const Event&) {
            // Start obeys both the panel state and the start button's flag. Stop below checks only
            // the panel, so it is not tied to a button flag.
            if (panelHidden() && c.usable(c.startEnabled)) call(h.start);
        })
        .on(K::Menu, PrgKeyStop, [&h, panelHidden](const Event&) { if (panelHidden()) call(h.stop); })
        .on(K::Menu, PrgKeyPause, [&c, pauseClicked](const Event&) {
            if (!c.usable(c.pauseEnabled)) return;
            // The key flips the toggle itself and notifies the view so the button shows the new
            // state. The following pauseClicked then acts exactly as a click on the button does.
            c.pausePressed = !c.pausePressed;
            c.notify();
            pauseClicked();
        })
        // gadgets
        .on(K::Gadget, PrgGadgetOkay, Subtype::Click, [a](const Event&) { applyLineEditor(*a); })
        .on(K::Gadget, PrgGadgetCancel, Subtype::Click, [a](const Event&) { cancelLineEditor(*a); })
        .on(K::Gadget, PrgGadgetList, Subtype::DoubleClick, [a](const Event&) { openLineEditor(*a); })
        .on(K::Gadget, PrgGadgetList, Subtype::RightClick,
            [a](const Event&) { a->program.popupRequested.emit(a->program.popup()); })
        .on(K::Gadget, PrgGadgetList, Subtype::DragStart, [a](const Event&) { programDragStarted(*a); })
        .on(K::Drop, PrgGadgetList, [a](const Event& e) {
            // A drop from the command list inserts the template at the current row: it is a Move
            // when the move flag is set and a Copy otherwise. A drop from the program moves a
            // line, and drops from any other source are ignored.
            int source = e.data & ~dropMoveFlag;
            if (source == DragFromCommandList)
                takeTemplateByDrop(*a, a->program.current(),
                                   e.data & dropMoveFlag ? DropAction::Move : DropAction::Copy);
            else if (source == DragFromProgram)
                moveProgramLine(*a, a->program.current());
        })
        // the run timer
        .on(K::Timer, RunTimer, [a, &h](const Event&) {
            // The timer keeps firing during a pause, but no run step is taken until
            // state.run.paused is cleared.
            if (!a->state.run.paused) call(h.runStep);
        });
}

} // namespace pk
