/*
 * Builds the program window: a toolbar driven by the tools table, a port label and a file-name
 * field, the program list, and a panel for editing one line. User input becomes events through
 * emit, and model signals flow back into the widgets through showControls, showEditorFields and
 * the file-name handler. syncing_ is set while the code writes into widgets, so the toggled and
 * changed handlers ignore those writes and do not echo them into the model. Opening the panel
 * fixes the width and grows the window by panelHeight; closing it restores the closed limits and
 * shrinks the window again.
 */
#include "lists/view/program_window.h"

#include "app/shell.h"
#include "base/text.h"
#include "lists/program_actions.h"
#include "ui/images.h"
#include "ui/popup_menu.h"
#include "ui/widgets.h"

namespace pk {

namespace {

constexpr int startWidth = 640, startHeight = 482;
constexpr int minWidth = 640, minHeight = 400, maxWidth = 1280;
// The panel's requested height, and the amount the window grows when the panel opens and shrinks
// when it closes.
constexpr int panelHeight = 90;
// With the panel closed the window may be as high as the screen minus
// freeClosed; with it open at least openMinHeight and at most the screen
// minus freeOpen, at a fixed width.
constexpr int freeClosed = 190, freeOpen = 115, openMinHeight = 485;

// One toolbar button. toggle selects a toggle button, and separatorBefore puts a separator in
// front of it.
struct Tool {
    const char* picture;
    std::string_view tooltip;
    int item;
    bool toggle;
    bool separatorBefore;
};
// Index i here matches tools_[i], and toolButton and showControls rely on that order.
constexpr Tool tools[] = {
    {"new", "[Strg][N] Leert aktuelles Programm", PrgToolNew, false, false},
    {"open", "[Strg][O] Lädt Programm"_l9v, PrgToolOpen, false, false},
    {"save", "[Strg][S] Speichert aktuelles Programm als...", PrgToolSave, false, false},
    {"prepare", "Bereitet Kommandos und Abfragen vor (Parameterübernahme). Beseitigt überflüssige Param."_l9v,
     PrgToolPrepare, false, true},
    {"start", "[F11] Parameteraufbereitung, -übernahme und Start des Programmes"_l9v, PrgToolStart, false, false},
    {"pause",
     "[Pause] Pausiert den aktuellen Programmlauf für Tätigkeiten oder Kopieraktionen aus dem Protokoll etc."_l9v,
     PrgToolPause, true, false},
    {"stop", "[F12] Beendet den aktuellen Programmlauf", PrgToolStop, false, false},
    {"port", "Öffnet oder schließt den aktuellen Com-Port"_l9v, PrgToolPort, true, true},
    {"info_empty", "[Strg][I]Öffnet Editor zum Lesen oder Eingeben der Listeninfos"_l9v, PrgToolInfo, false, false},
};
constexpr int toolCount = sizeof tools / sizeof tools[0];

// Whether a toolbar button accepts input, by the controls' state.
bool toolUsable(const ProgramControls& c, int item) {
    // Every button goes through c.usable, so a button whose own flag is true can still be
    // disabled. The info button and any other item depend on that condition alone.
    switch (item) {
    case PrgToolNew: return c.usable(c.newEnabled);
    case PrgToolOpen: return c.usable(c.openEnabled);
    case PrgToolSave: return c.usable(c.saveEnabled);
    case PrgToolPrepare: return c.usable(c.prepareEnabled);
    case PrgToolStart: return c.usable(c.startEnabled);
    case PrgToolPause: return c.usable(c.pauseEnabled);
    case PrgToolStop: return c.usable(c.stopEnabled);
    case PrgToolPort: return c.usable(c.portEnabled);
    default: return c.usable(true);
    }
}

GtkWidget* fieldLabel(std::string_view text) { return ui::label(text, 0.0f); }

} // namespace

// The numbers of the shared list keys go to ListWindow, which registers Ctrl+N, Ctrl+O and Ctrl+S
// as well as Return, Escape and Delete.
ProgramWindow::ProgramWindow(App& app)
    : ListWindow(app, WindowId::ProgramWindow, startWidth, startHeight, app.program, app.program.cellEditing,
                 {PrgGadgetList, PrgKeyNew, PrgKeyOpen, PrgKeySave, PrgKeyReturn, PrgKeyEscape, PrgKeyDelete}) {
    list_->setGridLines(true);
    GtkWidget* toolbar = buildToolbar();
    // The toolbar and the panel must exist before assemble packs them.
    assemble(toolbar, buildPanel());
    connectList();
    connectModel();

    addShortcut(PrgKeyInfo, GDK_i, GDK_CONTROL_MASK);
    addShortcut(PrgKeyStart, GDK_F11);
    addShortcut(PrgKeyStop, GDK_F12);
    addShortcut(PrgKeyPause, GDK_Pause);

    // The maximum height leaves freeClosed pixels of the screen free; for example, a 1080-pixel
    // screen gives 890.
    listview::setSizeLimits(GTK_WINDOW(window_), minWidth, minHeight, maxWidth,
                            app.state.screenHeight() - freeClosed);
    gtk_window_move(GTK_WINDOW(window_), 100, 32);
    // Fills the widgets from the current state; the panel opens only if the state already asks for
    // it.
    showControls();
    showEditorFields();
    if (entryPanelOpen(app, id_)) showPanel();
}

ProgramWindow::~ProgramWindow() = default;

GtkWidget* ProgramWindow::buildToolbar() {
    GtkWidget* toolbar = gtk_toolbar_new();
    gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), GTK_TOOLBAR_ICONS);
    gtk_toolbar_set_icon_size(GTK_TOOLBAR(toolbar), GTK_ICON_SIZE_MENU);
    gtk_toolbar_set_show_arrow(GTK_TOOLBAR(toolbar), FALSE);
    auto append = [toolbar](GtkToolItem* item) { gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1); };

    for (int i = 0; i < toolCount; ++i) {
        const Tool& t = tools[i];
        if (t.separatorBefore) append(gtk_separator_tool_item_new());
        tools_[i] = t.toggle ? listview::toggleToolButton(t.picture, t.tooltip) : listview::toolButton(t.picture, t.tooltip);
        append(tools_[i]);
        int item = t.item;
        if (t.toggle) {
            // The toggle's new state goes into the controls before the event.
            handlers_.add(tools_[i], ui::connect<void, GtkToggleToolButton*>(
                                         tools_[i], "toggled", [this, item](GtkToggleToolButton* b) {
                                             // Changes made by showControls are skipped here.
                                             if (syncing_) return;
                                             bool pressed = gtk_toggle_tool_button_get_active(b);
                                             if (item == PrgToolPause) app_.programControls.pausePressed = pressed;
                                             else app_.programControls.portPressed = pressed;
                                             emit(EventKind::Menu, item);
                                         }));
        } else {
            handlers_.add(tools_[i], ui::connect<void, GtkToolButton*>(tools_[i], "clicked", [this, item](GtkToolButton*) {
                              emit(EventKind::Menu, item);
                          }));
        }
        // The info button's image is kept so that showControls can swap its picture.
        if (item == PrgToolInfo) infoImage_ = gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(tools_[i]));
    }

    append(gtk_separator_tool_item_new());
    portLabel_ = ui::label(app_.programControls.portLabel, 0.5f);
    gtk_widget_set_size_request(portLabel_, 110, -1);
    // A long port name is cut at its start, so its end stays visible in the 110-pixel width.
    gtk_label_set_ellipsize(GTK_LABEL(portLabel_), PANGO_ELLIPSIZE_START);
    append(listview::toolItem(portLabel_));
    append(gtk_separator_tool_item_new());
    GtkWidget* set = ui::label("Set:");
    gtk_misc_set_padding(GTK_MISC(set), 4, 0);
    append(listview::toolItem(set));
    nameField_ = ui::entry(app_.program.fileName(), false);
    gtk_widget_set_can_focus(nameField_, FALSE);
    gtk_widget_set_size_request(nameField_, 120, -1);
    // Only this item expands, so it takes the toolbar's spare width.
    append(listview::toolItem(nameField_, true));
    return toolbar;
}

