// The chart of a measurement: series taken from the protocol, axis ranges,
// ticks and the mapping onto a picture.
//
// The table layout gives one series per chosen column over the row number,
// or one column against another (X-Y). The list layout gives the answers of
// one query command over their arrival time. A cell that holds no number is
// a gap in its series, never a zero.
//
// Everything here is plain data and arithmetic on GLib only; the picture is
// drawn by chart/chart_render.h and shown by chart/view/chart_window.h.
// Texts (headers, labels) are ISO-8859-15 like every text of the program.
#pragma once

#include "base/list_model.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pk::chart {

enum class ChartMode {
    Rows,      // each chosen column over the row number
    XY,        // each chosen column over the X column
    ListQuery, // list layout: the answers of one query over their arrival time
};

// What the chart shows: its mode and the columns, each given by its header
// text or its number.
struct ChartSelection {
    ChartMode mode = ChartMode::Rows;
    std::vector<std::string> columns; // none: every column that holds a number
    std::string xColumn;              // X-Y mode
    std::string query;                // list mode; empty: the first query answered with a number
    bool operator==(const ChartSelection&) const = default;
};

// One series: points in order, a NaN in x or y is a gap.
struct Series {
    std::string name;
    int column = -1;          // the protocol column of the values (-1 in list mode)
    std::vector<double> x, y;
    std::vector<int> rows;    // the protocol row of each point
};

// The value of a cell as the table protocol's value mode reads it (a decimal
// comma counts as a point); NaN when the text does not start with a number
// or the number is not finite.
double cellValue(std::string_view text);

// ---- the protocol as a source ---------------------------------------------

// A table protocol's header of a data column: its row 0 text (a program may
// write names there), otherwise "Spalte " and its number.
std::string columnHeader(const ListModel& grid, int column);

// The data column a choice names: a header text (row 0 or the column's
// header, compared without surrounding blanks) first, then a column number.
// -1 when there is none.
int findColumn(const ListModel& grid, std::string_view choice);

// Splits a column choice typed by the user ("1;3", "U; I") into its parts.
std::vector<std::string> splitChoice(std::string_view text);

// The distinct query commands of a list protocol, in order of appearance.
std::vector<std::string> listQueries(const ListModel& list);

// Reads the series of a table protocol or a list protocol. arrival holds
// the arrival time in seconds of each list row (may be shorter or empty:
// rows without a time use their position among the answers).
std::vector<Series> extractSeries(const ListModel& protocol, bool tableLayout, const ChartSelection& selection,
                                  const std::vector<double>& arrival = {});

// Brings series read from a table protocol up to date after only the cells
// of rows first .. last changed (rows may have been appended): reads just
// those rows. False when that is not enough and the series must be read
// again (the header row changed, or a column not shown got its first number
// while every column with numbers is to be shown, or the list layout).
bool updateSeries(std::vector<Series>& series, const ListModel& grid, const ChartSelection& selection, int first,
                  int last);

// The text under the x axis: "Zeile", the X column's header, or "Zeit / s".
std::string chartXTitle(const ListModel& protocol, bool tableLayout, const ChartSelection& selection);

// ---- ranges and ticks ---------------------------------------------------------

struct Range {
    double lo = 0.0, hi = 1.0;
    double span() const { return hi - lo; }
    bool operator==(const Range&) const = default;
};

// The range of the finite x (or y) values of all series; nullopt without any.
std::optional<Range> dataRangeX(const std::vector<Series>& series);
std::optional<Range> dataRangeY(const std::vector<Series>& series);

// The range an axis shows for data: a little margin around it; a single
// value or no data at all still gives a usable range.
Range autoRange(std::optional<Range> data, double margin = 0.05);

struct Tick {
    double value;
    std::string label; // German decimal comma, SI prefix or exponent
};

// Ticks in steps of 1, 2 or 5 times a power of ten, at most about maxTicks
// of them inside the range. The labels share one SI prefix (or exponent
// where no prefix fits) chosen by the largest magnitude on the axis.
// With whole set, steps below 1 are not used (row numbers).
std::vector<Tick> axisTicks(Range range, int maxTicks, bool whole = false);

// A number as a tick label: the decimals the step needs (the same for every
// label of an axis), decimal comma, the SI prefix for 10^power (power a
// multiple of 3) appended; zero is plain "0".
std::string tickLabel(double value, double step, int power);
// The prefix (or "e" exponent) appended for 10^power.
std::string siSuffix(int power);

// ---- the picture ----------------------------------------------------------------

// Zoom and pan: an axis either follows the data or keeps a fixed range.
struct ChartView {
    bool autoX = true, autoY = true;
    Range x, y; // in effect while the axis is fixed
    bool operator==(const ChartView&) const = default;
};

// The ranges shown for the series under a view.
Range shownRangeX(const ChartView& view, const std::vector<Series>& series);
Range shownRangeY(const ChartView& view, const std::vector<Series>& series);

// Zooms a range by factor (< 1 zooms in) keeping the value at centre in
// place; pans a range by delta.
Range zoomRange(Range range, double factor, double centre);
Range panRange(Range range, double delta);

// The plot area inside the picture and the mapping of values onto it
// (y grows upwards).
struct Mapping {
    Range x, y;
    double left = 0, top = 0, width = 1, height = 1;
    double toPixelX(double v) const { return left + (v - x.lo) / x.span() * width; }
    double toPixelY(double v) const { return top + height - (v - y.lo) / y.span() * height; }
    double toValueX(double px) const { return x.lo + (px - left) / width * x.span(); }
    double toValueY(double py) const { return y.lo + (top + height - py) / height * y.span(); }
    bool inside(double px, double py) const {
        return px >= left && px <= left + width && py >= top && py <= top + height;
    }
};

// The point nearest to a pixel position, within maxDistance pixels.
struct Hit {
    int series = -1;
    int point = -1;
    double x = 0, y = 0;
};
std::optional<Hit> nearestPoint(const std::vector<Series>& series, const Mapping& mapping, double px, double py,
                                double maxDistance);

// A series reduced to what the plot width can show: pieces between gaps,
// in pixels; within one pixel column only the first, lowest, highest and
// last point are kept, so the line looks the same as with every point.
struct Pixel {
    double x, y;
    bool operator==(const Pixel&) const = default;
};
std::vector<std::vector<Pixel>> decimate(const Series& series, const Mapping& mapping);

} // namespace pk::chart
