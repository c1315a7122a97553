#include "run/prepare.h"

#include "base/text.h"
#include "lists/command_kind.h"
#include "run/evaluate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pk {

int countPlaceholders(std::string_view command) {
    int count = 0;
    std::size_t p = 0;
    while (p + 1 < command.size()) {
        if (command[p] == '<' && p + 2 < command.size() && command[p + 2] == '>') {
            ++count;
            p += 2;
        } else {
            ++p;
        }
    }
    return count;
}

namespace {

constexpr int minPause = 10;
constexpr int maxPause = 60000;
// Placeholders at or beyond this position are only filled when an earlier
// one is chosen first; <S> is always found.
constexpr std::size_t placeholderSearchStart = 255;

enum class Placeholder { None, S, B, I, F };

// Kinds whose parameters are free text: taken exactly as typed, and only
// the keyword of the send string is lowered.
bool takesTextAsTyped(int kind) {
    return kind == KindWrite || kind == KindMsgBox || kind == KindPauseOn;
}

void warn(Frontend& ui, WindowId owner, std::string_view title, const std::string& text,
          int icon = IconWarning) {
    ui.showMessage(owner, title, text, icon, ButtonsOk);
}

std::string replaceTokens(const PrepareContext& c, std::string value) {
    if (contains(value, "#LI"))
        value = replaceAll(value, "#LI", c.loop.active ? std::to_string(c.loop.index) : "0");
    if (contains(value, "#TR")) value = replaceAll(value, "#TR", std::to_string(c.table.cursorRow));
    if (contains(value, "#TC")) value = replaceAll(value, "#TC", std::to_string(c.table.cursorColumn));
    if (contains(value, "#DATI")) {
        // Date and time are read one after the other.
        std::string date = formatDate(c.now());
        std::string time = formatTime(c.now());
        value = replaceAll(value, "#DATI", date + " " + time);
    }
    if (contains(value, "#DATE")) value = replaceAll(value, "#DATE", formatDate(c.now()));
    if (contains(value, "#TIME")) value = replaceAll(value, "#TIME", formatTime(c.now()));
    return value;
}

// The placeholder the next parameter fills: the first <S> if there is one,
// unless a <B>, <I> or <F> comes before it; these are looked for in this
// order and only before position 255 when no <S> was found.
Placeholder choosePlaceholder(const std::string& send) {
    Placeholder chosen = Placeholder::None;
    std::size_t position = placeholderSearchStart;
    if (std::size_t p = send.find("<S>"); p != std::string::npos) {
        chosen = Placeholder::S;
        position = p;
    }
    const struct {
        Placeholder type;
        const char* token;
    } others[] = {{Placeholder::B, "<B>"}, {Placeholder::I, "<I>"}, {Placeholder::F, "<F>"}};
    for (const auto& [type, token] : others) {
        std::size_t p = send.find(token);
        if (p != std::string::npos && p < position) {
            chosen = type;
            position = p;
        }
    }
    return chosen;
}

// Lowers the keywords of the text-taking kinds in the command part of the
// send string only, so text the parameters bring keeps its case.
std::string lowerKeywords(std::string command) {
    command = replaceAll(command, "WRITE", "write");
    command = replaceAll(command, "MSGBOX", "msgbox");
    return replaceAll(command, "PAUSEON", "pauseon");
}

struct LineOutcome {
    bool ok = true;
    bool stop = false; // processing of the program ends at this line
};

class Preparation {
  public:
    Preparation(const PrepareContext& context, bool loopPass, bool wholeProgram)
        : c_(context), program_(context.program), loopPass_(loopPass), whole_(wholeProgram) {}

    LineOutcome processLine(int n);
    int depth() const { return depth_; }

  private:
    bool fill(std::string& send, Placeholder type, int kind, int index, std::string value);

    // Expression errors are shown in the program window and end the run.
    std::string evaluateOrAbort(std::string_view text, EvalMode mode, int current) {
        return evaluate(text, mode, current, [this](std::string_view title, std::string_view message) {
            c_.ui.showMessage(WindowId::ProgramWindow, title, message, IconWarning, ButtonsOk);
            c_.abortRequested = true;
        });
    }

