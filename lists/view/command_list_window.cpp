/*
 * Builds the GTK window for the command list: a toolbar with five tool buttons, a search field and
 * the name field, the list, and an entry panel (kind, command, description, pause, Okay, Abbruch)
 * that appears below the list while it is open. What the user types is written straight into
 * commandList.editor and commandList.search, and then an event is emitted. In the other direction,
 * model signals refill the widgets, with syncing_ set so the change handlers ignore those refills.
 * Typing in the search field is handed to a high-priority idle callback. A search with no match
 * shakes the window through a timeout.
 */
#include "lists/view/command_list_window.h"

#include "app/shell.h"
#include "base/text.h"
#include "lists/command_list_actions.h"
#include "ui/popup_menu.h"
#include "ui/widgets.h"

namespace pk {

namespace {

// The window starts at the minimum width, and its height limits also depend on the screen height
// and on whether the panel is open.
constexpr int startWidth = 615, startHeight = 510;
constexpr int minWidth = 615, minHeight = 400, maxWidth = 1024;
constexpr int panelHeight = 120;
// The maximum height leaves this much of the screen free, panel closed / open.
constexpr int freeClosed = 230, freeOpen = 110;
// A search without a match shakes the window: this far, this long per step.
constexpr int shakeDistance = 10, shakeStepMs = 250;

// One toolbar button: its picture name, its tooltip, and the menu item it emits when clicked.
struct Tool {
    const char* picture;
    std::string_view tooltip;
    int item;
};
// The order matters: index 3, the restore button, has its sensitivity tied to sorted(), and the
// loops below expect exactly five entries.
constexpr Tool tools[] = {
    {"new", "[Strg][N] Leert komplette Liste", CmdToolNew},
    {"open", "[Strg][O] Lädt Kommandoliste"_l9v, CmdToolOpen},
    {"save", "[Strg][S] Speichert aktuelle Kommandoliste als...", CmdToolSave},
    {"restore_order", "Stellt ursprüngliche Sortierung wieder her!"_l9v, CmdToolRestore},
    {"search", "Sucht 'Eingabe' ab der aktuellen Selektion in Spalte 'Kommando'", CmdToolSearch},
};

// Kinds are listed in index order, so the combo box position equals the kind number, which the
// kind-choice handler relies on.
std::vector<std::string> kindNames() {
    std::vector<std::string> names;
    for (int k = 0; k < kindCount; ++k) names.emplace_back(kindName(k));
    return names;
}

GtkWidget* fieldLabel(std::string_view text) { return ui::label(text, 0.0f); }

} // namespace

CommandListWindow::CommandListWindow(App& app)
    : ListWindow(app, WindowId::CommandListWindow, startWidth, startHeight, app.commandList,
                 app.commandList.cellEditing,
                 {CmdGadgetList, CmdKeyNew, CmdKeyOpen, CmdKeySave, CmdKeyReturn, CmdKeyEscape, CmdKeyDelete}) {
    // The toolbar and the panel must exist before the signals are connected and before
    // showEditorFields and showSearchField fill them from the model.
    list_->setGridLines(true);
    GtkWidget* toolbar = buildToolbar();
    assemble(toolbar, buildPanel());
    connectList();
    connectModel();

    // The maximum height leaves freeClosed pixels of the screen free: a 1080-pixel screen gives
    // 850.
    listview::setSizeLimits(GTK_WINDOW(window_), minWidth, minHeight, maxWidth,
                            app.state.screenHeight() - freeClosed);
    gtk_window_move(GTK_WINDOW(window_), 10, 10);
    showEditorFields();
    showSearchField();
    // The panel is shown only if the app records it as open for this window.
    if (entryPanelOpen(app, id_)) showPanel();
}

CommandListWindow::~CommandListWindow() {
    // Any pending idle or timeout is removed, because its callback uses `this`.
    if (searchIdle_) g_source_remove(searchIdle_);
    if (shakeTimer_) g_source_remove(shakeTimer_);
}

GtkWidget* CommandListWindow::buildToolbar() {
    GtkWidget* toolbar = gtk_toolbar_new();
    gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), GTK_TOOLBAR_ICONS);
    gtk_toolbar_set_icon_size(GTK_TOOLBAR(toolbar), GTK_ICON_SIZE_MENU);
    gtk_toolbar_set_show_arrow(GTK_TOOLBAR(toolbar), FALSE);
    auto append = [toolbar](GtkToolItem* item) { gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1); };

    for (int i = 0; i < 5; ++i) {
        // The separator and search field are inserted just before the search button, so the field
        // sits to the left of it.
        if (tools[i].item == CmdToolSearch) {
            searchField_ = ui::entry("");
            ui::setTooltip(searchField_, "Sucht die aktuelle Eingabe in der Liste in Spalte 'Kommando'");
            gtk_widget_set_size_request(searchField_, 150, -1);
            append(gtk_separator_tool_item_new());
            append(listview::toolItem(searchField_));
        }
        tools_[i] = listview::toolButton(tools[i].picture, tools[i].tooltip);
        append(tools_[i]);
        int item = tools[i].item;
        handlers_.add(tools_[i], ui::connect<void, GtkToolButton*>(tools_[i], "clicked", [this, item](GtkToolButton*) {
                          if (item == CmdToolSearch) {
                              // The field's text and cursor are copied into the model before the
                              // event, because the search works from the model's copy.
                              app_.commandList.search.text = ui::text(searchField_);
                              app_.commandList.search.cursor = gtk_editable_get_position(GTK_EDITABLE(searchField_));
                          }
                          emit(EventKind::Menu, item);
                      }));
    }
    // The restore button can only be clicked while the list is sorted.
    gtk_widget_set_sensitive(GTK_WIDGET(tools_[3]), app_.commandList.sorted());

    append(gtk_separator_tool_item_new());
    GtkWidget* set = ui::label("Set:");
    gtk_misc_set_padding(GTK_MISC(set), 4, 0);
    append(listview::toolItem(set));
    nameField_ = ui::entry(app_.commandList.fileName(), false);
    // The name field cannot take focus, and only fileNameChanged sets its text.
    gtk_widget_set_can_focus(nameField_, FALSE);
    gtk_widget_set_size_request(nameField_, 120, -1);
    append(listview::toolItem(nameField_, true));

    // Typing searches from the top once the field holds its new text and
    // cursor (the field moves its cursor only after announcing the change).
    handlers_.add(searchField_, ui::connect<void, GtkEditable*>(searchField_, "changed", [this](GtkEditable*) {
                      // Changes made by a refill are ignored, and while an idle is already queued,
                      // further keystrokes add nothing, so a burst of changes leads to one search.
                      if (syncing_ || searchIdle_) return;
                      searchIdle_ = g_idle_add_full(
                          G_PRIORITY_HIGH,
                          [](gpointer self) -> gboolean {
                              auto* w = static_cast<CommandListWindow*>(self);
                              // The id is cleared before the search runs, so the next change can
                              // queue a new idle. Returning FALSE makes the callback run only
                              // once.
                              w->searchIdle_ = 0;
                              w->searchFieldEdited();
                              return FALSE;
                          },
                          this, nullptr);
                  }));
    return toolbar;
}

