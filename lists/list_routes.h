// The identities of the gadgets and menu items of the command-list and
// program windows, their pop-up menus, and the dispatch routes that connect
// their events to the operations.
//
// Event conventions for the views of the two windows:
//  - toolbar buttons, pop-up menu entries and keyboard shortcuts are
//    EventKind::Menu events with the item numbers below;
//  - the list, the fields, the drop-down and the panel buttons send
//    EventKind::Gadget events with a subtype (Click, RightClick, DoubleClick,
//    Change, DragStart); before sending, the view writes the new selection
//    (ListModel::setSelectionFromView) or the field's text into the model;
//  - a click on a column header of the command list is a Gadget Click on
//    CmdGadgetColumnHeader with the column number in Event::data;
//  - a drop onto a list: the view first selects only the row under the drop
//    point (selectOnly, -1 below the last row), then sends EventKind::Drop
//    with item = the target list and data = dropData(source, action);
//  - the view calls commandDragEnded / programDragEnded when a drag of its
//    list did not start or has ended.
#pragma once

#include "app/app.h"
#include "lists/program_actions.h"

#include <string_view>
#include <vector>

namespace pk {

// ---- command-list window ----
enum CommandListGadget : int {
    CmdGadgetList = 1,
    CmdGadgetColumnHeader, // Click: Event::data is the column
    CmdGadgetSearchField, // Change: commandList.search holds the new text
    CmdGadgetKindChoice,  // Change: Event::data is the chosen kind
    CmdGadgetCommandField,
    CmdGadgetDescriptionField,
    CmdGadgetPauseField,
    CmdGadgetOkay,
    CmdGadgetCancel,
    CmdGadgetNameField,
};

enum CommandListMenu : int {
    // toolbar
    CmdToolNew = 1,
    CmdToolOpen,
    CmdToolSave,
    CmdToolRestore,
    CmdToolSearch,
    // pop-up menu
    CmdMenuDelete,
    CmdMenuEdit,
    CmdMenuDuplicate,
    CmdMenuNew,
    CmdMenuCopyToProgram,
    // shortcuts
    CmdKeyNew,    // Ctrl+N
    CmdKeyOpen,   // Ctrl+O
    CmdKeySave,   // Ctrl+S
    CmdKeyReturn, // Return
    CmdKeyEscape, // Escape
    CmdKeyDelete, // Delete
};

// ---- program window ----
enum ProgramGadget : int {
    PrgGadgetList = 1,
    PrgGadgetOkay,
    PrgGadgetCancel,
    PrgGadgetKindField,
    PrgGadgetCommandField,
    PrgGadgetPauseField,
    PrgGadgetParametersField,
    PrgGadgetPortLabel,
    PrgGadgetNameField,
};

inline constexpr int pauseMenuCount = 16;

enum ProgramMenu : int {
    // toolbar
    PrgToolNew = 1,
    PrgToolOpen,
    PrgToolSave,
    PrgToolPrepare,
    PrgToolStart,
    PrgToolPause, // the view has written the toggle's new state into pausePressed
    PrgToolStop,
    PrgToolPort,  // the view has written the toggle's new state into portPressed
    PrgToolInfo,
    // pop-up menu, no line selected
    PrgMenuPasteFromClipboard,
    // pop-up menu, one line
    PrgMenuDelete,
    PrgMenuEdit,
    PrgMenuCopy,
    PrgMenuPaste,
    PrgMenuDeactivate,
    PrgMenuActivate,
    PrgMenuRun,
    PrgMenuDuplicate,
    PrgMenuTimes2,
    PrgMenuTimes3,
    PrgMenuTimes5,
    PrgMenuTimes10,
    // pop-up menu, several lines
    PrgMenuDeleteSelected,
    PrgMenuCopySelected,
    PrgMenuDeactivateSelected,
    PrgMenuActivateSelected,
    PrgMenuDuplicateSelected,
    PrgMenuPauseFirst, // "5" ... "5000": PrgMenuPauseFirst + index into pauseMenuTexts
    PrgMenuPauseLast = PrgMenuPauseFirst + pauseMenuCount - 1,
    // shortcuts
    PrgKeyCopy,   // Ctrl+C
    PrgKeyPaste,  // Ctrl+V
    PrgKeyNew,    // Ctrl+N
    PrgKeyOpen,   // Ctrl+O
    PrgKeySave,   // Ctrl+S
    PrgKeyInfo,   // Ctrl+I
    PrgKeyDelete, // Delete
    PrgKeyReturn, // Return
    PrgKeyEscape, // Escape
    PrgKeyStart,  // F11
    PrgKeyStop,   // F12
    PrgKeyPause,  // Pause
};

// The texts of the "Einträge-Pausen..." entries, in menu order.
const std::vector<std::string_view>& pauseMenuTexts();

// ---- drops ----
enum DragSource : int { DragFromCommandList = 1, DragFromProgram = 2 };
inline constexpr int dropMoveFlag = 0x100;
constexpr int dropData(DragSource source, DropAction action) {
    return source | (action == DropAction::Move ? dropMoveFlag : 0);
}

// ---- pop-up menus, for the views to build ----
struct MenuEntry {
    int item = 0;               // 0: a separator
    std::string_view label;
    std::string_view submenu;   // the submenu the entry belongs to, "" for none
};
// The command list's menu for exactly one selected row, and the other one.
const std::vector<MenuEntry>& commandRowMenu();
const std::vector<MenuEntry>& commandEmptyMenu();
// The program's menu for a ProgramPopup::Menu.
const std::vector<MenuEntry>& programMenu(ProgramPopup::Menu menu);

// Installs the routes of both windows in app.loop.
void installCommandListRoutes(App& app);
void installProgramRoutes(App& app);
inline void installListRoutes(App& app) {
    installCommandListRoutes(app);
    installProgramRoutes(app);
}

} // namespace pk
