/*
 * Converts list rows to and from the *.cml, *.run and "RunList" texts. The file readers walk the
 * text with forEachFileLine and cut each line into tab fields with fields(). The file writers pass
 * every cell through cleanField inside appendLine, so a cell's own tab or line break cannot add a
 * field or a line. The program format adds an optional "254" info line and a trailing saved kind,
 * which parseProgramText and programText handle symmetrically.
 */
#include "lists/list_format.h"

#include "base/text.h"

namespace pk {

namespace {

// Calls `line` with each line of a file's text (LF, CR LF, CR or NUL end a
// line), without copying them.
template <typename F> void forEachFileLine(std::string_view data, F&& line) {
    // start marks the first byte of the line being collected, while i scans ahead to its
    // terminator.
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < data.size()) {
        char c = data[i];
        if (c != '\n' && c != '\r' && c != '\0') {
            ++i;
            continue;
        }
        line(data.substr(start, i - start));
        // A CR directly followed by LF counts as one terminator. Without this step "a\r\nb" would
        // yield an empty line between "a" and "b".
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        start = ++i;
    }
    // Text after the last terminator is a line too. Text that ends in a terminator leaves start
    // equal to the size, so no empty line is added.
    if (start < data.size()) line(data.substr(start));
}

} // namespace

std::vector<std::string> splitFileLines(std::string_view data) {
    std::vector<std::string> lines;
    forEachFileLine(data, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string cleanField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r' || c == '\0') c = ' ';
    return out;
}

namespace {

// Fields beyond columns are dropped, but nothing is padded. For example, "x\ty" with 4 columns
// gives only two fields, so rows may be shorter than the list's columns.
std::vector<std::string> fields(std::string_view line, std::size_t columns) {
    std::vector<std::string> f = split(line, "\t");
    if (f.size() > columns) f.resize(columns);
    return f;
}

void appendLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += '\t';
        out += cleanField(cells[i]);
    }
    out += '\n';
}

} // namespace

std::vector<std::vector<std::string>> parseCommandListText(std::string_view data) {
    std::vector<std::vector<std::string>> rows;
    forEachFileLine(data, [&rows](std::string_view line) { rows.push_back(fields(line, 4)); });
    return rows;
}

std::string commandListText(const CommandList& list) {
    std::string out;
    for (int r = 0; r < list.rowCount(); ++r) appendLine(out, list.rowCells(r));
    return out;
}

// A line whose first field parses to 254 sets info and is not a row, and a later such line
// replaces an earlier one. Exactly four tabs mean a saved kind trails the columns:
// "1\tx\t100\tp\t3" gives savedKind 3 and the row "1","x","100","p". Other lines get 0, and rows
// and savedKinds stay index-parallel.
ProgramFileContent parseProgramText(std::string_view data) {
    ProgramFileContent content;
    forEachFileLine(data, [&content](std::string_view line) {
        std::size_t tab = line.find('\t');
        if (parseInt(line.substr(0, tab)) == 254) {
            content.info = tab == std::string_view::npos ? std::string() : std::string(line.substr(tab + 1));
            return;
        }
        std::string_view text = line;
        int savedKind = 0;
        if (countOccurrences(text, "\t") == 4) {
            std::size_t last = text.rfind('\t');
            savedKind = parseInt(text.substr(last + 1));
            text = text.substr(0, last);
        }
        content.rows.push_back(fields(text, 5));
        content.savedKinds.push_back(savedKind);
    });
    return content;
}

std::string programText(const Program& program, std::string_view info) {
    std::string out;
    if (!info.empty()) {
        // The info text's own lines are joined by tabs; only line breaks would harm.
        std::string text(info);
        for (char& c : text)
            if (c == '\n' || c == '\r' || c == '\0') c = ' ';
        out += "254\t" + text + "\n";
    }
    for (int r = 0; r < program.rowCount(); ++r) {
        std::vector<std::string> cells = program.rowCells(r);
        cells.resize(Program::ColSendString); // the send string is rebuilt before a run
        int saved = program.savedKind(r);
        // Only a comment line that has a saved kind gets the extra field, which is what lets
        // parseProgramText tell it apart by its tab count.
        if (program.kind(r) == KindComment && saved != 0) cells.push_back(kindText(saved));
        appendLine(out, cells);
    }
    return out;
}

std::string runListText(const Program& program) {
    std::string out = "RunList\r\n";
    for (int r : program.selectedRows()) {
        std::vector<std::string> cells = program.rowCells(r);
        for (std::string& c : cells) c = cleanField(c);
        // Fields are joined by LF and records end in CR LF. cleanField has already turned any LF
        // or CR inside a cell into a blank, so both separators stay unambiguous.
        out += join(cells, "\n") + "\r\n";
    }
    return out;
}

std::optional<std::vector<std::string>> parseRunListText(std::string_view text) {
    if (text.substr(0, 7) != "RunList") return std::nullopt;
    std::size_t header = text.find("\r\n");
    std::string_view rest = header == std::string_view::npos ? std::string_view() : text.substr(header + 2);
    std::vector<std::string> records = split(rest, "\r\n");
    records.pop_back(); // the text after the last "\r\n" is no record
    return records;
}

// For each row, every rename whose kind matches and whose outdated name occurs in column 1
// replaces all occurrences. For example, a KindOpenPort row with "OpenCom 3" becomes "OpenPort 3".
// Rows of other kinds are left alone even when they contain those names.
bool correctPortCommands(ListModel& list) {
    static constexpr struct {
        int kind;
        std::string_view outdated, name;
    } renames[] = {
        {KindOpenPort, "OpenCom", "OpenPort"},
        {KindClosePort, "CloseCom", "ClosePort"},
        {KindChangePort, "ChangeCom", "ChangePort"},
    };
    bool changed = false;
    for (int r = 0; r < list.rowCount(); ++r) {
        int kind = parseKind(list.cell(r, 0));
        for (const auto& rename : renames) {
            if (kind != rename.kind) continue;
            std::string command = list.cell(r, 1);
            if (!contains(command, rename.outdated)) continue;
            list.setCell(r, 1, replaceAll(command, rename.outdated, rename.name));
            changed = true;
        }
    }
    return changed;
}

} // namespace pk
