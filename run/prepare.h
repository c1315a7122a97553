// Parameter preparation and the program check ("Kommandocheck").
//
// Every program line holds a command text with placeholders (<b>, <i>, <f>,
// <s>) and its values in the "Parameter:" column, separated by ";". The
// preparation builds the line's send string from them, resolves the special
// tokens "#LI", "#TR", "#TC", "#DATI", "#DATE", "#TIME", normalises the pause
// and writes both back into the program list. Applied to the whole program it
// is also the check that a run must pass first.
#pragma once

#include "base/clock.h"
#include "base/frontend.h"
#include "lists/program.h"
#include "protocol/protocol_state.h"
#include "run/run_state.h"

#include <string_view>

namespace pk {

// What the preparation reads and changes besides the program lines.
struct PrepareContext {
    Program& program;
    Frontend& ui;          // warnings and expression errors
    Clock now;             // "#DATE", "#TIME", "#DATI"
    const LoopState& loop; // "#LI"
    TableProtocol& table;  // "#TR", "#TC"; `CellPos` moves its cursor
    bool& abortRequested;  // set by an expression error: the run ends
};

// The number of placeholders in a command text: every "<", any character,
// ">" counts ('<A>' too, although only <S>, <B>, <I> and <F> are filled).
int countPlaceholders(std::string_view command);

// Prepares the program lines of context.program.
//
// line == -1 (any negative value): the whole program, which is also the
// check. Placeholder/parameter mismatches, nested or free loop parts and a
// program that ends inside a loop are reported and make it return false;
// empty parameters are reported without failing. `CellPos` lines move the
// table cursor only for the check; it is restored afterwards. The abort
// request of the run is cleared at the start and, since the check only
// simulates, again at the end.
//
// line >= 0: that one line, as the run engine does before executing it.
// Here <f> expressions are evaluated, and a `CellPos` line moves the table
// cursor for real (unless loopPass is set).
//
// loopPass marks the re-preparation of the next line while a loop runs: it
// neither warns about nor fails on a mismatch, and leaves `CellPos` alone.
//
// Returns false when a run must not go on: a failed check, or an expression
// error (abortRequested). The preparation button calls (false, -1).
bool prepareLines(const PrepareContext& context, bool loopPass, int line);

} // namespace pk
