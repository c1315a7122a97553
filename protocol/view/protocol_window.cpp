/*
 * Builds the protocol window on a `GtkFixed`. It holds a toolbar row whose buttons emit Menu
 * events with their `ProtTool` ids, the limit indicator, the chart button, the "Datei:" field and
 * a `ListView` over `app.protocol`. Signals from the `Protocol` model keep the field, the
 * clipboard toggle, the list icons, the indicator and the pop-up menus in step with the model.
 * Resize events from the loop's routes lay out the window again. The shared `alive_` flag guards
 * route and menu callbacks that can run after the window is gone.
 */
#include "protocol/view/protocol_window.h"

#include "base/text.h"
#include "protocol/protocol_output.h"
#include "protocol/protocol_routes.h"
#include "ui/images.h"
#include "ui/popup_menu.h"
#include "ui/widgets.h"

#include <algorithm>

namespace pk {

namespace {

// Also serves as the minimum window size and as the starting values in `layOut`.
constexpr int windowWidth = 500, windowHeight = 246;
// The list fills the window less these margins; the "Datei:" label and
// field keep their distance from the right edge.
constexpr int listX = 5, listY = 35, listWidthLess = 10, listHeightLess = 40;
// Label and field are placed by their distance from the right edge. In a window 500 wide, the
// label starts at 215 and the field at 265, which gives the label a width of 50.
constexpr int labelFromRight = 285, fieldFromRight = 235, fieldWidth = 230;
constexpr int toolY = 4, toolSize = 26;

GdkPixbuf* protocolIcon(int icon) {
    switch (icon) {
    case IconExclamation: return picture("proto_command");
    case IconQuestionMark: return picture("proto_query");
    case IconEquals: return picture("proto_answer");
    default: return nullptr;
    }
}

} // namespace

ProtocolWindow::ProtocolWindow(App& app)
    : WindowView(app.loop, WindowId::ProtocolWindow, windowWidth, windowHeight, true), app_(app),
      fixed_(gtk_fixed_new()) {
    GdkGeometry minimum{};
    minimum.min_width = windowWidth;
    minimum.min_height = windowHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window_), fixed_);

    // Toolbar row, left to right.
    clear_ = ui::imageButton("new", "[Strg][N] Leert komplettes Listing");
    save_ = ui::imageButton("save", "[Strg][S] Speichert aktuelles Protokoll-Listing als...");
    clipboard_ = ui::imageButton(
        "clipboard", "[Strg][C] Legt Protokoll-Daten ins Clipboard. Format siehe folgendes Popup...", true);
    fit_ = ui::imageButton("fit_columns", "Passt die Spaltenbreiten automatisch den akt. Inhalten an.", true);
    speedUp_ = ui::imageButton("speed_up", "Unter Linux nicht verfügbar"_l9);
    chart_ = ui::imageButton("chart", "[Strg][D] Diagramm der Messwerte (live)");
    gtk_widget_set_sensitive(speedUp_, FALSE);
    workbook_ = ui::imageButton("workbook", "Öffnet die Tabellen-Datei der Tabellenkalkulations-Ausgabe"_l9);
    options_ = ui::imageButton("list_options", "Zeitstempel, Hex-Trace und CSV-Format der Liste...");
    const struct {
        GtkWidget* button;
        const char* name;
        int item;
    } tools[] = {{clear_, "clear", ProtToolClear},
                 {save_, "save", ProtToolSave},
                 {clipboard_, "clipboard", ProtToolClipboard},
                 {fit_, "fit_columns", ProtToolFit},
                 {speedUp_, "speed_up", 0},
                 {workbook_, "workbook", ProtToolWorkbook},
                 {options_, "list_options", ProtToolOptions}};
    // Each button moves `x` right by `toolSize`, so after the seven buttons `x` is 4 + 7 * 26 =
    // 186.
    int x = 4;
    for (const auto& t : tools) {
        gtk_widget_set_name(t.button, t.name);
        gtk_widget_set_can_focus(t.button, FALSE); // toolbar buttons: the keys belong to the list
        ui::place(fixed_, t.button, x, toolY, toolSize, toolSize);
        x += toolSize;
        // The speed-up entry has item 0: it is placed but gets no click handler.
        if (t.item == 0) continue;
        int item = t.item;
        // The options button opens its menu directly; every other button goes through the event
        // loop as a Menu event.
        ui::onClicked(t.button, [this, item] {
            if (item == ProtToolOptions) {
                showMenu(protocolOptionsMenu(app_), false);
                return;
            }
            emit(EventKind::Menu, item);
            // Toggle look only: the clipboard button shows what the model
            // says, the fit button springs back at once.
            ui::setActiveQuietly(clipboard_, app_.protocol.clipboardPressed());
            ui::setActiveQuietly(fit_, false);
        });
    }

    indicator_ = ui::image("limits_ok");
    gtk_widget_set_name(indicator_, "limit_indicator");
    ui::setTooltip(indicator_,
                   "Tabellen-Rera: Tabellengrenzen wurden überschritten - CellPos-Parameter prüfen!"_l9);
    // Vertically centred: a 16 pixel image in a 26 pixel row sits 5 pixels lower, at y 9.
    ui::place(fixed_, indicator_, x + 6, toolY + (toolSize - 16) / 2, 16, 16);

    // The chart window's button, right of the indicator.
    gtk_widget_set_name(chart_, "chart");
    gtk_widget_set_can_focus(chart_, FALSE);
    // Leaves 8 pixels on each side of the indicator, so starting from x 186 the button lands at x
    // 218.
    ui::place(fixed_, chart_, x + 8 + 16 + 8, toolY, toolSize, toolSize);
    ui::onClicked(chart_, [this] { emit(EventKind::Menu, ProtToolChart); });

    fileLabel_ = ui::label("Datei:");
    fileField_ = ui::entry(app.protocol.fileField(), false);
    gtk_widget_set_name(fileField_, "file_field");
    GdkColor white = ui::gdkColour(rgb(255, 255, 255));
    gtk_widget_modify_base(fileField_, GTK_STATE_NORMAL, &white);
    gtk_widget_modify_base(fileField_, GTK_STATE_INSENSITIVE, &white);
    // Placed at x 0 for now; `layOut` moves the label and field to their right-aligned places.
    ui::place(fixed_, fileLabel_, 0, toolY + 5, labelFromRight - fieldFromRight, -1);
    ui::place(fixed_, fileField_, 0, toolY + 1, fieldWidth, 24);

    list_ = std::make_unique<ui::ListView>(app.protocol);
    list_->setGridLines(false);
    list_->setAlternatingRows(true);
    // Kind icons belong to the list layout; the grid's first column shows
    // the row numbers alone.
    auto showIcons = [this] {
        // An empty function turns the icons off in the table layout; this lambda runs again on
        // each `layoutChanged`.
        list_->setIconProvider(app_.protocol.tableLayout() ? std::function<GdkPixbuf*(int)>() : protocolIcon);
    };
    showIcons();
    // The event is kept only while the emit runs, so that `showMenu` can use the click's button
    // and time; no later menu sees it.
    list_->rightClicked = [this](int, GdkEventButton* event) {
        rightClick_ = event;
        emit(EventKind::Gadget, ProtGadgetList, Subtype::RightClick);
        rightClick_ = nullptr;
    };
    ui::place(fixed_, list_->widget(), listX, listY);

    Protocol& p = app.protocol;
    connections_.push_back(p.layoutChanged.connect(showIcons));
    connections_.push_back(p.fileFieldChanged.connect([this] { ui::setText(fileField_, app_.protocol.fileField()); }));
    connections_.push_back(p.clipboardButtonChanged.connect(
        [this] { ui::setActiveQuietly(clipboard_, app_.protocol.clipboardPressed()); }));
    connections_.push_back(p.limitIndicatorChanged.connect([this] { showLimitIndicator(); }));
    connections_.push_back(p.clipboardMenuRequested.connect([this] { showMenu(protocolClipboardMenu(app_), true); }));
    connections_.push_back(p.rowMenuRequested.connect([this] { showMenu(protocolRowMenu(app_), false); }));

    // Layout on every size change; the route may outlive the window.
    auto alive = alive_;
    // The lambda holds its own copy of the flag, so it can still check it after the window is
    // destroyed.
    app.loop.routes(id_).on(EventKind::Resize, [this, alive](const Event&) {
        if (*alive) layOut();
    });

    addShortcut(ProtKeyClear, GDK_n, GDK_CONTROL_MASK);
    addShortcut(ProtKeySave, GDK_s, GDK_CONTROL_MASK);
    addShortcut(ProtKeyClipboard, GDK_c, GDK_CONTROL_MASK);
    addShortcut(ProtKeyChart, GDK_d, GDK_CONTROL_MASK);

    gtk_widget_show_all(fixed_);
    gtk_window_set_focus(GTK_WINDOW(window_), GTK_WIDGET(list_->treeView()));
    gtk_window_move(GTK_WINDOW(window_), 500, 50);
    layOut();

    // Runs once every widget exists. The indicator then shows the model's current flag instead of
    // the initial "limits_ok".
    protocolWindowBuilt(app);
    showLimitIndicator();
}

