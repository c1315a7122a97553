/*
 * Builds the three-page GTK settings window and keeps every gadget in step with SettingsModel.
 * Binding a gadget registers a change handler and a refresher. The handler writes the gadget's
 * value into a model field, reached through a function that returns a reference, and may emit an
 * event for the routes. The refresher writes the field back into the gadget. refresh() runs every
 * refresher with refreshing_ set, so the gadget signals that refreshing raises are neither written
 * back nor emitted again. refresh() runs on the model's changed signal and after each check box or
 * radio toggle, which lets enabled states follow at once. Gadgets are also kept by name in
 * gadgets_ for lookup.
 */
#include "settings/view/settings_window.h"

#include "base/text.h"
#include "serial/network_address.h"
#include "serial/network_ports.h"
#include "settings/settings_items.h"
#include "ui/images.h"
#include "ui/widgets.h"

namespace pk {

namespace {

// A caption label left of a gadget.
GtkWidget* caption(GtkWidget* fixed, std::string_view text, int x, int y) {
    // The label sits 4 pixels below y, where the gadget beside it starts, so the text lines up
    // with 24 to 26 pixel high fields.
    GtkWidget* l = ui::label(text);
    ui::place(fixed, l, x, y + 4);
    return l;
}

// A frame with a GtkFixed inside, placed on a page.
GtkWidget* framed(GtkWidget* page, std::string_view text, int x, int y, int w, int h) {
    // Returns the GtkFixed inside the frame, not the frame, so callers place children relative to
    // the frame's interior and cannot reach the frame itself.
    GtkWidget* f = ui::frame(text);
    ui::place(page, f, x, y, w, h);
    GtkWidget* inner = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(f), inner);
    return inner;
}

void setNarrowFont(GtkWidget* w) {
    // Created once on the first call and shared by every later call for the rest of the program.
    static PangoFontDescription* font = pango_font_description_from_string("Sans 8");
    gtk_widget_modify_font(w, font);
    // For bin widgets such as check boxes the font is also set on the child label, because a
    // modify-font call applies to the one widget it is given.
    if (GTK_IS_BIN(w) && gtk_bin_get_child(GTK_BIN(w))) gtk_widget_modify_font(gtk_bin_get_child(GTK_BIN(w)), font);
}

} // namespace

SettingsWindow::SettingsWindow(App& app, GtkWindow* mainWindow)
    : WindowView(app.loop, WindowId::SettingsWindow, 560, 470, false), app_(app) {
    // With no main window the settings window stays a free top-level.
    if (mainWindow) gtk_window_set_transient_for(GTK_WINDOW(window_), mainWindow);
    gtk_window_move(GTK_WINDOW(window_), 200, 400);
    // Three pages of gadgets in 560 x 470 pixels: a compact font throughout.
    gtk_rc_parse_string("style \"pk-settings\" { font_name = \"Sans 8\" }\n"
                        "widget \"pk-settings*\" style \"pk-settings\"\n");
    gtk_widget_set_name(window_, "pk-settings");

    // Pages are appended in the order 0 device, 1 protocol, 2 application, matching
    // SettingsModel::currentPage.
    notebook_ = gtk_notebook_new();
    gtk_container_add(GTK_CONTAINER(window_), notebook_);
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook_), buildDevicePage(), ui::label("Port/COM/Handling"));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook_), buildProtocolPage(), ui::label("Protokoll"));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook_), buildApplicationPage(), ui::label("Applikation"));
    // The page number is always written to the model. The event is emitted only for switches that
    // do not come from refresh(), which sets the page itself while refreshing_ is true.
    ui::connect<void, GtkNotebook*, gpointer, guint>(notebook_, "switch-page", [this](GtkNotebook*, gpointer, guint page) {
        app_.settings.currentPage = int(page);
        if (!refreshing_) emit(EventKind::Gadget, SettingsPageChanged, Subtype::Change, int(page));
    });

    addShortcut(SettingsKeyCtrlO, GDK_o, GDK_CONTROL_MASK);
    addShortcut(SettingsKeyCtrlS, GDK_s, GDK_CONTROL_MASK);
    addShortcut(SettingsKeyReturn, GDK_Return);
    // Keypad Enter gets its own shortcut id; the route below re-dispatches it at once as
    // SettingsKeyReturn, so both Enter keys act alike on every page.
    addShortcut(SettingsKeyReturn + 100, GDK_KP_Enter);
    app.loop.routes(WindowId::SettingsWindow).on(EventKind::Menu, SettingsKeyReturn + 100, [this](const Event&) {
        app_.loop.dispatch(Event{WindowId::SettingsWindow, EventKind::Menu, SettingsKeyReturn});
    });

    gtk_widget_show_all(notebook_);
    // show_all also shows the "Debugausgabe" radio button, so it is hidden afterwards; it stays
    // the first member of the radio group.
    if (GtkWidget* debug = gadget("Debugausgabe")) gtk_widget_hide(debug);
    // Every notify() on the model redraws the whole window from the model.
    changed_ = app.settings.changed.connect([this] { refresh(); });
    // A drop-down takes the focus through the button inside it.
    focus_ = app.settings.portChoiceFocusRequested.connect(
        [this] { gtk_widget_mnemonic_activate(portChoice_, FALSE); });
    // Until this first refresh, the gadgets hold the defaults given when they were created, not
    // the model's values.
    refresh();
}

void SettingsWindow::addGadget(const std::string& name, GtkWidget* widget) {
    // emplace keeps the first widget registered under a name, so gadgets whose captions repeat are
    // given distinct names by their callers.
    gadgets_.emplace(name, widget);
    gtk_widget_set_name(widget, toUtf8(name).c_str());
}

// Unknown names give nullptr; the constructor relies on that when it looks up "Debugausgabe".
GtkWidget* SettingsWindow::gadget(const std::string& name) const {
    auto it = gadgets_.find(name);
    return it == gadgets_.end() ? nullptr : it->second;
}

