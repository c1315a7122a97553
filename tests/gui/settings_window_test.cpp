// The settings window with the real widgets.
#include "base/text.h"
#include "protocol/protocol.h"
#include "serial/device_settings_file.h"
#include "settings/settings_items.h"
#include "settings/view/settings_window.h"
#include "start/port_setup.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/pty.h"

#include <chrono>
#include <thread>

namespace pk::test {
namespace {

// Fixture for the settings window tests. settings() opens the window on demand, and the widgets
// are found by their Latin-9 names, so the tests use the names the user sees.
class SettingsGui : public GuiTest {
protected:
    SettingsWindow& settings() {
        // The window is toggled only while it is hidden, because toggling an open window would
        // close it.
        if (!windowShown(WindowId::SettingsWindow)) gui->ui.toggleWindow(WindowId::SettingsWindow);
        pumpUntil([&] { return windowShown(WindowId::SettingsWindow); });
        return *static_cast<SettingsWindow*>(gui->ui.view(WindowId::SettingsWindow));
    }
    void showPage(int page) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(settings().notebook()), page);
        pump();
    }
    // A gadget by its Latin-9 name; the test fails when there is none.
    GtkWidget* gadget(const std::string& name) {
        GtkWidget* w = settings().gadget(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Types into a field (or the field of an editable drop-down) as the user does.
    void type(const std::string& name, const std::string& latin9) {
        // For an editable drop-down, the text goes into its inner entry. The Latin-9 text is
        // converted to UTF-8 for GTK, and pump(10) lets the change handlers run.
        GtkWidget* w = gadget(name);
        if (GTK_IS_BIN(w) && GTK_IS_ENTRY(gtk_bin_get_child(GTK_BIN(w)))) w = gtk_bin_get_child(GTK_BIN(w));
        gtk_entry_set_text(GTK_ENTRY(w), toUtf8(latin9).c_str());
        pump(10);
    }
    std::string fieldText(const std::string& name) {
        GtkWidget* w = gadget(name);
        if (GTK_IS_BIN(w) && GTK_IS_ENTRY(gtk_bin_get_child(GTK_BIN(w)))) w = gtk_bin_get_child(GTK_BIN(w));
        // Converts back to Latin-9, so results compare against Latin-9 names and literals.
        return fromUtf8(gtk_entry_get_text(GTK_ENTRY(w)));
    }
    std::string chosenText(const std::string& name) {
        // The active text is a newly allocated copy and is freed here. With no active entry, the
        // result is an empty string.
        gchar* t = gtk_combo_box_get_active_text(GTK_COMBO_BOX(gadget(name)));
        std::string s = t ? t : "";
        g_free(t);
        return s;
    }
    void choose(const std::string& name, int entry) {
        // Selects an entry by its index, as a choice in the list would, then pumps so the page
        // reacts.
        gtk_combo_box_set_active(GTK_COMBO_BOX(gadget(name)), entry);
        pump(10);
    }
    bool sensitive(const std::string& name) { return gtk_widget_is_sensitive(gadget(name)); }
    bool ticked(const std::string& name) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gadget(name))); }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.text);
        return out;
    }
    // Puts devices into the port table, as discovery would have found them.
    void setPorts(const std::vector<std::string>& names) {
        // Resets the count first, so the table holds exactly these names, each at the slot
        // matching its index.
        app().state.portSlotCount = 0;
        for (const std::string& name : names) addPortSlot(app(), name, "serial");
        pump(10);
    }
};

TEST_F(SettingsGui, PagesAsShownToTheUser) {
    SettingsWindow& w = settings();
    app().settings.device.portNames = {"ttyS0", "ttyUSB0"};
    app().settings.device.portLabels[0] = {true, rgb(0, 255, 0), true};
    app().settings.device.portLabels[1] = {true, rgb(255, 150, 150), false};
    // notify() lets the open window pick up the port names and label colours set directly above.
    app().settings.notify();
    for (int page = 0; page < 3; ++page) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(w.notebook()), page);
        pump(100);
        screenshot(w.window(), "settings_page_" + std::to_string(page + 1));
    }
    GtkWindow* window = GTK_WINDOW(w.window());
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    EXPECT_EQ(width, 560);
    EXPECT_EQ(height, 470);
    EXPECT_STREQ(gtk_window_get_title(window), "Parlotek - Einstellungen");
}