ProtocolWindow::~ProtocolWindow() {
    *alive_ = false;
    connections_.clear();
    // An open menu's deactivate handler is disconnected before the menu is destroyed. The unref
    // releases the reference taken by `g_object_ref_sink` in `showMenu`.
    if (menu_) {
        g_signal_handler_disconnect(menu_, menuHandler_);
        gtk_widget_destroy(menu_);
        g_object_unref(menu_);
        menu_ = nullptr;
    }
}

void ProtocolWindow::layOut() {
    int width = windowWidth, height = windowHeight;
    gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
    // The `max` keeps the size request at least 1 even in a window smaller than the margins.
    gtk_widget_set_size_request(list_->widget(), std::max(1, width - listWidthLess),
                                std::max(1, height - listHeightLess));
    gtk_fixed_move(GTK_FIXED(fixed_), fileLabel_, width - labelFromRight, toolY + 5);
    gtk_fixed_move(GTK_FIXED(fixed_), fileField_, width - fieldFromRight, toolY + 1);
}

void ProtocolWindow::showLimitIndicator() {
    gtk_image_set_from_pixbuf(GTK_IMAGE(indicator_),
                              picture(app_.protocol.limitWarning() ? "limits_exceeded" : "limits_ok"));
}

void ProtocolWindow::showMenu(const std::vector<ProtocolMenuEntry>& entries, bool clipboardMenu) {
    // A menu still shown is closed first; its handler clears `menu_` and queues its destruction.
    if (menu_) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu_));
    std::vector<ui::MenuEntry> items;
    for (const ProtocolMenuEntry& e : entries)
        items.push_back({e.label, e.item, e.enabled, false, {}});
    GtkWidget* menu = ui::buildMenu(app_.loop, id_, items);
    // This reference is released by the idle callback once the menu is deactivated.
    g_object_ref_sink(menu);
    menu_ = menu;
    auto alive = alive_;
    menuHandler_ = ui::connect<void, GtkMenuShell*>(menu, "deactivate", [this, alive, clipboardMenu](GtkMenuShell* shell) {
        if (*alive) {
            // `menu_` is cleared only while it is still this menu, not a newer one shown since.
            if (menu_ == GTK_WIDGET(shell)) menu_ = nullptr;
            if (clipboardMenu) clipboardMenuClosed(app_);
        }
        // Destroyed once the activation of the chosen entry has run.
        g_idle_add(
            [](gpointer m) -> gboolean {
                gtk_widget_destroy(GTK_WIDGET(m));
                g_object_unref(m);
                return FALSE;
            },
            shell);
    });
    // Outside a right click, as from a toolbar button or a shortcut, button 0 and the current
    // event time are used.
    guint button = rightClick_ ? rightClick_->button : 0;
    guint32 time = rightClick_ ? rightClick_->time : gtk_get_current_event_time();
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, button, time);
}

} // namespace pk
