/*
 * Exchanges texts with the devices on the port slots: commands and queries go out with the slot's
 * output terminator, and answers are read up to the last character of its input terminator. The
 * device's status register and error queue can also be asked after a command. Each exchange
 * becomes protocol rows in list or table mode and a hex trace of the bytes that really moved, and,
 * with sheet output on, a spreadsheet cell at the table cursor. sendQuery sets the run's
 * replyPending and readAnswer clears it, so a query is expected to be followed by a read.
 */
#include "run/exchange.h"

#include "base/text.h"
#include "lists/command_kind.h"
#include "protocol/protocol_output.h"
#include "protocol/sheet_output.h"

#include <algorithm>

namespace pk {

namespace {

// An index outside portSlots gives null, so every exchange with an unknown slot does nothing.
PortSlot* slotAt(App& app, int slot) {
    std::vector<PortSlot>& slots = app.state.portSlots;
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
    return &slots[static_cast<std::size_t>(slot)];
}

bool listMode(const App& app) {
    return app.state.protocolMode == ProtocolList;
}
bool tableMode(const App& app) {
    return app.state.protocolMode == ProtocolTable;
}

// Writes bytes to the slot's port; what really went out is added to `sent`
// for the hex trace. Returns the count written (0 or less: nothing).
int writeTraced(App& app, const PortSlot& s, const std::string& bytes, std::string& sent) {
    int written = app.serial.serialWrite(s.portNumber, bytes);
    // Only the bytes the port accepted are traced: a write of 5 bytes that returns 3 adds the
    // first 3.
    if (written > 0) sent.append(bytes, 0, std::min(bytes.size(), static_cast<std::size_t>(written)));
    return written;
}

// Writes a text as it is; the text for the protocol gets " - Return-Err"
// when the serial layer wrote nothing.
std::string writeForProtocol(App& app, const PortSlot& s, const std::string& text, std::string& sent) {
    if (writeTraced(app, s, text, sent) > 0) return text;
    return text + " - Return-Err";
}

// A write whose bytes are traced at once (the status questions, which have
// no rows of their own).
void writeNow(App& app, const PortSlot& s, const std::string& bytes) {
    std::string sent;
    writeTraced(app, s, bytes, sent);
    if (!sent.empty()) protocolTrace(app, true, sent);
}


// Prepends the lowest bit each pass: 12 gives "1100". Zero and negative values give "0".
std::string binaryDigits(int value) {
    if (value <= 0) return "0";
    std::string digits;
    for (; value > 0; value >>= 1)
        digits.insert(digits.begin(), char('0' + (value & 1)));
    return digits;
}

} // namespace

// The terminator is added only when the text does not already end with it: "*IDN?" with "\n"
// becomes "*IDN?\n", and "*IDN?\n" stays as it is.
std::string withOutTerminator(std::string_view text, std::string_view terminator) {
    std::string out(text);
    if (!endsWith(text, terminator)) out += terminator;
    return out;
}

char answerEndCharacter(std::string_view inTerminator) {
    return inTerminator.empty() ? '\0' : inTerminator.back();
}

Answer readTerminated(App& app, int slot, bool retries) {
    Answer answer;
    PortSlot* s = slotAt(app, slot);
    if (!s) return answer;
    const DeviceSettings& d = s->settings;
    const char end = answerEndCharacter(d.inTerminator);
    // A setting of 0 or less becomes 0, which makes the loop below stop after the first byte that
    // is not the end character.
    const std::size_t maxChars = d.inMaxChars > 0 ? static_cast<std::size_t>(d.inMaxChars) : 0;

    for (;;) {
        // Poll while bytes are waiting, one byte at a time.
        bool ended = false;
        int waiting = 0;
        // Runs while bytes are queued and stops at the end character or once the text holds
        // maxChars + 1 characters.
        do {
            waiting = app.serial.serialAvailable(s->portNumber);
            if (waiting <= 0) break;
            char byte = 0;
            // The byte lands in the first byte of the slot's receive buffer when it has one,
            // otherwise in the local byte. Either way it is copied into byte.
            char* into = s->rxBuffer.empty() ? &byte : s->rxBuffer.data();
            if (app.serial.serialRead(s->portNumber, into, 1) != 1) {
                waiting = 0;
                break;
            }
            byte = *into;
            answer.bytes += byte;
            // The end character goes into the raw bytes for the trace but never into the text.
            if (byte == end)
                ended = true;
            else
                answer.text += byte;
        } while (!ended && answer.text.size() <= maxChars);

        if (ended) {
            // The characters of the terminator in front of its last one.
            std::size_t cut = d.inTerminator.size() - 1;
            // The text is cut by one less than the terminator's length: with "\r\n", "OK\r"
            // becomes "OK".
            answer.text.resize(answer.text.size() > cut ? answer.text.size() - cut : 0);
            return answer;
        }
        // Bytes still waiting means the length limit ended the loop.
        if (waiting > 0) return answer; // long enough: the rest stays queued
        // The queue ran dry without a terminator. Each retry sleeps delayShort and polls again, up
        // to inRetry times, counted in repeats.
        if (!retries || answer.repeats >= d.inRetry) return answer;
        ++answer.repeats;
        app.sleep(d.delayShort);
    }
}

namespace {

Answer readNow(App& app, int slot, bool retries) {
    Answer answer = readTerminated(app, slot, retries);
    if (!answer.bytes.empty()) protocolTrace(app, false, answer.bytes);
    return answer;
}

} // namespace

std::string readErrorQueue(App& app, int slot) {
    PortSlot* s = slotAt(app, slot);
    if (!s) return {};
    // Sends the error-queue query, waits delayErr, then reads with retries.
    writeNow(app, *s, app.settings.device.errQueueQuery + s->settings.outTerminator);
    app.sleep(s->settings.delayErr);
    return readNow(app, slot, true).text;
}

void checkDeviceErrors(App& app, int slot) {
    PortSlot* s = slotAt(app, slot);
    if (!s) return;
    const std::string terminator = s->settings.outTerminator;
    writeNow(app, *s, app.settings.device.esrQuery + terminator);
    app.sleep(s->settings.delayErr);
    // The mask keeps bits 4, 8, 16 and 32 of the answer. The read is made without retries.
    const int status = parseInt(readNow(app, slot, false).text) & 60;

    s->errStatus = 0;
    s->errText.clear();
    if (status == 0) return;
    // For each set bit, in the order 16, 32, 8, 4, one error-queue entry is read and appended. A
    // status of 48 reads two entries.
    for (int bit : {16, 32, 8, 4}) {
        if (!(status & bit)) continue;
        std::string entry = readErrorQueue(app, slot);
        // The slot may not move while we read, but look it up again anyway.
        s = slotAt(app, slot);
        if (!s) return;
        s->errStatus |= bit;
        s->errText += entry;
    }
    // A status of 48 is shown as '%110000', followed by the entries and the port's serial error
    // value.
    if (listMode(app))
        protocolOutput(app, "", KindCommand,
                       "Err-#: '%" + binaryDigits(status) + "' = " + s->errText +
                           "+ Hardw.-Err.: " + std::to_string(app.serial.serialError(s->portNumber)));
    // The clear command is sent in every protocol mode.
    writeNow(app, *s, app.settings.device.errQueueClear + terminator);
}

void sendCommand(App& app, int slot, std::string_view text) {
    PortSlot* s = slotAt(app, slot);
    if (!s) return;
    const std::string terminator = s->settings.outTerminator;
    std::string sent;
    const std::string shown = writeForProtocol(app, *s, withOutTerminator(text, terminator), sent);
    // The protocol row shows the line without terminators, with " - Return-Err" when nothing was
    // written.
    if (listMode(app)) protocolOutput(app, "Comnd:\n" + replaceAll(shown, terminator, ""), KindCommand);
    if (!sent.empty()) protocolTrace(app, true, sent);
    s = slotAt(app, slot);
    if (s && s->settings.errQuery) checkDeviceErrors(app, slot);
}

void sendQuery(App& app, int slot, std::string_view text) {
    PortSlot* s = slotAt(app, slot);
    if (s && !text.empty()) {
        const std::string terminator = s->settings.outTerminator;
        const std::string line = withOutTerminator(text, terminator);
        std::string sent;
        if (s->settings.errQuery) {
            // The clear command's bytes share one trace with the query that follows it.
            writeTraced(app, *s, "SYST:CLE" + terminator, sent);
            app.sleep(s->settings.delayLong);
        }
        const std::string shown = writeForProtocol(app, *s, line, sent);
        if (listMode(app)) protocolOutput(app, "Query:\n" + replaceAll(shown, terminator, ""), KindQuery);
        if (!sent.empty()) protocolTrace(app, true, sent);
        // The sheet gets the query text without the added terminator.
        if (app.state.sheetOutput)
            sheetOutput(app, SheetEvent::Kind::Query, text, app.state.table.cursorRow, app.state.table.cursorColumn);
    }
    // Set even when the slot is unknown or the text is empty.
    app.state.run.replyPending = true;
}

std::string readAnswer(App& app, int slot) {
    Answer answer = readTerminated(app, slot, true);
    const PortSlot* s = slotAt(app, slot);
    if (s) {
        const std::string repeatText = answer.repeats > 0 ? std::to_string(answer.repeats) + "x " : "";
        const TableProtocol& t = app.state.table;
        // The spreadsheet gets what the protocol got, where the table put it.
        auto toSheet = [&app, &t](const std::string& piece, int row, int column) {
            if (!app.state.sheetOutput) return;
            // In table mode, nothing goes to the sheet while the cursor is out of the table's
            // range.
            if (tableMode(app) && (t.columnOutOfRange || t.rowOutOfRange)) return;
            sheetOutput(app, SheetEvent::Kind::Answer, piece, row, column);
        };
        if (s->settings.subStrings) {
            for (const std::string& piece : split(answer.text, s->settings.subTerminator)) {
                // The cursor is taken before the protocol output, so the sheet gets the cell the
                // table row was written to.
                const int row = t.cursorRow, column = t.cursorColumn;
                if (listMode(app))
                    protocolOutput(app, "Return:\n" + piece, KindAnswer);
                else if (tableMode(app))
                    protocolOutput(app, piece, KindAnswer);
                toSheet(piece, row, column);
            }
        } else if (listMode(app)) {
            std::string shown = answer.text;
            // A leading 0x7f byte is dropped from the list row and the sheet. The table branch
            // keeps it.
            if (!shown.empty() && shown.front() == '\x7f') shown.erase(0, 1);
            protocolOutput(app, "Return:\n" + shown, KindAnswer, repeatText);
            toSheet(shown, t.cursorRow, t.cursorColumn);
        } else if (tableMode(app)) {
            const int row = t.cursorRow, column = t.cursorColumn;
            protocolOutput(app, answer.text, KindAnswer);
            toSheet(answer.text, row, column);
        }
        if (!answer.bytes.empty()) protocolTrace(app, false, answer.bytes);
    }
    // Cleared even when the slot is unknown.
    app.state.run.replyPending = false;
    return answer.text;
}

} // namespace pk
