/*
 * Builds and drives the permission dialog for one device path. The constructor lays out an icon, a
 * headline, an explanation and two command sections, lasting and until replug, each with a
 * read-only command field and a run button. Below them come a note for running as root and a
 * result line, and then it reads the facts through the given reader and derives the advice. fill()
 * maps the current advice onto the widgets. run() executes one section's command, reads the facts
 * again, rebuilds the advice, refills and reports what changed. This object owns the dialog, and
 * closing it only hides it.
 */
#include "serial/view/port_permission_dialog.h"

#include "base/text.h"
#include "serial/port_discovery.h"
#include "ui/gtk_frontend.h"
#include "ui/widgets.h"

namespace pk {

namespace {

// A command as the user sees it: one line, monospace, selectable for copying,
// not editable (what runs is exactly this).
GtkWidget* commandField() {
    GtkWidget* field = gtk_entry_new();
    gtk_editable_set_editable(GTK_EDITABLE(field), FALSE);
    PangoFontDescription* mono = pango_font_description_from_string("Monospace 9");
    gtk_widget_modify_font(field, mono);
    pango_font_description_free(mono);
    // A fixed width of 420 pixels with natural height, so the field is wide for long commands;
    // text beyond it scrolls inside the entry.
    gtk_widget_set_size_request(field, 420, -1);
    return field;
}

// Left-aligned and selectable so the user can copy a message; the text is set later by fill or
// run.
GtkWidget* wrappedLabel() {
    GtkWidget* l = gtk_label_new("");
    gtk_misc_set_alignment(GTK_MISC(l), 0.0f, 0.5f);
    gtk_label_set_selectable(GTK_LABEL(l), TRUE);
    return l;
}

} // namespace

PortPermissionDialog::PortPermissionDialog(App& app, GtkWindow* parent, std::string devicePath,
                                           FactsReader readFacts)
    : app_(app), devicePath_(std::move(devicePath)), readFacts_(std::move(readFacts)) {
    dialog_ = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog_), "Parlotek - Zugriff auf die Schnittstelle");
    // Without a parent the dialog is placed freely and stays until the destructor destroys it.
    if (parent) {
        gtk_window_set_transient_for(GTK_WINDOW(dialog_), parent);
        gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog_), TRUE);
        gtk_window_set_position(GTK_WINDOW(dialog_), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    gtk_window_set_resizable(GTK_WINDOW(dialog_), FALSE);
    // Kept alive by this object: closing only hides it.
    g_object_ref_sink(dialog_);

    GtkWidget* body = gtk_hbox_new(FALSE, 12);
    gtk_container_set_border_width(GTK_CONTAINER(body), 10);
    icon_ = gtk_image_new_from_stock(GTK_STOCK_DIALOG_WARNING, GTK_ICON_SIZE_DIALOG);
    gtk_misc_set_alignment(GTK_MISC(icon_), 0.5f, 0.0f);
    gtk_box_pack_start(GTK_BOX(body), icon_, FALSE, FALSE, 0);
    GtkWidget* column = gtk_vbox_new(FALSE, 8);
    gtk_box_pack_start(GTK_BOX(body), column, TRUE, TRUE, 0);

    headline_ = wrappedLabel();
    explanation_ = wrappedLabel();
    gtk_box_pack_start(GTK_BOX(column), headline_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), explanation_, FALSE, FALSE, 0);

    // Builds one command section into the column and hands its widgets back through the
    // references; `lasting` tells run which of the advice's two commands the button executes.
    auto section = [&](GtkWidget*& frame, GtkWidget*& caption, GtkWidget*& command, GtkWidget*& button,
                       bool lasting) {
        frame = gtk_vbox_new(FALSE, 4);
        caption = wrappedLabel();
        gtk_box_pack_start(GTK_BOX(frame), caption, FALSE, FALSE, 0);
        GtkWidget* line = gtk_hbox_new(FALSE, 6);
        command = commandField();
        button = gtk_button_new_with_label("");
        gtk_box_pack_start(GTK_BOX(line), command, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(line), button, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(frame), line, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(column), frame, FALSE, FALSE, 0);
        ui::onClicked(button, [this, lasting] { run(lasting); });
    };
    section(lastingFrame_, lastingCaption_, lastingCommand_, lastingButton_, true);
    section(replugFrame_, replugCaption_, replugCommand_, replugButton_, false);
    rootNote_ = ui::label("Die Befehle als Administrator (root) in einem Terminal ausführen."_l9);
    gtk_box_pack_start(GTK_BOX(column), rootNote_, FALSE, FALSE, 0);
    result_ = wrappedLabel();
    gtk_box_pack_start(GTK_BOX(column), result_, FALSE, FALSE, 0);

    gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog_)->vbox), body, TRUE, TRUE, 0);
    closeButton_ = ui::addDialogButton(GTK_DIALOG(dialog_), "Schließen"_l9, GTK_STOCK_CLOSE, GTK_RESPONSE_CLOSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_CLOSE);
    // Every response, the close button included, only hides the dialog, so the widget pointers
    // held here stay valid until the destructor.
    g_signal_connect(dialog_, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer) {
                         gtk_widget_hide(GTK_WIDGET(d));
                     }),
                     nullptr);
    // Returning TRUE stops the default destruction on a window close; the dialog is hidden
    // instead.
    g_signal_connect(dialog_, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                         gtk_widget_hide(w);
                         return TRUE;
                     }),
                     nullptr);

    // Everything in the body is shown first, so whatever fill hides afterwards is what stays
    // hidden.
    gtk_widget_show_all(body);
    advice_ = advisePermission(readFacts_(devicePath_), true);
    fill();
    gtk_widget_show(dialog_);
}