GtkWidget* CommandListWindow::buildPanel() {
    const KindEditor& e = app_.commandList.editor;
    // The combo box starts at the editor's current kind.
    kindChoice_ = ui::comboBox(kindNames(), e.kind, "Wählt Typ für Kommando-Rohling: Kommando, Abfrage, ..."_l9);
    commandField_ = ui::entry(e.command);
    ui::setTooltip(commandField_, "Eingabe des Kommando-Rohlings (Mit Parameterplatzhalter <b>,<i><f><s>)");
    descriptionField_ = ui::entry(e.description);
    ui::setTooltip(descriptionField_, "Freie Eingabe einer Textbeschreibung des Kommandos");
    pauseField_ = ui::numberEntry(e.pause);
    ui::setTooltip(pauseField_, "Eingabe einer individuellen (nicht blockierenden) Wartezeit nach Kommandos");
    okay_ = ui::button("Okay", "Übernimmt Einstellung in Liste =[Return]"_l9);
    cancel_ = ui::button("Abbruch", "Abbruch der Bearbeitung =[Esc]");
    gtk_widget_set_can_default(okay_, TRUE);
    // Okay is the window's default button.
    gtk_window_set_default(GTK_WINDOW(window_), okay_);
    gtk_widget_set_size_request(okay_, 90, -1);
    gtk_widget_set_size_request(cancel_, 90, -1);
    gtk_widget_set_size_request(kindChoice_, 150, -1);
    gtk_widget_set_size_request(pauseField_, 70, -1);

    // Three rows and five columns: row 0 holds the kind, with the pause pushed to the right over
    // columns 2 to 4. Rows 1 and 2 hold the command and the description across columns 1 to 4,
    // with Okay and Abbruch in column 4.
    GtkWidget* table = gtk_table_new(3, 5, FALSE);
    gtk_table_set_row_spacings(GTK_TABLE(table), 6);
    gtk_table_set_col_spacings(GTK_TABLE(table), 6);
    gtk_container_set_border_width(GTK_CONTAINER(table), 8);
    const auto fill = GtkAttachOptions(GTK_FILL), grow = GtkAttachOptions(GTK_FILL | GTK_EXPAND);
    const auto none = GtkAttachOptions(0);
    gtk_table_attach(GTK_TABLE(table), fieldLabel("Typ:"), 0, 1, 0, 1, fill, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), kindChoice_, 1, 2, 0, 1, fill, none, 0, 0);
    GtkWidget* pauseBox = gtk_hbox_new(FALSE, 6);
    // pack_end places the first widget at the far right, so the pause field ends up right of its
    // label.
    gtk_box_pack_end(GTK_BOX(pauseBox), pauseField_, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(pauseBox), fieldLabel("Pause [ms]:"), FALSE, FALSE, 0);
    gtk_table_attach(GTK_TABLE(table), pauseBox, 2, 4, 0, 1, grow, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), fieldLabel("Kommando:"), 0, 1, 1, 2, fill, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), commandField_, 1, 4, 1, 2, grow, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), okay_, 4, 5, 1, 2, fill, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), fieldLabel("Beschreibung:"), 0, 1, 2, 3, fill, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), descriptionField_, 1, 4, 2, 3, grow, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), cancel_, 4, 5, 2, 3, fill, none, 0, 0);

    panel_ = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(panel_), GTK_SHADOW_ETCHED_IN);
    gtk_container_add(GTK_CONTAINER(panel_), table);
    // The panel's fixed height is the same panelHeight that showPanel adds to or takes from the
    // window height.
    gtk_widget_set_size_request(panel_, -1, panelHeight);

    // What the user types goes straight into the editor's fields.
    KindEditor* editor = &app_.commandList.editor;
    auto field = [this](GtkWidget* entry, std::string* target) {
        handlers_.add(entry, ui::connect<void, GtkEditable*>(entry, "changed", [this, entry, target](GtkEditable*) {
                          // The handler is skipped during a refill from the model, so the refill
                          // is not copied back into the editor.
                          if (!syncing_) *target = ui::text(entry);
                      }));
    };
    field(commandField_, &editor->command);
    field(descriptionField_, &editor->description);
    field(pauseField_, &editor->pause);
    handlers_.add(kindChoice_, ui::connect<void, GtkComboBox*>(kindChoice_, "changed", [this, editor](GtkComboBox* c) {
                      if (syncing_) return;
                      int kind = gtk_combo_box_get_active(c);
                      // An index of -1 (no active entry) is ignored. Unlike the text fields, a
                      // kind change is also sent as an event.
                      if (kind < 0) return;
                      editor->kind = kind;
                      emit(EventKind::Gadget, CmdGadgetKindChoice, Subtype::Change, kind);
                  }));
    handlers_.add(okay_, ui::connect<void, GtkButton*>(okay_, "clicked", [this](GtkButton*) {
                      emit(EventKind::Gadget, CmdGadgetOkay, Subtype::Click);
                  }));
    handlers_.add(cancel_, ui::connect<void, GtkButton*>(cancel_, "clicked", [this](GtkButton*) {
                      emit(EventKind::Gadget, CmdGadgetCancel, Subtype::Click);
                  }));
    return panel_;
}

