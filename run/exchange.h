// Moving strings between the program and a device on an open port.
//
// The run engine calls these operations for `Command` and `Query` lines, on
// the current port slot (an index into app.state.portSlots); it has checked
// that the port is open. A command is sent with the device's output
// terminator; a query is sent in one run step and its answer read in the
// next one, `delayLong` later (the wait in between is the run timer's, not a
// sleep here). Answers are read byte by byte from the input queue up to the
// input terminator, with a bounded number of repeated polls after empty
// reads. With error queries enabled for the device, every command is
// followed by the IEEE 488.2 status questions.
//
// Every exchange is handed to the protocol (protocolOutput). The short waits
// inside these operations (delayShort, delayErr, delayLong before a query
// with error queries on) are blocking sleeps through app.sleep.
//
// The three status command texts are read from the settings window's device
// page (app.settings.device) when they are used, not from the slot.
#pragma once

#include "app/app.h"

#include <string>
#include <string_view>

namespace pk {

// The text with `terminator` appended, unless it already ends with it (an
// empty terminator appends nothing).
std::string withOutTerminator(std::string_view text, std::string_view terminator);

// The character that ends an answer: the last one of the input terminator,
// 0 when it is empty.
char answerEndCharacter(std::string_view inTerminator);

struct Answer {
    std::string text;
    int repeats = 0; // empty polls that were followed by a wait and a new poll
    std::string bytes; // everything read, the terminator included
};

// Reads one answer from the slot's port: byte by byte while bytes are
// waiting, until the input terminator's last character arrives (the rest of
// the terminator in front of it is cut off the answer) or the answer has
// grown past `inMaxChars` (it may reach inMaxChars + 1 characters). When the
// input queue runs empty first and `retries` is set, waits `delayShort` and
// polls again, at most `inRetry` times, keeping what has arrived.
Answer readTerminated(App& app, int slot, bool retries);

// One entry of the device's error queue: sends the "Queue-Abfrage:" text,
// waits `delayErr` and reads the answer (with repeats).
std::string readErrorQueue(App& app, int slot);

// The status query after a command: sends "SESR-Abfrage:", waits
// `delayErr`, reads the answer once (no repeats) and keeps its error bits
// (4, 8, 16, 32) in the slot's errStatus. For every set bit, in the order
// 16, 32, 8, 4, one error-queue entry is fetched into errText. When an error
// was reported, the list protocol gets the text
// "Err-#: '%<bits in binary>' = <entries>+ Hardw.-Err.: <hardware status>"
// appended to its last row (the command's), and "Queue löschen:" is sent.
void checkDeviceErrors(App& app, int slot);

// A `Command` line: sends the text with the output terminator, records
// "Comnd:" (with " - Return-Err" when nothing could be written) and, with
// error queries on, asks for the device's error status.
void sendCommand(App& app, int slot, std::string_view text);

// First step of a `Query` line: sends the text (unless empty) and records
// "Query:"; with error queries on, "SYST:CLE" goes first, followed by a wait
// of `delayLong`. Always sets run.replyPending, so the next run step reads
// the answer.
void sendQuery(App& app, int slot, std::string_view text);

// Second step of a `Query` line: reads the answer (with repeats), records it
// ("Return:" rows in the list protocol, values in the table protocol; split
// into pieces at `subTerminator` when `subStrings` is set) and clears
// run.replyPending. Returns the answer as read.
std::string readAnswer(App& app, int slot);

} // namespace pk
