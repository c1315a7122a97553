// The protocol window's list: the record of a run, in list or table layout.
//
// In the list layout every exchange with a device is one row of four
// columns with an icon per row. In the table layout the list is a grid of
// measured values: row 0 and column 0 carry the row and column numbers,
// the data cells are filled by the table protocol (protocol/table_protocol.h).
//
// Besides the rows the model keeps what the protocol window shows around
// them: the layout, the "Datei:" field, the pressed state of the clipboard
// button and the limit indicator. The window listens to the signals below;
// the operations that fill and clear the protocol live in
// protocol/protocol_output.h.
#pragma once

#include "base/list_model.h"
#include "base/signal.h"

#include <string>
#include <vector>

namespace pk {

// The icon in front of a list row; the front end maps these to pictures.
enum ProtocolIcon : int {
    NoProtocolIcon = -1,
    IconExclamation = 0, // red exclamation mark: a command sent (kinds 0, 12, 13)
    IconQuestionMark = 1, // blue question mark: a query sent (kind 1)
    IconEquals = 2,      // green equals sign: an answer received (kind 255)
};

// The icon for the kind number a row is recorded with.
ProtocolIcon protocolIconForKind(int kind);

enum class ProtocolLayout { List, Table };

inline constexpr Colour TableHeaderText = rgb(255, 255, 255);
inline constexpr Colour TableHeaderBackground = rgb(0, 0, 170);
inline constexpr Colour TableShadeBackground = rgb(205, 251, 222);

class Protocol : public ListModel {
public:
    // Columns of the list layout.
    enum ListColumn { ColLabel = 0, ColText = 1, ColPause = 2, ColInfo = 3 };

    // Starts in the list layout; the layout is set again from the protocol
    // mode when the protocol window is built (layoutPending).
    Protocol();

    ProtocolLayout layout() const { return layout_; }
    bool tableLayout() const { return layout_ == ProtocolLayout::Table; }

    // Rebuilds the list for the list layout: no rows, the four columns.
    void buildListLayout();
    // Rebuilds the list for the table layout: column 0, data columns
    // 1 .. dataColumns of the given width, and the header row 0 showing the
    // column numbers.
    void buildTableLayout(int dataColumns, int width);
    // Table layout: adds a data column after the last one; its header and
    // its cell in row 0 show its index. Returns the index.
    int addDataColumn(int width);
    // Table layout: appends the data rows rowCount() .. last, each showing
    // its index in column 0. One notification for all of them.
    void appendDataRows(int last);
    // Table layout: removes the data columns first .. end.
    void removeDataColumnsFrom(int first);
    // Removes a row; in the table layout the shading of later columns
    // follows the remaining rows.
    void removeProtocolRow(int row);

    // True until the layout has been set from the protocol mode for the
    // window that shows the list (at its creation).
    bool layoutPending() const { return layoutPending_; }
    void setLayoutPending(bool pending) { layoutPending_ = pending; }

    // The "Datei:" field of the window.
    const std::string& fileField() const { return fileField_; }
    void setFileField(std::string text);

    // The clipboard button shown pressed while a copy is made.
    bool clipboardPressed() const { return clipboardPressed_; }
    void setClipboardPressed(bool pressed);

    // List layout options of the window. Time stamps: a first column
    // "Zeit" with the local time of each row recorded while they are on.
    // Hex trace: under each "Comnd:", "Query:" and "Return:" row the bytes
    // that went over the line. CSV in the international form ("," and ".")
    // instead of the German one (";" and ",").
    bool timestamps() const { return timestamps_; }
    void setTimestamps(bool on);
    bool hexTrace() const { return hexTrace_; }
    void setHexTrace(bool on);
    bool csvInternational() const { return csvInternational_; }
    void setCsvInternational(bool on);
    // The model column of a list-layout column (shifted by the time column).
    int listColumn(int column) const { return column + (timestamps_ && layout_ == ProtocolLayout::List ? 1 : 0); }
    // Hex trace rows are marked, so texts for "the last row" skip them.
    static constexpr int TraceRowData = 1;
    bool isTraceRow(int row) const { return rowData(row) == TraceRowData; }

    // The limit indicator: the warning picture while the table's limits
    // have been exceeded.
    bool limitWarning() const { return limitWarning_; }
    void setLimitWarning(bool warning);

    // Table layout colours follow a rule rather than being stored per cell.
    CellStyle cellStyle(int row, int column) const override;

    Signal<> layoutChanged;
    Signal<> fileFieldChanged;
    Signal<> clipboardButtonChanged;
    Signal<> limitIndicatorChanged;
    Signal<> optionsChanged; // time stamps, hex trace, CSV form
    // The window is to show its clipboard menu, or its row menu for the
    // current row (protocol/protocol_routes.h).
    Signal<> clipboardMenuRequested;
    Signal<> rowMenuRequested;

private:
    ProtocolLayout layout_ = ProtocolLayout::List;
    bool layoutPending_ = true;
    std::string fileField_;
    bool clipboardPressed_ = false;
    bool limitWarning_ = false;
    bool timestamps_ = false;
    bool hexTrace_ = false;
    bool csvInternational_ = false;
    // Per column of the table: the number of rows that existed when the
    // column was added after the layout had been set (their even rows are
    // shaded); 0 for the columns of the layout itself.
    std::vector<int> shadedRows_;
};

} // namespace pk