// The value function is called anew each time, so the handler and the refresher always reach the
// field itself. An item of 0 means changes are only written to the model and no event is emitted.
void SettingsWindow::bindText(const std::string& name, GtkWidget* field, std::function<std::string&()> value, int item) {
    addGadget(name, field);
    ui::onChanged(field, [this, field, value, item] {
        if (refreshing_) return;
        // The text is stored as typed, without parsing; readers of the field parse it, as the port
        // routes do with "Port-Nr.:".
        value() = ui::text(field);
        if (item) emit(EventKind::Gadget, item, Subtype::Change);
    });
    refreshers_.push_back([field, value] { ui::setText(field, value()); });
}

void SettingsWindow::bindCheck(const std::string& name, GtkWidget* box, std::function<bool&()> value, int item) {
    addGadget(name, box);
    // After the field is written and the event emitted, a full refresh follows so that fields
    // enabled by this box change state with it.
    ui::onToggled(box, [this, box, value, item] {
        if (refreshing_) return;
        value() = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box));
        if (item) emit(EventKind::Gadget, item, Subtype::Click);
        refresh();
    });
    refreshers_.push_back([box, value] { ui::setActiveQuietly(box, value()); });
}

void SettingsWindow::bindChoice(const std::string& name, GtkWidget* combo, std::function<int&()> value, int item) {
    addGadget(name, combo);
    // An active index of -1 means no entry is chosen, the same convention the model fields use.
    ui::onChanged(combo, [this, combo, value, item] {
        if (refreshing_) return;
        value() = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
        if (item) emit(EventKind::Gadget, item, Subtype::Change);
    });
    refreshers_.push_back([combo, value] {
        // The combo is set only when it differs from the model, so a refresh leaves an unchanged
        // choice alone.
        if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != value()) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), value());
    });
}

// Sensitivity is recomputed only when refresh() runs; a model change without notify() leaves the
// old state on screen.
void SettingsWindow::bindEnabled(GtkWidget* widget, std::function<bool()> enabled) {
    refreshers_.push_back([widget, enabled] { gtk_widget_set_sensitive(widget, enabled()); });
}

// ---- page "Port/COM/Handling" ----------------------------------------------