GtkWidget* ProgramWindow::buildPanel() {
    const LineEditor& e = app_.program.editor;
    commandField_ = ui::entry(e.command, false);
    ui::setTooltip(commandField_, "Der aktuelle Befehlsrohling. Nur im Kommandoeditor veränderbar."_l9);
    kindField_ = ui::entry(e.kind, false);
    ui::setTooltip(kindField_, "Befehlstyp. Nur im Kommandoeditor veränderbar."_l9);
    pauseField_ = ui::numberEntry(e.pause);
    ui::setTooltip(pauseField_, "Lokale Anpassung der (nicht blockierenden) Delayzeit nach Kommandos");
    parametersField_ = ui::entry(e.parameters);
    ui::setTooltip(parametersField_,
                   "Parameter für Befehl. Reihenf., Anz. u. Typ müssen übereinstimmen! Trennz.: Semikolon ';'"_l9);
    cancel_ = ui::button("Abbruch", "Abbruch der Bearbeitung =[Esc]");
    okay_ = ui::button("Okay", "Übernimmt Einstellung in Liste =[Return]"_l9);
    gtk_widget_set_can_default(okay_, TRUE);
    gtk_window_set_default(GTK_WINDOW(window_), okay_);
    gtk_widget_set_size_request(kindField_, 40, -1);
    gtk_widget_set_size_request(pauseField_, 70, -1);
    gtk_widget_set_size_request(okay_, 90, -1);
    gtk_widget_set_size_request(cancel_, 90, -1);

    GtkWidget* top = gtk_hbox_new(FALSE, 6);
    gtk_box_pack_start(GTK_BOX(top), commandField_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(top), fieldLabel("Typ:"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(top), kindField_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(top), fieldLabel("Pause [ms]:"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(top), pauseField_, FALSE, FALSE, 0);
    GtkWidget* bottom = gtk_hbox_new(FALSE, 6);
    gtk_box_pack_start(GTK_BOX(bottom), parametersField_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(bottom), cancel_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bottom), okay_, FALSE, FALSE, 0);

    GtkWidget* table = gtk_table_new(2, 2, FALSE);
    gtk_table_set_row_spacings(GTK_TABLE(table), 6);
    gtk_table_set_col_spacings(GTK_TABLE(table), 6);
    gtk_container_set_border_width(GTK_CONTAINER(table), 8);
    const auto fill = GtkAttachOptions(GTK_FILL), grow = GtkAttachOptions(GTK_FILL | GTK_EXPAND);
    const auto none = GtkAttachOptions(0);
    gtk_table_attach(GTK_TABLE(table), fieldLabel("Kommando:"), 0, 1, 0, 1, fill, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), top, 1, 2, 0, 1, grow, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), fieldLabel("Parameter:"), 0, 1, 1, 2, fill, none, 0, 0);
    gtk_table_attach(GTK_TABLE(table), bottom, 1, 2, 1, 2, grow, none, 0, 0);

    // The frame asks for panelHeight, the same amount that showPanel adds to the window.
    panel_ = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(panel_), GTK_SHADOW_ETCHED_IN);
    gtk_container_add(GTK_CONTAINER(panel_), table);
    gtk_widget_set_size_request(panel_, -1, panelHeight);

    // What the user types goes straight into the editor's fields.
    LineEditor* editor = &app_.program.editor;
    // Only the pause and parameters fields write back to the editor; the command and kind fields
    // are only filled from it.
    auto field = [this](GtkWidget* entry, std::string* target) {
        handlers_.add(entry, ui::connect<void, GtkEditable*>(entry, "changed", [this, entry, target](GtkEditable*) {
                          // Writes made while syncing_ is set, as in showEditorFields, are
                          // skipped, so filling the fields does not rewrite the editor.
                          if (!syncing_) *target = ui::text(entry);
                      }));
    };
    field(pauseField_, &editor->pause);
    field(parametersField_, &editor->parameters);
    handlers_.add(okay_, ui::connect<void, GtkButton*>(okay_, "clicked", [this](GtkButton*) {
                      emit(EventKind::Gadget, PrgGadgetOkay, Subtype::Click);
                  }));
    handlers_.add(cancel_, ui::connect<void, GtkButton*>(cancel_, "clicked", [this](GtkButton*) {
                      emit(EventKind::Gadget, PrgGadgetCancel, Subtype::Click);
                  }));
    return panel_;
}