// Each case first types valid values into all four fields, then overrides some of them and
// applies. It expects the listed messages in order, owned by the settings window, with nothing
// applied and the fields left as typed.
TEST_F(SettingsGui, ProtocolPageIsCheckedBeforeItIsApplied) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> fields;
        bool running;
        std::vector<std::string> messages;
        const char* title;
    } cases[] = {
        {"more columns than allowed", {{"Spalten:", "30"}}, false,
         {"Wert muss zwischen 1 und 'max. Spalten' liegen!"}, "Parlotek Protokoll-Settings"},
        {"two fields out of range, two messages",
         {{"max. Spalten:", "0"}, {"Spaltenbreite:", "5"}}, false,
         {"Wert muss zwischen 1 und 255 liegen!", "Wert muss zwischen 10 und '255' liegen!"},
         "Parlotek Protokoll-Settings"},
        {"too many rows", {{"max. Zeilen:", "65536"}}, false, {"Wert muss zwischen 1 und '65535' liegen!"},
         "Parlotek Protokoll-Settings"},
        {"during a run", {{"Spalten:", "4"}}, true,
         {"Programm darf nicht gestartet sein!\nÜbernahme erst nach 'Stop' aufrufen."_l9}, "Parlotek"},
    };
    settings();
    showPage(1);
    GtkWidget* apply = gadget("Protokolleinstell. übernehmen"_l9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        for (const auto& [field, value] : {std::pair<std::string, std::string>{"max. Spalten:", "24"},
                                           {"max. Zeilen:", "4096"}, {"Spalten:", "2"}, {"Spaltenbreite:", "60"}})
            type(field, value);
        for (const auto& [field, value] : c.fields) type(field, value);
        // The running flag is set only around the click and cleared right after it, so the
        // following cases start with no program running.
        app().state.run.running = c.running;
        click(apply);
        app().state.run.running = false;
        EXPECT_EQ(texts(), c.messages);
        for (const auto& m : messages) {
            EXPECT_EQ(m.title, c.title);
            EXPECT_EQ(m.owner, WindowId::SettingsWindow);
        }
        // columnCount keeps the value it had at the start, 10, which shows that no case changed
        // the table.
        EXPECT_EQ(app().state.table.columnCount, 10) << "nothing applied";
        EXPECT_EQ(fieldText(c.fields[0].first), c.fields[0].second) << "the field is not corrected";
    }
}

// Turning protocol output off disables the three protocol choices and the spreadsheet frame.
// Return in a page field applies the page, and the type label then reads AUS.
TEST_F(SettingsGui, ProtocolOffShowsAusAndDisablesTheOptions) {
    settings();
    showPage(1);
    EXPECT_TRUE(sensitive("Protokoll-Liste"));
    EXPECT_TRUE(sensitive("Tabellenkalkulation"));
    click(gadget("Protokollausgabe An"));
    EXPECT_FALSE(ticked("Protokollausgabe An"));
    for (const char* option : {"Protokoll-Liste", "Protokolltabelle", "Tabellenkalkulation"})
        EXPECT_FALSE(sensitive(option)) << option;
    EXPECT_FALSE(sensitive(" Excelausgabe..."));

    // Return on this page applies it.
    key(gadget("Spalten:"), GDK_Return);
    pumpUntil([&] { return app().state.protocolMode == ProtocolOff; });
    EXPECT_EQ(app().state.protocolMode, ProtocolOff);
    EXPECT_TRUE(messages.empty());
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gadget("Typ:"))), "AUS");

    click(gadget("Protokollausgabe An"));
    click(gadget("Protokolltabelle"));
    click(gadget("Protokolleinstell. übernehmen"_l9));
    EXPECT_TRUE(sensitive("Protokoll-Liste"));
    EXPECT_EQ(app().state.protocolMode, ProtocolTable);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gadget("Typ:"))), "Protokolltabelle");
}