GtkWidget* SettingsWindow::buildDevicePage() {
    SettingsModel& m = app_.settings;
    DevicePage& d = m.device;
    GtkWidget* page = gtk_fixed_new();

    GtkWidget* load = ui::imageButton("open", "[Strg][O] Lädt Geräte-Einstellungen für den gewählten COM-Port"_l9);
    GtkWidget* save = ui::imageButton("save", "[Strg][S] Speichert aktuelle Geräte-Com-Einstellungen als..."_l9);
    ui::place(page, load, 5, 3, 26, 26);
    ui::place(page, save, 33, 3, 26, 26);
    addGadget("load-device", load);
    addGadget("save-device", save);
    // The icons only emit events; loading and saving happen in the settings routes.
    emitOnClick(load, SettingsLoadDevice);
    emitOnClick(save, SettingsSaveDevice);
    GtkWidget* applyPort = ui::button(
        "Porteinstell. übernehmen"_l9,
        "Akt. Einstellungen werden für den gewählten Port übernommen, initialisiert und dieser als aktueller "
        "ComPort geöffnet"_l9);
    ui::place(page, applyPort, 370, 3, 178, 26);
    addGadget("Porteinstell. übernehmen"_l9, applyPort);
    emitOnClick(applyPort, SettingsApplyPort);

    // Port choice
    GtkWidget* port = framed(page, " Port-Auswahl... ", 5, 32, 545, 96);
    caption(port, "COM-Port:", 8, 2);
    // The port drop-down is not bound like the others: its entries change with the model's
    // portNames, so refreshPortChoice() fills and selects it.
    portChoice_ = gtk_combo_box_new_text();
    ui::setTooltip(portChoice_, "1. Auswahl des genutzten Com-Port!!!\n2. Nachfolgende Einstellungen vornehmen oder "
                                "laden \nmit obigem Open-Piktogramm.");
    ui::place(port, portChoice_, 75, 0, 105, 26);
    addGadget("COM-Port:", portChoice_);
    ui::onChanged(portChoice_, [this] {
        if (refreshing_) return;
        // The chosen index goes into the model first, then travels with the event as its value.
        app_.settings.device.portChoice = gtk_combo_box_get_active(GTK_COMBO_BOX(portChoice_));
        emit(EventKind::Gadget, SettingsPortChoice, Subtype::Change, app_.settings.device.portChoice);
    });
    caption(port, "Port-Nr.:", 190, 2);
    GtkWidget* portNumber = ui::entry("", false);
    ui::setTooltip(portNumber, "ID des aktuellen Com-Ports");
    ui::place(port, portNumber, 245, 0, 40, 24);
    bindText("Port-Nr.:", portNumber, [&d]() -> std::string& { return d.portNumber; });
    caption(port, "Port-Tag:", 295, 2);
    GtkWidget* portTag = ui::entry("", false);
    ui::setTooltip(portTag, "Tag-Name des aktuellen Com-Ports");
    ui::place(port, portTag, 355, 0, 120, 24);
    bindText("Port-Tag:", portTag, [&d]() -> std::string& { return d.portTag; });
    GtkWidget* authorise = ui::imageButton("authorise", "Öffnet Dialog zur Autorisation der Com-Ports."_l9);
    GtkWidget* refreshPorts =
        ui::imageButton("refresh", "Ein Klick aktualisiert die gelisteten COM-Port-Nrn. auf die freigeschalteten Ports.");
    ui::place(port, authorise, 481, 0, 26, 26);
    ui::place(port, refreshPorts, 509, 0, 26, 26);
    addGadget("authorise", authorise);
    addGadget("refresh", refreshPorts);
    emitOnClick(authorise, SettingsAuthorise);
    // The authorisation icon and "Netzwerk-Port..." both follow authoriseEnabled, which the model
    // turns off while a program runs.
    bindEnabled(authorise, [&m] { return m.authoriseEnabled; });
    emitOnClick(refreshPorts, SettingsRefresh);
    // Sixteen labels, one per entry of DevicePage::portLabels. Event boxes let a plain label
    // receive clicks and show a background colour. Label i sits at x = 75 + 16 * i, so label 15 is
    // at 315.
    for (int i = 0; i < 16; ++i) {
        GtkWidget* box = gtk_event_box_new();
        GtkWidget* l = gtk_label_new(std::to_string(i).c_str());
        gtk_widget_modify_font(l, ui::portIndexFont());
        gtk_container_add(GTK_CONTAINER(box), l);
        ui::place(port, box, 75 + 16 * i, 32, 15, 16);
        addGadget("port-label-" + std::to_string(i), box);
        portLabels_[i] = box;
        ui::connect<gboolean, GtkWidget*, GdkEventButton*>(
            box, "button-press-event", [this, i](GtkWidget* w, GdkEventButton* e) -> gboolean {
                // Only a single press of the first button on an enabled label is turned into an
                // event; double-press events are ignored. TRUE is returned in every case, so the
                // press goes no further.
                if (e->type == GDK_BUTTON_PRESS && e->button == 1 && ui::isEnabled(w))
                    emit(EventKind::Gadget, SettingsPortLabel + i, Subtype::Click);
                return TRUE;
            });
    }
    caption(port, "Port-Index:", 8, 29);
    GtkWidget* addNetwork = ui::button(
        "Netzwerk-Port...",
        "Fügt einen Port eines Netzwerk-Seriell-Servers hinzu:\nrfc2217://RECHNER:PORT (Einstellungen über das Netz)\n"
        "oder tcp://RECHNER:PORT (am Server fest eingestellt)."_l9);
    ui::place(port, addNetwork, 405, 27, 130, 24);
    addGadget("Netzwerk-Port...", addNetwork);
    bindEnabled(addNetwork, [&m] { return m.authoriseEnabled; });
    // The network port dialog runs straight from the click, without an event.
    ui::onClicked(addNetwork, [this] { askNetworkPort(); });
    // The adapter behind the chosen port (its stable name), the binding to
    // it and what a run does when the device is lost.
    caption(port, "Adapter:", 8, 52);
    GtkWidget* adapter = ui::entry("", false);
    ui::setTooltip(adapter, "Der Adapter des gewählten Ports (sein fester Name unter /dev/serial/by-id)"_l9);
    ui::place(port, adapter, 75, 52, 190, 24);
    bindText("Adapter:", adapter, [&d]() -> std::string& { return d.portAdapter; });
    GtkWidget* bind = ui::checkBox(
        "binden", false,
        "Der Port öffnet immer diesen Adapter, auch wenn er nach dem Einstecken\n"
        "oder einem Neustart eine andere ttyUSB-Nummer bekommt."_l9);
    ui::place(port, bind, 271, 53);
    bindCheck("binden", bind, [&d]() -> bool& { return d.portBound; }, SettingsBindPort);
    // "binden" needs a chosen port with a stable name and must not be locked for a run.
    bindEnabled(bind, [&m] { return m.device.portBindEnabled && m.authoriseEnabled; });
    GtkWidget* wait = ui::checkBox(
        "Bei Verbindungsverlust warten", false,
        "Verschwindet das Gerät während eines Programmlaufs, wartet der Lauf, bis es\n"
        "wieder da ist, und wiederholt dann die unterbrochene Zeile."_l9);
    ui::place(port, wait, 336, 53);
    bindCheck("Bei Verbindungsverlust warten", wait, [&d]() -> bool& { return d.waitOnLoss; }, SettingsWaitOnLoss);
    bindEnabled(wait, [&m] { return m.device.waitOnLossEnabled; });

    // Device settings
    GtkWidget* dev = framed(page, " Geräte-COM-Einstellungen... "_l9, 5, 130, 545, 102);
    caption(dev, "Datei:", 8, 0);
    GtkWidget* file = ui::entry("", false);
    ui::setTooltip(file, "Der Name der verwendeten Settings-Datei.");
    ui::place(dev, file, 75, 0, 175, 24);
    bindText("Datei:", file, [&d]() -> std::string& { return d.settingsFile; });
    caption(dev, "Gerätetyp:"_l9, 262, 0);
    GtkWidget* type = ui::entry("");
    ui::setTooltip(type, "Beschreibung des aktuellen Gerätes"_l9);
    ui::place(dev, type, 335, 0, 200, 24);
    bindText("Gerätetyp:"_l9, type, [&d]() -> std::string& { return d.deviceType; });

    // The lambda captures by reference and is used only while the page is built. Each drop-down
    // starts with nothing chosen (-1) and has no event item, so a change is only written to the
    // model.
    auto choice = [&](std::string_view text, int x, int y, int labelWidth, int width,
                      const std::vector<std::string>& entries, std::string_view tooltip, int& field) {
        caption(dev, text, x, y);
        GtkWidget* c = ui::comboBox(entries, -1, tooltip);
        ui::place(dev, c, x + labelWidth, y, width, 26);
        // The caption text doubles as the gadget name.
        bindChoice(std::string(text), c, [&field]() -> int& { return field; });
    };
    choice("BAUD-Rate:", 8, 27, 67, 85, SettingsModel::baudRateEntries(), "Auswahl der Baudrate", d.baudChoice);
    choice("Data-Bits:", 168, 27, 62, 50, SettingsModel::dataBitsEntries(), "Auswahl der Anzahl an Data-Bits",
           d.dataBitsChoice);
    choice("Stop-Bits:", 290, 27, 62, 58, SettingsModel::stopBitsEntries(), "Auswahl der Anzahl an Stop-Bits",
           d.stopBitsChoice);
    choice("Parity:", 420, 27, 45, 70, SettingsModel::parityEntries(), "Auswahl der Parity", d.parityChoice);
    choice("Handshake:", 8, 55, 67, 95, SettingsModel::handshakeEntries(), "Auswahl des Handshake", d.handshakeChoice);
    const std::string bufferTip = "Buffergröße in Byte für den Dateneingang. Absturzgefahr bei zu niedrigen Settings!"_l9;
    caption(dev, "In-Buffer:", 178, 55);
    GtkWidget* inBuffer = ui::numberEntry("");
    ui::setTooltip(inBuffer, bufferTip);
    ui::place(dev, inBuffer, 240, 56, 60, 24);
    bindText("In-Buffer:", inBuffer, [&d]() -> std::string& { return d.inBuffer; });
    caption(dev, "Out-Buffer:", 312, 55);
    GtkWidget* outBuffer = ui::numberEntry("");
    ui::setTooltip(outBuffer, bufferTip);
    ui::place(dev, outBuffer, 382, 56, 60, 24);
    bindText("Out-Buffer:", outBuffer, [&d]() -> std::string& { return d.outBuffer; });

    // Handling of the device's strings
    GtkWidget* h = framed(page, " Geräte-Schnittstellen-Handhabung... "_l9, 5, 234, 545, 158);
    auto bold = [](std::string_view text) {
        GtkWidget* l = ui::label(text);
        gtk_widget_modify_font(l, ui::captionFont());
        return l;
    };
    ui::place(h, bold("Input:"), 8, 0);
    ui::place(h, bold("Output:"), 190, 0);
    ui::place(h, bold("Pause: [ms]"), 382, 0);
    // An empty name registers the gadget under its caption. The captions "Fehlerabfrage:" and
    // "Zeilenende:" appear twice, so those fields are given their own names; otherwise emplace
    // would drop the second entry.
    auto textField = [&](GtkWidget* parent, std::string_view text, int x, int y, int labelWidth, int width,
                         std::string_view tooltip, std::string& field, bool numbers, const std::string& name) {
        GtkWidget* l = caption(parent, text, x, y);
        setNarrowFont(l);
        GtkWidget* e = numbers ? ui::numberEntry("") : ui::entry("");
        ui::setTooltip(e, tooltip);
        ui::place(parent, e, x + labelWidth, y + 1, width, 24);
        bindText(name.empty() ? std::string(text) : name, e, [&field]() -> std::string& { return field; });
        return e;
    };
    // Editable drop-downs are bound as text, so the model holds the typed or chosen text, not an
    // index. The drop-down sits 82 pixels right of its caption.
    auto terminator = [&](std::string_view text, int x, int y, const std::vector<std::string>& entries,
                          std::string_view tooltip, std::string& field, const std::string& name) {
        GtkWidget* l = caption(h, text, x, y);
        setNarrowFont(l);
        GtkWidget* c = ui::editableComboBox(entries, "", tooltip);
        ui::place(h, c, x + 82, y, 90, 26);
        bindText(name, c, [&field]() -> std::string& { return field; });
        return c;
    };
    textField(h, "max. Zeichen:", 8, 20, 82, 90,
              "Max. Länge der Zeichenketten im Dateneingang. Darüber bricht Routine ab."_l9, d.inMaxChars, true, "");
    terminator("Zeilenende:", 8, 47, SettingsModel::terminatorEntries(),
               "Terminierung der ankommenden Zeichenketten. 'Werte' der Zeichen, ';'-getrennt.", d.inTerminator,
               "Zeilenende: (Input)");
    textField(h, "Wiederholg.:", 8, 75, 82, 90,
              "Anzahl Wiederholungen nach leeren Zeichenketten. Nach 'Pause kurz'-Wartezeit.", d.inRetry, true, "");
    GtkWidget* subStrings = ui::checkBox("String-Unterteilung:", false,
                                        "Bei unterteilten Sammel-Strings aktivieren, z.B. cvs-Format, etc...");
    setNarrowFont(subStrings);
    ui::place(h, subStrings, 6, 102);
    // The routed event only notifies; the refresh inside bindCheck already updates the
    // sub-terminator's enabled state.
    bindCheck("String-Unterteilung:", subStrings, [&d]() -> bool& { return d.subStrings; }, SettingsSubStrings);
    GtkWidget* subTerm = terminator("Sub-Terminat.:", 8, 126, SettingsModel::subTerminatorEntries(),
                                    "Terminierung ankommender Unterzeichenketten. 'Wert' des Zeichens ('44'= Komma, "
                                    "'59'='Strichp.)",
                                    d.subTerminator, "Sub-Terminat.:");
    bindEnabled(subTerm, [&m] { return m.subTerminatorEnabled(); });

    terminator("Zeilenende:", 190, 20, SettingsModel::terminatorEntries(),
               "Terminierung der ausgehenden Zeichenketten. 'Werte' der Zeichen, ';'-getrennt.", d.outTerminator,
               "Zeilenende: (Output)");
    GtkWidget* errQuery = ui::checkBox("Fehlerabfrage:", false, "Aktivierung von Fehlerabfragen (Geräteabhängig!)"_l9);
    setNarrowFont(errQuery);
    ui::place(h, errQuery, 188, 48);
    bindCheck("Fehlerabfrage:", errQuery, [&d]() -> bool& { return d.errQuery; }, SettingsErrQuery);
    GtkWidget* esr = textField(h, "SESR-Abfrage:", 190, 75, 90, 88, "z.B. Event Status Register Abfrage, *ESR?",
                               d.esrQuery, false, "");
    GtkWidget* queue = textField(h, "Queue-Abfrage:", 190, 101, 90, 88, "Error-Queue-Abfrage, z.B. 'SYST:ERR?'",
                                 d.errQueueQuery, false, "");
    GtkWidget* clear = textField(h, "Queue löschen:"_l9, 190, 127, 90, 88, "Error-Queue löschen, z.B. 'SYST:CLE / *CLS'"_l9,
                                 d.errQueueClear, false, "");
    // The three query fields share the check box's rule; each gets its own refresher.
    for (GtkWidget* w : {esr, queue, clear}) bindEnabled(w, [&m] { return m.errorQueryFieldsEnabled(); });

    textField(h, "vor Wiederholg.:", 382, 20, 95, 55,
              "Anpassung für Rechner und Geräte z.B. für Abfragewiederholungen"_l9, d.delayShort, true, "");
    textField(h, "vor Antwort:", 382, 47, 95, 55, "Anpassung für Wartezeit nach Abfrage - Geräteabhängig!"_l9,
              d.delayLong, true, "");
    // Named "Fehlerabfrage: (Pause)" so it does not collide with the check box of the same
    // caption.
    GtkWidget* errPause = textField(h, "Fehlerabfrage:", 382, 75, 95, 55,
                                    "Anpassung für Wartezeit nach Fehlerabfragen - Geräteabhängig!"_l9, d.delayErr, true,
                                    "Fehlerabfrage: (Pause)");
    bindEnabled(errPause, [&m] { return m.errorQueryFieldsEnabled(); });

    GtkWidget* out = framed(page, " Protokollausgaben... ", 5, 402, 545, 36);
    caption(out, "Typ:", 8, 0);
    GtkWidget* typeText = ui::label("");
    ui::place(out, typeText, 45, 4, 300, 18);
    addGadget("Typ:", typeText);
    // The protocol type is shown read-only: there is a refresher and no handler, so nothing writes
    // back.
    refreshers_.push_back([this, typeText] { ui::setLabelText(typeText, app_.settings.device.protocolType); });
    return page;
}