void ProgramWindow::connectList() {
    ui::ListView& l = *list_;
    // Program lines are dragged as moves, and the list accepts both its own lines and rows from
    // the command list.
    l.enableDragSource(listview::programLineTarget, GDK_ACTION_MOVE);
    l.enableDropTarget({listview::commandRowTarget, listview::programLineTarget},
                       GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    l.cellEdited = [this](int row, int column, const std::string& text) { editProgramCell(app_, row, column, text); };
    l.dragEnded = [this] { programDragEnded(app_); };
    l.dropped = [this](const std::string& target, int row, bool move) {
        DragSource source;
        // Any other target is ignored. A drag of program lines always counts as a move, whatever
        // action the drop reported, while a command row keeps the reported action.
        if (target == listview::commandRowTarget) source = DragFromCommandList;
        else if (target == listview::programLineTarget) source = DragFromProgram, move = true;
        else return;
        // The drop row becomes the only selection before the drop event is emitted.
        app_.program.selectOnly(row);
        emit(EventKind::Drop, PrgGadgetList, Subtype::None, dropData(source, move ? DropAction::Move : DropAction::Copy));
    };
}

void ProgramWindow::connectModel() {
    Program& model = app_.program;
    connections_.push_back(app_.programControls.changed.connect([this] { showControls(); }));
    connections_.push_back(model.editor.changed.connect([this] { showEditorFields(); }));
    connections_.push_back(model.fileNameChanged.connect([this] { ui::setText(nameField_, app_.program.fileName()); }));
    connections_.push_back(model.popupRequested.connect([this](ProgramPopup popup) {
        // Only the activate and deactivate items depend on the popup's flags; all other items are
        // enabled.
        auto enabled = [popup](int item) {
            if (item == PrgMenuDeactivate || item == PrgMenuDeactivateSelected) return popup.deactivateEnabled;
            if (item == PrgMenuActivate || item == PrgMenuActivateSelected) return popup.activateEnabled;
            return true;
        };
        this->popup(listview::menuFromTable(programMenu(popup.menu), enabled));
    }));
}

// Finds the index of item in tools and returns the button inside the matching tool item; returns
// null if no tool has that number.
GtkWidget* ProgramWindow::toolButton(int item) const {
    for (int i = 0; i < toolCount; ++i)
        if (tools[i].item == item) return listview::buttonOf(tools_[i]);
    return nullptr;
}

GtkWidget* ProgramWindow::gadget(int item) const {
    switch (item) {
    case PrgGadgetList: return GTK_WIDGET(list_->treeView());
    case PrgGadgetOkay: return okay_;
    case PrgGadgetCancel: return cancel_;
    case PrgGadgetKindField: return kindField_;
    case PrgGadgetCommandField: return commandField_;
    case PrgGadgetPauseField: return pauseField_;
    case PrgGadgetParametersField: return parametersField_;
    case PrgGadgetPortLabel: return portLabel_;
    case PrgGadgetNameField: return nameField_;
    default: return nullptr;
    }
}

void ProgramWindow::showControls() {
    const ProgramControls& c = app_.programControls;
    syncing_ = true;
    for (int i = 0; i < toolCount; ++i) {
        // Pause and port are set while syncing_ is true, so their toggled handlers neither write
        // the controls back nor emit an event.
        gtk_widget_set_sensitive(GTK_WIDGET(tools_[i]), toolUsable(c, tools[i].item));
        if (tools[i].item == PrgToolPause)
            gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(tools_[i]), c.pausePressed);
        if (tools[i].item == PrgToolPort)
            gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(tools_[i]), c.portPressed);
    }
    syncing_ = false;
    ui::setLabelText(portLabel_, c.portLabel);
    const char* info = c.infoPresent ? "info_present" : "info_empty";
    // The image is set again only when the chosen picture name differs from the last one set.
    if (info != infoPicture_) {
        infoPicture_ = info;
        gtk_image_set_from_pixbuf(GTK_IMAGE(infoImage_), picture(info));
    }
}