// The destroy takes the dialog off screen and away from its parent, and the unref gives back the
// reference taken with g_object_ref_sink in the constructor.
PortPermissionDialog::~PortPermissionDialog() {
    gtk_widget_destroy(dialog_);
    g_object_unref(dialog_);
}

void PortPermissionDialog::fill() {
    const PermissionAdvice& a = advice_;
    // The headline is escaped before it goes into markup, and converted with toUtf8 because GTK
    // takes UTF-8.
    gtk_label_set_markup(GTK_LABEL(headline_),
                         ("<b>" + toUtf8(escapeMarkup(a.headline)) + "</b>").c_str());
    ui::setLabelText(explanation_, a.explanation);
    gtk_widget_show(explanation_);

    // Both stay empty with AdminRunner::None.
    std::string runText, runTip;
    switch (a.runner) {
    case AdminRunner::TerminalSudo:
        runText = "Im Terminal ausführen"_l9;
        runTip = "Öffnet ein Terminal, in dem sudo nach Ihrem Passwort fragt, und führt dort genau den "
                 "angezeigten Befehl aus."_l9;
        break;
    case AdminRunner::Pkexec:
        runText = "Ausführen"_l9;
        runTip = "pkexec fragt in einem eigenen Fenster nach dem Passwort eines Administrators und führt "
                 "dann genau den angezeigten Befehl aus."_l9;
        break;
    case AdminRunner::None: break;
    }
    // A section without a command is hidden. Otherwise the field shows the command's text, and the
    // run button appears only when the command has an argv, so a command can be offered for
    // copying without being runnable.
    auto show = [&](GtkWidget* frame, GtkWidget* caption, GtkWidget* command, GtkWidget* button,
                    const std::optional<AdminCommand>& c, const std::string& captionText) {
        if (!c) {
            gtk_widget_hide(frame);
            return;
        }
        ui::setLabelText(caption, captionText);
        gtk_entry_set_text(GTK_ENTRY(command), toUtf8(c->shown).c_str());
        if (c->argv.empty()) {
            gtk_widget_hide(button);
        } else {
            ui::setButtonLabel(button, runText);
            ui::setTooltip(button, runTip);
            gtk_widget_show(button);
        }
        gtk_widget_show(frame);
    };
    show(lastingFrame_, lastingCaption_, lastingCommand_, lastingButton_, a.lasting, lastingCaption(a));
    show(replugFrame_, replugCaption_, replugCommand_, replugButton_, a.untilReplug, untilReplugCaption(a));
    // The root note appears only when at least one command is offered but there is no runner to
    // execute it.
    if (a.runner == AdminRunner::None && (a.lasting || a.untilReplug))
        gtk_widget_show(rootNote_);
    else
        gtk_widget_hide(rootNote_);
}

void PortPermissionDialog::run(bool lasting) {
    const std::optional<AdminCommand>& command = lasting ? advice_.lasting : advice_.untilReplug;
    // A section without a runnable command does nothing.
    if (!command || command->argv.empty()) return;
    // The case before running is kept so that a StaleSession reached by this command can be told
    // apart from one that was already there.
    const PermissionCase before = advice_.kind;
    // The dialog stays insensitive while the command runs, so no second command can start
    // meanwhile.
    gtk_widget_set_sensitive(dialog_, FALSE);
    ui::setLabelText(result_, "Der Befehl läuft ..."_l9);
    const bool ran = runAdminCommand(app_, *command);
    // When a quit was requested during the command, the dialog is left untouched.
    if (app_.state.quitRequested) return;
    gtk_widget_set_sensitive(dialog_, TRUE);

    // Look again: what the command changed decides what is said.
    const PermissionFacts facts = readFacts_(devicePath_);
    advice_ = advisePermission(facts, true);
    std::string result;
    // Checked in order: the command did not start; a lasting command newly led to StaleSession,
    // which takes effect at the next login; access is now permitted; otherwise nothing changed.
    if (!ran) {
        result = "Der Befehl konnte nicht gestartet werden.";
    } else if (lasting && advice_.kind == PermissionCase::StaleSession && before != advice_.kind) {
        result = "Aufgenommen. Das wirkt ab der nächsten Anmeldung: abmelden und wieder anmelden."_l9;
    } else if (permitsAccess(facts)) {
        result = "Die Schnittstelle ist jetzt freigegeben: 'Porteinstell. übernehmen' noch einmal drücken."_l9;
    } else {
        result = "Nichts geändert (Passwort abgelehnt oder abgebrochen?)."_l9;
    }
    // fill runs first with the new advice, and the access view below then overrides its headline,
    // icon, explanation and both sections.
    fill();
    if (ran && permitsAccess(facts)) {
        // Nothing left to explain or to offer.
        gtk_label_set_markup(GTK_LABEL(headline_),
                             ("<b>" + toUtf8(escapeMarkup("Zugriff auf " + devicePath_ + " möglich"_l9)) + "</b>").c_str());
        gtk_image_set_from_stock(GTK_IMAGE(icon_), GTK_STOCK_DIALOG_INFO, GTK_ICON_SIZE_DIALOG);
        gtk_widget_hide(explanation_);
        gtk_widget_hide(lastingFrame_);
        gtk_widget_hide(replugFrame_);
    }
    // The result line is set last; fill does not touch it.
    ui::setLabelText(result_, result);
}

} // namespace pk