// ---- page "Protokoll" -------------------------------------------------------

GtkWidget* SettingsWindow::buildProtocolPage() {
    SettingsModel& m = app_.settings;
    ProtocolPage& p = m.protocol;
    GtkWidget* page = gtk_fixed_new();

    GtkWidget* autosave = ui::checkBox("Autosichern alle ", false,
                                      "Sichert periodisch den Protokollinhalt. Muss bei Programmstart aktiviert sein!");
    ui::place(page, autosave, 8, 8);
    // Turning autosave on or off also decides whether "in 'Temp'-Verzeichnis" is enabled; that box
    // also needs a known temp directory.
    bindCheck("Autosichern alle ", autosave, [&p]() -> bool& { return p.autosaveOn; }, SettingsAutosave);
    GtkWidget* interval = ui::numberEntry("");
    ui::place(page, interval, 135, 7, 40, 24);
    bindText("interval", interval, [&p]() -> std::string& { return p.autosaveInterval; });
    ui::place(page, ui::label("Min."), 180, 11);
    GtkWidget* toTemp = ui::checkBox("in 'Temp'-Verzeichnis", false);
    ui::place(page, toTemp, 220, 8);
    bindCheck("in 'Temp'-Verzeichnis", toTemp, [&p]() -> bool& { return p.autosaveToTemp; });
    bindEnabled(toTemp, [&m] { return m.autosaveToTempEnabled(); });
    // An empty tooltip text leaves whatever tooltip the box already has.
    refreshers_.push_back([&m, toTemp] {
        if (!m.tempTooltip.empty()) ui::setTooltip(toTemp, m.tempTooltip);
    });
    GtkWidget* apply = ui::button("Protokolleinstell. übernehmen"_l9);
    ui::place(page, apply, 370, 5, 178, 26);
    addGadget("Protokolleinstell. übernehmen"_l9, apply);
    emitOnClick(apply, SettingsApplyProtocol);

    GtkWidget* as = framed(page, " Protokollausgabe als...", 5, 38, 265, 142);
    GtkWidget* on = ui::checkBox("Protokollausgabe An", true, "schaltet die Protokollausgabe generell Ein und Aus.");
    ui::place(as, on, 6, 2);
    bindCheck("Protokollausgabe An", on, [&p]() -> bool& { return p.protocolOn; }, SettingsProtocolOn);
    // "Debugausgabe" heads the radio group and is not tied to a protocol choice; the constructor
    // hides it.
    GtkWidget* debug = gtk_radio_button_new_with_label(nullptr, "Debugausgabe");
    GtkWidget* excel = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(debug), "Tabellenkalkulation");
    ui::setTooltip(excel, "Messwerte zusätzlich in eine Tabellen-Datei (*.xlsx) schreiben, siehe 'Excelausgabe'"_l9);
    GtkWidget* list = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(debug), "Protokoll-Liste");
    GtkWidget* table = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(debug), "Protokolltabelle");
    ui::setTooltip(list, "automatisches Protokoll in Listenform mit umfangreichen Ausgaben");
    ui::setTooltip(table, "formatierte Tabellenausgabe, benötigt CellPos-Befehle - für Messungen"_l9);
    ui::place(as, debug, 24, 28);
    ui::place(as, excel, 24, 50);
    ui::place(as, list, 24, 72);
    ui::place(as, table, 24, 94);
    addGadget("Debugausgabe", debug);
    addGadget("Tabellenkalkulation", excel);
    addGadget("Protokoll-Liste", list);
    addGadget("Protokolltabelle", table);
    struct Option {
        GtkWidget* radio;
        ProtocolChoice choice;
        int item;
    };
    for (Option o : {Option{excel, ProtocolChoice::Excel, SettingsProtocolSheet}, Option{list, ProtocolChoice::List, SettingsProtocolList},
                     Option{table, ProtocolChoice::Table, SettingsProtocolTable}}) {
        // Switching radio buttons raises toggled on both the old and the new button; only the
        // newly active one writes the choice. The refresh that follows enables or disables the
        // Excel frame.
        ui::onToggled(o.radio, [this, o] {
            if (refreshing_ || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(o.radio))) return;
            app_.settings.protocol.choice = o.choice;
            if (o.item) emit(EventKind::Gadget, o.item, Subtype::Click);
            refresh();
        });
        refreshers_.push_back([this, o] {
            // Exactly the button matching the model's choice is set active; the others are
            // cleared.
            ui::setActiveQuietly(o.radio, app_.settings.protocol.choice == o.choice);
        });
    }
    bindEnabled(excel, [&p] { return p.optionsEnabled; });
    bindEnabled(list, [&p] { return p.optionsEnabled; });
    bindEnabled(table, [&p] { return p.optionsEnabled; });

    GtkWidget* lst = framed(page, " Protokollliste...", 275, 38, 275, 70);
    GtkWidget* ctrl = ui::checkBox("int. Steuerbefehle ausgeben?", true,
                                  "Im Listenprotokoll werden CellPos, Write-Kommandos unterdrückt."_l9);
    GtkWidget* portCmds = ui::checkBox("Port-Steuerbefehle ausgeben?", true,
                                      "Im Listenprotokoll werden Port-Steuerbefehle unterdrückt."_l9);
    ui::place(lst, ctrl, 6, 2);
    ui::place(lst, portCmds, 6, 26);
    bindCheck("int. Steuerbefehle ausgeben?", ctrl, [&p]() -> bool& { return p.listControlCommands; });
    bindCheck("Port-Steuerbefehle ausgeben?", portCmds, [&p]() -> bool& { return p.listPortCommands; });

    GtkWidget* tbl = framed(page, " Protokolltabelle...", 275, 112, 275, 200);
    caption(tbl, "Format:", 6, 2);
    // The table format stays fixed on entry 1 and is disabled; it is not bound, so nothing here
    // writes protocol.tableFormat.
    GtkWidget* format = ui::comboBox(SettingsModel::tableFormatEntries(), 1);
    ui::place(tbl, format, 75, 2, 185, 26);
    gtk_widget_set_sensitive(format, FALSE);
    addGadget("Format:", format);
    caption(tbl, "Inhalt:", 6, 32);
    GtkWidget* content = ui::comboBox(SettingsModel::tableContentEntries(), 0,
                                     "Wählt zwischen der Ausgabe von linksbündigen Werten, extrahierten Werte oder "
                                     "vollständigen Texten"_l9);
    ui::place(tbl, content, 75, 32, 185, 26);
    bindChoice("Inhalt:", content, [&p]() -> int& { return p.tableContent; });
    GtkWidget* sub = ui::label("Tabelle ...");
    gtk_widget_modify_font(sub, ui::captionFont());
    ui::place(tbl, sub, 6, 64);
    struct Number {
        const char* text;
        std::string* field;
        std::string_view tooltip;
    };
    // The four number fields are stacked 27 pixels apart from y = 84: at 84, 111, 138 and 165.
    Number numbers[] = {
        {"max. Spalten:", &p.maxColumns, "Die max. Anzahl an Spalten die angelegt werden darf. Bis 255 erlaubt!"},
        {"max. Zeilen:", &p.maxRows, "Die max. Anzahl an Zeilen in der Tabelle. Bis 65535 erlaubt."},
        {"Spalten:", &p.columns, "Die Anzahl an Spalten beim Anlegen der Tabelle."},
        {"Spaltenbreite:", &p.columnWidth, "Die anfängliche Spaltenbreite der Tabelle."_l9v},
    };
    int y = 84;
    for (const Number& n : numbers) {
        caption(tbl, n.text, 18, y);
        GtkWidget* e = ui::numberEntry("");
        ui::setTooltip(e, n.tooltip);
        ui::place(tbl, e, 120, y + 1, 60, 24);
        // The field pointer is copied out of the loop element so the lambda does not depend on the
        // loop variable.
        std::string* field = n.field;
        bindText(n.text, e, [field]() -> std::string& { return *field; });
        y += 27;
    }

    // The spreadsheet output ("Tabellenkalkulation"): enabled while it is chosen.
    GtkWidget* excelFrame = ui::frame(" Excelausgabe...");
    ui::place(page, excelFrame, 5, 184, 265, 238);
    GtkWidget* xl = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(excelFrame), xl);
    caption(xl, "Format:", 6, 2);
    GtkWidget* sheetFormat = ui::comboBox(SettingsModel::tableFormatEntries(), 0);
    ui::place(xl, sheetFormat, 62, 2, 190, 26);
    // The "Excel " prefix keeps these names apart from the protocol table's "Format:" and
    // "Inhalt:".
    bindChoice("Excel Format:", sheetFormat, [&p]() -> int& { return p.sheetFormat; });
    caption(xl, "Inhalt:", 6, 32);
    GtkWidget* sheetContent = ui::comboBox(SettingsModel::sheetContentEntries(), 2,
                                          "Als Wert: Zahl wie im Tabellenprotokoll gelesen (Werte-Inhalt)");
    ui::place(xl, sheetContent, 62, 32, 190, 26);
    bindChoice("Excel Inhalt:", sheetContent, [&p]() -> int& { return p.sheetContent; });
    caption(xl, "Startzelle:", 6, 64);
    GtkWidget* atCursor = ui::checkBox("akt. Cursorposition", false,
                                      "Setzt die Ausgabe unter der letzten Zeile der Tabellen-Datei fort");
    ui::place(xl, atCursor, 80, 62);
    // No event item: the refresh inside bindCheck is enough to switch the row and column fields,
    // which are usable only while the box is off.
    bindCheck("akt. Cursorposition", atCursor, [&p]() -> bool& { return p.sheetAtCursor; });
    caption(xl, "Zeile:", 6, 92);
    GtkWidget* sheetRow = ui::numberEntry("");
    ui::place(xl, sheetRow, 60, 90, 60, 24);
    bindText("Excel Zeile:", sheetRow, [&p]() -> std::string& { return p.sheetRow; });
    caption(xl, "Spalte:", 130, 92);
    GtkWidget* sheetColumn = ui::numberEntry("");
    ui::place(xl, sheetColumn, 185, 90, 60, 24);
    bindText("Excel Spalte:", sheetColumn, [&p]() -> std::string& { return p.sheetColumn; });
    bindEnabled(sheetRow, [&m] { return m.sheetStartFieldsEnabled(); });
    bindEnabled(sheetColumn, [&m] { return m.sheetStartFieldsEnabled(); });
    GtkWidget* newWorkbook = ui::checkBox("Neue Tabelle, oder", true,
                                         "Jeder Programmlauf schreibt eine neue Tabellen-Datei ins Log-Verzeichnis");
    ui::place(xl, newWorkbook, 6, 124);
    // The workbook file field and its button are usable only while "Neue Tabelle, oder" is off.
    bindCheck("Neue Tabelle, oder", newWorkbook, [&p]() -> bool& { return p.sheetNewWorkbook; });
    GtkWidget* chooseFile = ui::imageButton("open", "Tabellen-Datei wählen"_l9);
    ui::place(xl, chooseFile, 6, 152, 26, 26);
    addGadget("Excel Datei-Knopf", chooseFile);
    emitOnClick(chooseFile, SettingsChooseSheetFile);
    GtkWidget* sheetFile = ui::entry("");
    ui::place(xl, sheetFile, 36, 153, 214, 24);
    bindText("Excel Datei:", sheetFile, [&p]() -> std::string& { return p.sheetFile; });
    bindEnabled(chooseFile, [&m] { return m.sheetFileEnabled(); });
    bindEnabled(sheetFile, [&m] { return m.sheetFileEnabled(); });
    addGadget(" Excelausgabe...", excelFrame);
    // Making the frame insensitive disables every gadget inside it too, so the whole Excel output
    // is usable only while "Tabellenkalkulation" is chosen.
    bindEnabled(excelFrame, [&p] { return p.choice == ProtocolChoice::Excel; });
    return page;
}