// Choosing the spreadsheet option enables its frame. The start fields are disabled while the
// current cursor position is used. The file field is enabled once a new table or a file is chosen.
TEST_F(SettingsGui, SpreadsheetFrameFollowsItsOption) {
    settings();
    showPage(1);
    EXPECT_FALSE(sensitive(" Excelausgabe..."));
    click(gadget("Tabellenkalkulation"));
    EXPECT_EQ(app().settings.protocol.choice, ProtocolChoice::Excel);
    EXPECT_TRUE(sensitive(" Excelausgabe..."));
    // Start fields without "akt. Cursorposition", the file with a chosen workbook.
    EXPECT_TRUE(sensitive("Excel Zeile:"));
    EXPECT_FALSE(sensitive("Excel Datei:"));
    click(gadget("akt. Cursorposition"));
    EXPECT_FALSE(sensitive("Excel Zeile:"));
    EXPECT_FALSE(sensitive("Excel Spalte:"));
    click(gadget("Neue Tabelle, oder"));
    EXPECT_TRUE(sensitive("Excel Datei:"));
    EXPECT_TRUE(sensitive("Excel Datei-Knopf"));

    key(gadget("Spalten:"), GDK_Return);
    pumpUntil([&] { return app().state.sheetOutput; });
    EXPECT_TRUE(app().state.sheetOutput);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gadget("Typ:"))), "Tabellenkalkulation");
}

// Choosing slot 1 fills the port page from that slot's settings. Terminators appear as decimal
// codes joined by ';', so "\r\n" shows as "13;10" and an empty one as "''".
TEST_F(SettingsGui, ChosenPortShowsItsSettings) {
    setPorts({"ttyUSB0", "ttyUSB1"});
    PortSlot& slot = app().state.portSlots[1];
    slot.initialised = true;
    slot.tag = "usb 2-1: pl2303";
    slot.settings.baudRate = 9600;
    slot.settings.dataBits = 8;
    slot.settings.stopBits = 1.5f;
    slot.settings.parity = Parity::Even;
    slot.settings.handshake = Handshake::XonXoff;
    slot.settings.inBufferSize = 1024;
    slot.settings.outBufferSize = 1024;
    slot.settings.inMaxChars = 60;
    slot.settings.outTerminator = "\r\n";
    slot.settings.inTerminator = "";
    // A non-zero errQuery ticks the error-query box and so enables the SESR field, while the
    // sub-terminator stays disabled.
    slot.settings.errQuery = 1;
    slot.settings.esrQuery = "*ESR?";
    settings();
    choose("COM-Port:", 1);

    EXPECT_EQ(fieldText("Port-Nr.:"), "1");
    EXPECT_EQ(fieldText("Port-Tag:"), "usb 2-1: pl2303");
    EXPECT_EQ(chosenText("Stop-Bits:"), "1.5");
    EXPECT_EQ(chosenText("BAUD-Rate:"), "9600");
    EXPECT_EQ(chosenText("Parity:"), "Even");
    EXPECT_EQ(chosenText("Handshake:"), "Xon/Xoff");
    EXPECT_EQ(fieldText("Zeilenende: (Output)"), "13;10");
    EXPECT_EQ(fieldText("Zeilenende: (Input)"), "''");
    EXPECT_TRUE(ticked("Fehlerabfrage:"));
    EXPECT_TRUE(sensitive("SESR-Abfrage:"));
    EXPECT_FALSE(sensitive("Sub-Terminat.:"));

    // A port without settings shows the empty page.
    choose("COM-Port:", 0);
    EXPECT_EQ(fieldText("Port-Nr.:"), "0");
    EXPECT_EQ(chosenText("Stop-Bits:"), "");
    EXPECT_EQ(fieldText("Zeilenende: (Output)"), "13");
    EXPECT_EQ(fieldText("SESR-Abfrage:"), "");
    EXPECT_FALSE(sensitive("SESR-Abfrage:"));
}