void ProgramWindow::showEditorFields() {
    const LineEditor& e = app_.program.editor;
    syncing_ = true;
    ui::setText(kindField_, e.kind);
    ui::setText(commandField_, e.command);
    ui::setText(pauseField_, e.pause);
    ui::setText(parametersField_, e.parameters);
    ui::setButtonLabel(okay_, e.confirmLabel);
    syncing_ = false;
}

void ProgramWindow::showPanel() {
    bool open = entryPanelOpen(app_, id_);
    // Shortcuts are updated on every call, even when the panel's state is unchanged, because an
    // open panel decides whether Delete is a shortcut.
    updateShortcuts();
    if (open == panelShown_) return;
    panelShown_ = open;
    GtkWindow* w = GTK_WINDOW(window_);
    if (open) {
        int width = 0, height = 0;
        gtk_window_get_size(w, &width, &height);
        // While the panel is open, the width is fixed at the current width, and the height can
        // range from openMinHeight up to the screen height minus freeOpen.
        listview::setSizeLimits(w, width, openMinHeight, width, app_.state.screenHeight() - freeOpen);
        gtk_widget_show(panel_);
        height_.growBy(panelHeight);
        ui::setButtonLabel(okay_, app_.program.editor.confirmLabel);
        // With the panel shown, the list's enabledChanged handler does not take the focus back, so
        // the focus stays in the panel.
        gtk_widget_grab_focus(okay_);
    } else {
        gtk_widget_hide(panel_);
        // The closed limits are restored before shrinking; with openMinHeight still in force, the
        // window could not drop below 485.
        listview::setSizeLimits(w, minWidth, minHeight, maxWidth, app_.state.screenHeight() - freeClosed);
        height_.growBy(-panelHeight);
    }
}

void ProgramWindow::ownShortcuts(bool editing) {
    // A cell editor receives Ctrl+C and Ctrl+V itself.
    setShortcut(PrgKeyCopy, GDK_c, GDK_CONTROL_MASK, !editing);
    setShortcut(PrgKeyPaste, GDK_v, GDK_CONTROL_MASK, !editing);
}

} // namespace pk