// ---- page "Applikation" -----------------------------------------------------

GtkWidget* SettingsWindow::buildApplicationPage() {
    SettingsModel& m = app_.settings;
    ApplicationPage& a = m.application;
    GtkWidget* page = gtk_fixed_new();

    GtkWidget* loadIni = ui::imageButton("open", "[Strg][O] Lädt *.ini-Datei"_l9);
    GtkWidget* saveIni = ui::imageButton("save", "[Strg][S] Speichert *.ini-Datei");
    // The ini icons are always disabled and are neither registered nor connected.
    gtk_widget_set_sensitive(loadIni, FALSE);
    gtk_widget_set_sensitive(saveIni, FALSE);
    ui::place(page, loadIni, 5, 3, 26, 26);
    ui::place(page, saveIni, 33, 3, 26, 26);

    GtkWidget* s = framed(page, " Applikationseinstellungen...", 5, 32, 545, 168);
    GtkWidget* aboutAuto = ui::checkBox("Infofenster automatisch öffnen"_l9, true);
    ui::place(s, aboutAuto, 6, 2);
    addGadget("Infofenster automatisch öffnen"_l9, aboutAuto);
    ui::onToggled(aboutAuto, [this, aboutAuto] {
        if (refreshing_) return;
        // This box writes the application state instead of the settings model, storing 1 or 0; its
        // refresher reads the same value back.
        app_.state.aboutAuto = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(aboutAuto)) ? 1 : 0;
        emit(EventKind::Gadget, SettingsAboutAuto, Subtype::Click);
    });
    refreshers_.push_back([this, aboutAuto] { ui::setActiveQuietly(aboutAuto, app_.state.aboutAuto != 0); });
    GtkWidget* warn = ui::checkBox("Warnung bei ungesicherten Listenänderungen"_l9, true,
                                  "Beim Löschen, Laden und Programmende wird vor ungesicheeten Änderungen in Listen "
                                  "gewarnt"_l9);
    ui::place(s, warn, 6, 26);
    bindCheck("Warnung bei ungesicherten Listenänderungen"_l9, warn, [&a]() -> bool& { return a.unsavedWarning; });
    GtkWidget* autoWidth = ui::checkBox("Spaltenbreiten nach Öffnen autom. anpassen"_l9, true,
                                       "Entspricht dem Drücken des Spaltenbreiten-Piktogrammes im Protokollfenster"_l9);
    ui::place(s, autoWidth, 6, 50);
    bindCheck("Spaltenbreiten nach Öffnen autom. anpassen"_l9, autoWidth, [&a]() -> bool& { return a.autoColumnWidth; });
    caption(s, "Programm-Beeps:", 8, 76);
    GtkWidget* beeps = ui::comboBox(SettingsModel::beepEntries(), 3,
                                   "Schaltet vorrangig vor den Programmbefehlen den Beepton An/Aus");
    ui::place(s, beeps, 120, 76, 150, 26);
    bindChoice("Programm-Beeps:", beeps, [&a]() -> int& { return a.beeps; });
    GtkWidget* speaker = ui::imageButton("speaker", "");
    ui::place(s, speaker, 276, 76, 26, 26);
    addGadget("speaker", speaker);
    // The speaker icon plays a beep through the routes.
    emitOnClick(speaker, SettingsSpeaker);
    GtkWidget* restore = ui::checkBox("Letzte Fensterpositionen wiederherstellen", false);
    // Always disabled and unbound; it only keeps its place on the page.
    gtk_widget_set_sensitive(restore, FALSE);
    ui::place(s, restore, 6, 106);
    addGadget("Letzte Fensterpositionen wiederherstellen", restore);
    GtkWidget* dtr = ui::checkBox("DTR/RTS bei OpenCom 'low' setzen", true, "Setzt bei OpenCom [#] DTR/RTS auf '0'.");
    ui::place(s, dtr, 6, 130);
    bindCheck("DTR/RTS bei OpenCom 'low' setzen", dtr, [&a]() -> bool& { return a.dtrRtsLow; });

    GtkWidget* heading = ui::label("Programm-MessageBoxen: Immer Protokoll in ClipBoard retten?");
    gtk_widget_modify_font(heading, ui::captionFont());
    ui::place(page, heading, 10, 206);
    caption(page, "Tabellen-Protokoll:", 10, 228);
    GtkWidget* mbTable = ui::comboBox(SettingsModel::tableMessageBoxEntries(), 0,
                                     "Programmatische MessageBoxen blockieren die Bedienung. Hiermit kann das aktuelle "
                                     "Tabellen-Protokoll im gewählten Format vor jedem Öffnen in ClipBoard gesicht "
                                     "werden."_l9);
    ui::place(page, mbTable, 130, 228, 210, 26);
    bindChoice("Tabellen-Protokoll:", mbTable, [&a]() -> int& { return a.mbSaveTable; });
    caption(page, "Listen-Protokoll:", 10, 258);
    GtkWidget* mbList = ui::comboBox(SettingsModel::listMessageBoxEntries(), 0,
                                    "Programmatische MessageBoxen blockieren die Bedienung. Hiermit kann das aktuelle "
                                    "Listen-Protokoll im gewählten Format vor jedem Öffnen in ClipBoard gesicht "
                                    "werden."_l9);
    ui::place(page, mbList, 130, 258, 210, 26);
    bindChoice("Listen-Protokoll:", mbList, [&a]() -> int& { return a.mbSaveList; });

    GtkWidget* auto_ = framed(page, " Listen autom. laden", 5, 290, 545, 110);
    struct AutoLoad {
        const char* text;
        bool* on;
        std::string* file;
        int toggleItem;
        int chooseItem;
        bool available;
    };
    // The "Port 0-Setting" row has no event items and is marked unavailable, so its three gadgets
    // are disabled. They are still bound to the model fields.
    AutoLoad rows[] = {
        {"Port 0-Setting", &a.autoLoadPort0, &a.port0File, 0, 0, false},
        {"Kommandoliste", &a.autoLoadCommands, &a.commandFile, SettingsAutoLoadCommands, SettingsChooseCommandFile, true},
        {"Programm", &a.autoLoadProgram, &a.programFile, SettingsAutoLoadProgram, SettingsChooseProgramFile, true},
    };
    // The rows sit 28 pixels apart: at y = 2, 30 and 58.
    int y = 2;
    for (const AutoLoad& r : rows) {
        GtkWidget* box = ui::checkBox(r.text, *r.on);
        ui::place(auto_, box, 6, y);
        bool* on = r.on;
        std::string* file = r.file;
        bindCheck(r.text, box, [on]() -> bool& { return *on; }, r.toggleItem);
        GtkWidget* field = ui::entry("");
        ui::place(auto_, field, 130, y, 360, 24);
        // The file field is named after its row with " (Datei)" added, and the button with "
        // (...)", so the three names stay distinct.
        bindText(std::string(r.text) + " (Datei)", field, [file]() -> std::string& { return *file; });
        GtkWidget* choose = ui::button("...");
        ui::place(auto_, choose, 496, y, 36, 24);
        addGadget(std::string(r.text) + " (...)", choose);
        if (!r.available) {
            for (GtkWidget* w : {box, field, choose}) gtk_widget_set_sensitive(w, FALSE);
        } else {
            emitOnClick(choose, r.chooseItem);
            // For the available rows, the file field and "..." are usable only while the row's box
            // is checked.
            bindEnabled(field, [on] { return *on; });
            bindEnabled(choose, [on] { return *on; });
        }
        y += 28;
    }
    return page;
}