    const PrepareContext& c_;
    Program& program_;
    bool loopPass_;
    bool whole_;
    int depth_ = 0;
};

bool Preparation::fill(std::string& send, Placeholder type, int kind, int index, std::string value) {
    static constexpr const char* tokens[] = {"", "<S>", "<B>", "<I>", "<F>"};
    std::string_view token = tokens[static_cast<int>(type)];
    std::string text;
    switch (type) {
    case Placeholder::None:
        return false;
    case Placeholder::S:
        text = value;
        break;
    case Placeholder::B:
        text = parseInteger64(value) != 0 ? "1" : "0";
        break;
    case Placeholder::I:
        if (kind == KindCellPos && !loopPass_) {
            TableProtocol& table = c_.table;
            if (index == 1) {
                text = evaluateOrAbort(value, EvalMode::Relative, table.cursorRow);
                table.cursorRow = parseInt(text);
            } else if (index == 2) {
                text = evaluateOrAbort(value, EvalMode::Relative, table.cursorColumn);
                table.cursorColumn = parseInt(text);
            } else {
                return true; // beyond the two coordinates: nothing to fill
            }
        } else if (parseInteger64(value) != 0 || value == "0") {
            text = value; // as typed: '12abc' stays '12abc'
        } else {
            return false;
        }
        break;
    case Placeholder::F:
        if (!whole_ && value.find_first_of("+-*/") != std::string::npos)
            value = evaluateOrAbort(value, EvalMode::Absolute, 0);
        text = formatNumber(parseNumber(value));
        break;
    }
    send.replace(send.find(token), token.size(), text);
    return true;
}

LineOutcome Preparation::processLine(int n) {
    const std::string lineNumber = std::to_string(n + 1);
    const int kind = program_.kind(n);
    std::string command = toUpper(program_.cell(n, Program::ColCommand));
    std::string parameters = program_.cell(n, Program::ColParameters);
    if (!takesTextAsTyped(kind)) parameters = toUpper(trimBlanks(parameters));
    const std::vector<std::string> fields =
        parameters.empty() ? std::vector<std::string>{} : split(parameters, ";");
    const int parameterCount = static_cast<int>(fields.size());

    bool nestingError = false;
    if (whole_) {
        if (kind == KindLoop) ++depth_;
        if (kind == KindLoopEnd) --depth_;
        nestingError = depth_ < 0 || depth_ > 1;
    }

    LineOutcome outcome;
    if (countPlaceholders(command) != parameterCount && kind != KindPauseOn) {
        program_.selectOnly(n);
        if (!loopPass_) {
            warn(c_.ui, WindowId::MainWindow, "Parlotek-Warnung",
                 "Die Anzahl an Platzhaltern und\nParametern unterscheidet sich in\nProgrammzeile: " +
                     lineNumber);
            outcome.ok = false;
        }
    }

    std::string send = takesTextAsTyped(kind) ? lowerKeywords(command) : command;
    bool clearParameters = false;
    for (int i = 1; i <= parameterCount; ++i) {
        std::string value = fields[i - 1];
        if (value.empty()) {
            program_.selectOnly(n);
            warn(c_.ui, WindowId::ProgramWindow, "Parlotek-Warnung",
                 "Leerer Parameter in Programmzeile: " + lineNumber);
        }
        value = replaceTokens(c_, value);
        if (value.empty()) break;
        Placeholder type = choosePlaceholder(send);
        if (type == Placeholder::None) {
            // More parameters than places for them: the column is cleared.
            clearParameters = true;
            break;
        }
        if (!fill(send, type, kind, i, value)) break;
        if (c_.abortRequested) break;
    }
    if (clearParameters) program_.setCell(n, Program::ColParameters, "");

    if ((kind >= KindOpenPort && kind <= KindCellPos) || (kind >= KindClearProt && kind <= KindSetRTS))
        send = toLower(send);

    if (!(kind == KindCellPos && loopPass_ && c_.loop.active))
        program_.setCell(n, Program::ColSendString, send);

    std::int64_t pause = parseInteger64(program_.cell(n, Program::ColPause));
    if (pause > maxPause) pause = maxPause;
    if (pause <= minPause) pause = minPause;
    program_.setCell(n, Program::ColPause, std::to_string(pause));

    if (nestingError) {
        warn(c_.ui, WindowId::ProgramWindow, "Parlotek - Kommandocheck",
             "Zeile " + lineNumber +
                 "\nEs sind keine verschachtelten Schleifen, oder\nfreien Schleifenteile erlaubt");
        outcome.ok = false;
        outcome.stop = true;
    } else if (c_.abortRequested) {
        outcome.ok = false;
        outcome.stop = true;
    }
    if (outcome.stop) {
        program_.clearSelection();
        program_.selectOnly(n);
    }
    return outcome;
}

} // namespace

bool prepareLines(const PrepareContext& context, bool loopPass, int line) {
    if (line >= 0) {
        Preparation preparation(context, loopPass, false);
        bool ok = preparation.processLine(line).ok;
        context.program.recolour(line);
        return ok;
    }

    TableProtocol& table = context.table;
    const int savedRow = table.cursorRow;
    const int savedColumn = table.cursorColumn;
    context.abortRequested = false;
    bool result = true;

    // The send strings and colours of the whole program are told to the
    // views once, not line by line.
    ListModel::Batch batch(context.program);
    Preparation preparation(context, loopPass, true);
    const int lineCount = context.program.rowCount();
    // One index past the last line reads as an empty line; it only serves
    // the check for a loop left open at the end.
    for (int n = 0; n <= lineCount; ++n) {
        LineOutcome outcome = preparation.processLine(n);
        if (!outcome.ok) result = false;
        if (outcome.stop) break;
        if (n == lineCount && preparation.depth() != 0) {
            warn(context.ui, WindowId::ProgramWindow, "Parlotek - Kommandocheck",
                 "Zeile " + std::to_string(n + 1) +
                     "\nDas Programm endet mit einer offenen Schleife!\nBitte korrigieren!",
                 IconInformation);
            result = false;
        }
    }

    table.cursorRow = savedRow;
    table.cursorColumn = savedColumn;
    context.abortRequested = false;
    context.program.recolour(-1);
    return result;
}

} // namespace pk