void CommandListWindow::connectList() {
    ui::ListView& l = *list_;
    // The rows are both drag source and drop target for the same target name, with copy or move.
    l.enableDragSource(listview::commandRowTarget, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    l.enableDropTarget({listview::commandRowTarget}, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    l.headerClicked = [this](int column) {
        emit(EventKind::Gadget, CmdGadgetColumnHeader, Subtype::Click, column);
        // Focus goes back to the list after the header click is handled.
        gtk_widget_grab_focus(GTK_WIDGET(list_->treeView()));
    };
    // In-place cell edits go straight to editCommandCell and send no event.
    l.cellEdited = [this](int row, int column, const std::string& text) { editCommandCell(app_, row, column, text); };
    l.dragEnded = [this] { commandDragEnded(app_); };
    l.dropped = [this](const std::string& target, int row, bool move) {
        // Drops with another target name are ignored. The drop row is selected before the Drop
        // event, which carries copy or move.
        if (target != listview::commandRowTarget) return;
        app_.commandList.selectOnly(row);
        emit(EventKind::Drop, CmdGadgetList, Subtype::None,
             dropData(DragFromCommandList, move ? DropAction::Move : DropAction::Copy));
    };
}

// Each model signal the window follows is stored in connections_ with the window. The fields are
// refilled through the same syncing_-guarded methods as at start.
void CommandListWindow::connectModel() {
    CommandList& model = app_.commandList;
    connections_.push_back(model.editor.changed.connect([this] { showEditorFields(); }));
    connections_.push_back(model.search.changed.connect([this] { showSearchField(); }));
    connections_.push_back(model.search.shakeRequested.connect([this] { shake(); }));
    connections_.push_back(model.fileNameChanged.connect([this] { ui::setText(nameField_, app_.commandList.fileName()); }));
    connections_.push_back(model.sortStateChanged.connect([this] {
        gtk_widget_set_sensitive(GTK_WIDGET(tools_[3]), app_.commandList.sorted());
    }));
    connections_.push_back(model.popupRequested.connect([this](bool oneRow) {
        // The menu shown depends on whether the right click hit a row.
        popup(listview::menuFromTable(oneRow ? commandRowMenu() : commandEmptyMenu()));
    }));
}

GtkWidget* CommandListWindow::toolButton(int item) const {
    // Finds the button by its event item. It returns nullptr for an item that is not in tools.
    for (int i = 0; i < 5; ++i)
        if (tools[i].item == item) return listview::buttonOf(tools_[i]);
    return nullptr;
}

// Maps an item id to its widget. Unknown ids give nullptr.
GtkWidget* CommandListWindow::gadget(int item) const {
    switch (item) {
    case CmdGadgetList: return GTK_WIDGET(list_->treeView());
    case CmdGadgetSearchField: return searchField_;
    case CmdGadgetKindChoice: return kindChoice_;
    case CmdGadgetCommandField: return commandField_;
    case CmdGadgetDescriptionField: return descriptionField_;
    case CmdGadgetPauseField: return pauseField_;
    case CmdGadgetOkay: return okay_;
    case CmdGadgetCancel: return cancel_;
    case CmdGadgetNameField: return nameField_;
    default: return nullptr;
    }
}

void CommandListWindow::showEditorFields() {
    const KindEditor& e = app_.commandList.editor;
    // syncing_ stays set during the refill, so the change handlers do not write the values back or
    // emit kind events.
    syncing_ = true;
    gtk_combo_box_set_active(GTK_COMBO_BOX(kindChoice_), e.kind);
    ui::setText(commandField_, e.command);
    ui::setText(descriptionField_, e.description);
    ui::setText(pauseField_, e.pause);
    ui::setButtonLabel(okay_, e.confirmLabel);
    syncing_ = false;
}

void CommandListWindow::showSearchField() {
    const SearchField& s = app_.commandList.search;
    syncing_ = true;
    ui::setText(searchField_, s.text);
    // The cursor is set after the text, because setting the text may move it.
    gtk_editable_set_position(GTK_EDITABLE(searchField_), s.cursor);
    syncing_ = false;
}

void CommandListWindow::searchFieldEdited() {
    SearchField& s = app_.commandList.search;
    // The text and cursor are read when the idle runs, after the field has moved its cursor.
    s.text = ui::text(searchField_);
    s.cursor = gtk_editable_get_position(GTK_EDITABLE(searchField_));
    emit(EventKind::Gadget, CmdGadgetSearchField, Subtype::Change);
}

void CommandListWindow::showPanel() {
    bool open = entryPanelOpen(app_, id_);
    // Shortcuts are updated on every call, but the layout is changed only when the open state
    // differs from what is shown.
    updateShortcuts();
    if (open == panelShown_) return;
    panelShown_ = open;
    // For a 1080-pixel screen the maximum height is 970 with the panel open and 850 with it
    // closed.
    int maxHeight = app_.state.screenHeight() - (open ? freeOpen : freeClosed);
    listview::setSizeLimits(GTK_WINDOW(window_), minWidth, minHeight, maxWidth, maxHeight);
    if (open) {
        gtk_widget_show(panel_);
        // The window grows or shrinks by the panel's height, so the list keeps its size.
        height_.growBy(panelHeight);
        ui::setButtonLabel(okay_, app_.commandList.editor.confirmLabel);
        // Focus moves to Okay when the panel opens.
        gtk_widget_grab_focus(okay_);
    } else {
        gtk_widget_hide(panel_);
        height_.growBy(-panelHeight);
    }
}

void CommandListWindow::shake() {
    // A shake already in progress, or a hidden window, means no shake.
    if (shakeTimer_ || !visible()) return;
    // The place on the screen, asked of the X server; moves go straight to
    // the X window (the toolkit's own bookkeeping of a shown window's place
    // may lag behind and swallow a move).
    GdkWindow* onScreen = gtk_widget_get_window(window_);
    gdk_window_get_root_origin(onScreen, &shakeX_, &shakeY_);
    shakeStep_ = 0;
    // Starting at x = 100: the window moves to 110 now, to 90 after 250 ms, and back to 100 after
    // another 250 ms.
    gdk_window_move(onScreen, shakeX_ + shakeDistance, shakeY_);
    shakeTimer_ = g_timeout_add(shakeStepMs, [](gpointer self) -> gboolean {
        auto* w = static_cast<CommandListWindow*>(self);
        GdkWindow* onScreen = gtk_widget_get_window(w->window_);
        // The first tick moves left and keeps the timer running. The second tick restores the
        // place, clears the id and stops the timer.
        if (++w->shakeStep_ == 1) {
            gdk_window_move(onScreen, w->shakeX_ - shakeDistance, w->shakeY_);
            return TRUE;
        }
        gdk_window_move(onScreen, w->shakeX_, w->shakeY_);
        w->shakeTimer_ = 0;
        return FALSE;
    }, this);
}

} // namespace pk