// ---- model -> gadgets --------------------------------------------------------

void SettingsWindow::askNetworkPort() {
    // A modal dialog on the settings window, asking for a network port name in a single entry.
    GtkWidget* dialog = gtk_dialog_new_with_buttons(
        "Parlotek - Netzwerk-Port", GTK_WINDOW(gtk_widget_get_toplevel(notebook_)),
        GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL,
        GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkWidget* box = gtk_vbox_new(FALSE, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 8);
    GtkWidget* text = gtk_label_new(toUtf8("Port eines Netzwerk-Seriell-Servers (z.B. ser2net):\n"
                                           "rfc2217://RECHNER:PORT oder tcp://RECHNER:PORT")
                                        .c_str());
    gtk_misc_set_alignment(GTK_MISC(text), 0, 0.5f);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), "rfc2217://");
    // Enter in the entry triggers the default response, OK.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_size_request(entry, 300, -1);
    gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), box, TRUE, TRUE, 0);
    gtk_widget_show_all(dialog);
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    bool ok = false;
    {
        // The scope lasts only for gtk_dialog_run, so the program's events are held while the
        // dialog is open and resume once it returns.
        EventLoop::ModalScope modal(app_.loop); // the program's events wait, as during a message box
        ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    }
    // The text is read before the dialog is destroyed, because the entry is destroyed with it.
    const std::string name = fromUtf8(gtk_entry_get_text(GTK_ENTRY(entry)));
    gtk_widget_destroy(dialog);
    // Cancel or closing adds nothing. On OK the text goes on as typed, even if it is still only
    // the prefix.
    if (ok) addNetworkPort(app_, name);
}