// Each box is clicked twice per case. Before and after each click, all of its dependent fields
// must be sensitive exactly when the box is ticked, and no message may appear.
TEST_F(SettingsGui, CheckBoxesEnableTheirFields) {
    struct Case {
        int page;
        std::string box;
        std::vector<std::string> dependents;
    } cases[] = {
        {0, "String-Unterteilung:", {"Sub-Terminat.:"}},
        {0, "Fehlerabfrage:", {"SESR-Abfrage:", "Queue-Abfrage:", "Queue löschen:"_l9, "Fehlerabfrage: (Pause)"}},
        {1, "Autosichern alle ", {"in 'Temp'-Verzeichnis"}},
        {2, "Kommandoliste", {"Kommandoliste (Datei)", "Kommandoliste (...)"}},
        {2, "Programm", {"Programm (Datei)", "Programm (...)"}},
    };
    settings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        showPage(c.page);
        for (int round = 0; round < 2; ++round) {
            const bool before = ticked(c.box);
            for (const std::string& d : c.dependents) EXPECT_EQ(sensitive(d), before) << d;
            click(gadget(c.box));
            ASSERT_NE(ticked(c.box), before);
            for (const std::string& d : c.dependents) EXPECT_EQ(sensitive(d), !before) << d;
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsGui, LoadingWithoutAPortMovesTheFocusToThePortChoice) {
    // One port is listed so the drop-down can take the focus. Loading device data without a chosen
    // port then shows a message and moves the focus to the port choice.
    setPorts({"ttyS99"}); // an empty drop-down cannot take the focus
    settings();
    showPage(0);
    gtk_widget_grab_focus(gadget("Gerätetyp:"_l9));
    click(gadget("load-device"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Zum Zuweisen der Geräte-Daten muss\nvorab der verwendete COM-Port ge-\nwählt sein!"_l9);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(settings().window()));
    ASSERT_NE(focus, nullptr);
    GtkWidget* portChoice = gadget("COM-Port:");
    // The focus may land on a widget inside the drop-down, so an ancestor match is accepted.
    EXPECT_TRUE(focus == portChoice || gtk_widget_is_ancestor(focus, portChoice));
}

TEST_F(SettingsGui, AssigningThePageOpensThePort) {
    SimProcess sim;
    ASSERT_TRUE(sim.ok());
    // Drops the first five characters of the device path, since port names are stored without that
    // directory prefix.
    const std::string device = sim.devicePath().substr(5);
    setPorts({"ttyS99", device});
    settings();
    showPage(0);
    // Only two ports are listed, so there is no third label to use.
    EXPECT_FALSE(sensitive("port-label-2")) << "beyond the table";
    choose("COM-Port:", 1);
    choose("BAUD-Rate:", 9);
    choose("Data-Bits:", 1);
    choose("Stop-Bits:", 0);
    choose("Parity:", 0);
    choose("Handshake:", 0);
    // Applying the port page makes slot 1 current, opens it, logs an OpenPort row and shows the
    // protocol window.
    click(gadget("Porteinstell. übernehmen"_l9));

    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].text);
    EXPECT_EQ(app().state.currentSlot, 1);
    ASSERT_EQ(app().serial.serialIsOpen(1), 1);
    ASSERT_EQ(app().protocol.rowCount(), 1);
    EXPECT_EQ(app().protocol.rowCells(0), (std::vector<std::string>{"OpenPort", "", "", "#1 Ok"}));
    EXPECT_TRUE(windowShown(WindowId::ProtocolWindow));

    // Label 1 is green and underlined.
    GtkWidget* box = gadget("port-label-1");
    pump(50);
    // GdkColor channels are 16-bit, so full green reads 0xFFFF. The open port's label is also
    // underlined through markup.
    GdkColor green = gtk_widget_get_style(box)->bg[GTK_STATE_NORMAL];
    EXPECT_EQ(green.red, 0);
    EXPECT_EQ(green.green, 0xFFFF);
    EXPECT_EQ(green.blue, 0);
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(gtk_bin_get_child(GTK_BIN(box)))), "<u>1</u>");
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(gtk_bin_get_child(GTK_BIN(gadget("port-label-0"))))), "0");
    screenshot(settings().window(), "settings_port_open");

    // The instrument answers through the port.
    ASSERT_EQ(app().serial.serialWrite(1, "*IDN?\r"), 6);
    std::string answer;
    pumpUntil([&] {
        char c = 0;
        while (app().serial.serialRead(1, &c, 1) == 1) answer += c;
        return answer.find('\r') != std::string::npos;
    });
    EXPECT_EQ(answer, "Parlotek,SIM-1,0,1.0\r");

    // A click on label 0 makes that port current (not opened).
    // The program window opened with the port may lie over the label.
    gdk_window_raise(gtk_widget_get_window(settings().window()));
    pump();
    // A click on label 0 only makes that slot current and logs a ChangeCom row; the port stays
    // closed.
    click(gadget("port-label-0"));
    EXPECT_EQ(app().state.currentSlot, 0);
    EXPECT_EQ(app().protocol.rowCells(1), (std::vector<std::string>{"ChangeCom", "", "", "#0 Ok"}));
    EXPECT_EQ(app().serial.serialIsOpen(0), 0);
}

} // namespace
} // namespace pk::test