void SettingsWindow::refreshPortChoice() {
    const DevicePage& d = app_.settings.device;
    // The list is rebuilt only when the names have changed, so an unchanged list keeps its active
    // entry.
    if (d.portNames != shownPortNames_) {
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(portChoice_));
        gtk_list_store_clear(GTK_LIST_STORE(model));
        // A network port shows as HOST:PORT; its full name is the model's.
        for (const std::string& name : d.portNames)
            gtk_combo_box_append_text(GTK_COMBO_BOX(portChoice_), toUtf8(portDisplayName(name)).c_str());
        shownPortNames_ = d.portNames;
    }
    if (gtk_combo_box_get_active(GTK_COMBO_BOX(portChoice_)) != d.portChoice)
        gtk_combo_box_set_active(GTK_COMBO_BOX(portChoice_), d.portChoice < int(d.portNames.size()) ? d.portChoice : -1);
}

void SettingsWindow::refreshPortLabels() {
    for (int i = 0; i < 16; ++i) {
        const PortLabelState& s = app_.settings.device.portLabels[i];
        GtkWidget* box = portLabels_[i];
        // A disabled label also ignores clicks, because the press handler checks whether the label
        // is enabled.
        gtk_widget_set_sensitive(box, s.enabled);
        if (s.background == DefaultColour) {
            // DefaultColour passes nullptr, which restores the theme's background in place of an
            // earlier custom colour.
            gtk_widget_modify_bg(box, GTK_STATE_NORMAL, nullptr);
        } else {
            GdkColor c = ui::gdkColour(s.background);
            gtk_widget_modify_bg(box, GTK_STATE_NORMAL, &c);
        }
        // Underlining uses Pango markup; for example, label 3 gets "<u>3</u>".
        std::string markup = s.underlined ? "<u>" + std::to_string(i) + "</u>" : std::to_string(i);
        gtk_label_set_markup(GTK_LABEL(gtk_bin_get_child(GTK_BIN(box))), markup.c_str());
    }
}

void SettingsWindow::refresh() {
    // refreshing_ stays set throughout, so every change handler and the notebook's switch-page
    // handler skip writing and emitting. The port drop-down and labels go first, then all
    // refreshers in the order they were registered, then the page.
    refreshing_ = true;
    refreshPortChoice();
    refreshPortLabels();
    for (auto& r : refreshers_) r();
    if (gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook_)) != app_.settings.currentPage)
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook_), app_.settings.currentPage);
    refreshing_ = false;
}

} // namespace pk
