/*
 * Turns a protocol list model into plotted series and does the axis and pixel arithmetic for the
 * chart. extractSeries hands a table to tableSeries, which resolves the chosen column texts
 * through findColumn and reads each data row with cellValue, or a list to listSeries, which pairs
 * each Return row with the Query row before it and takes x from the arrival times. updateSeries
 * patches table series in place for a changed row span instead of reading them all again. The
 * range functions, autoRange and axisTicks turn the finite points into shown ranges and 1-2-5
 * ticks sharing one SI power, and decimate reduces each series to pixel columns for drawing.
 */
#include "chart/chart_model.h"

#include "base/text.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace pk::chart {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool finitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// The part of a query row's text that names the command: the send string
// without surrounding blanks.
std::string queryKey(std::string_view text) { return trimBlanks(text); }

} // namespace

double cellValue(std::string_view text) {
    // The value mode's reading: the number the text starts with, a comma
    // standing for the point. Only the question whether there is a number
    // at all is asked here, so that text becomes a gap rather than a zero.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // The test only looks at an optional sign and then either a digit or a point or comma followed
    // by a digit: "-3" and ",5" pass, "-" and ".x" give NaN. The whole text, every comma made a
    // point, then goes to parseNumber, and a non-finite result is a gap too.
    std::size_t j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    bool digit = j < text.size() && g_ascii_isdigit(text[j]);
    bool pointDigit = j + 1 < text.size() && (text[j] == '.' || text[j] == ',') && g_ascii_isdigit(text[j + 1]);
    if (!digit && !pointDigit) return NaN;
    double v = parseNumber(replaceAll(text, ",", "."));
    return std::isfinite(v) ? v : NaN;
}

// ---- the protocol as a source ---------------------------------------------

std::string columnHeader(const ListModel& grid, int column) {
    std::string number = std::to_string(column);
    // Row 0 holds the header texts; a row 0 cell that only repeats the column's number counts as
    // no name, so column 3 holding "3" reads "Spalte 3", as does any column of an empty grid.
    std::string top = trimBlanks(grid.rowCount() > 0 ? grid.cell(0, column) : std::string());
    if (!top.empty() && top != number) return top;
    return "Spalte " + number;
}

int findColumn(const ListModel& grid, std::string_view choice) {
    std::string want = trimBlanks(choice);
    if (want.empty()) return -1;
    // Column 0 is never matched: every search starts at 1. Row 0 texts win over the model's
    // headers and a number comes last, so a column 5 whose row 0 reads "2" is chosen by "2"
    // instead of column 2.
    for (int c = 1; c < grid.columnCount(); ++c)
        if (trimBlanks(grid.cell(0, c)) == want) return c;
    for (int c = 1; c < grid.columnCount(); ++c)
        if (trimBlanks(grid.column(c).header) == want) return c;
    bool digits = std::all_of(want.begin(), want.end(), [](char ch) { return g_ascii_isdigit(ch); });
    // Fewer than six digits keeps std::stoi inside int; numbers outside 1 .. columnCount-1 give
    // -1.
    if (digits && want.size() < 6) {
        int c = std::stoi(want);
        if (c >= 1 && c < grid.columnCount()) return c;
    }
    return -1;
}

std::vector<std::string> splitChoice(std::string_view text) {
    std::vector<std::string> parts;
    // Empty parts are dropped, so "1;;3; " gives "1" and "3".
    for (const std::string& piece : split(text, ";")) {
        std::string p = trimBlanks(piece);
        if (!p.empty()) parts.push_back(p);
    }
    return parts;
}

std::vector<std::string> listQueries(const ListModel& list) {
    std::vector<std::string> queries;
    for (int r = 0; r < list.rowCount(); ++r) {
        // Column 0 holds the row label and column 1 the command; a command repeated with other
        // surrounding blanks is still listed once.
        if (list.cell(r, 0) != "Query:") continue;
        std::string q = queryKey(list.cell(r, 1));
        if (std::find(queries.begin(), queries.end(), q) == queries.end()) queries.push_back(q);
    }
    return queries;
}

namespace {

std::vector<Series> tableSeries(const ListModel& grid, const ChartSelection& selection) {
    std::vector<int> columns;
    for (const std::string& choice : selection.columns) {
        int c = findColumn(grid, choice);
        // Names that match no column or a column already taken are dropped; since only an empty
        // choice picks columns by content, a choice that matches nothing gives no series.
        if (c > 0 && std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
    }
    int xColumn = selection.mode == ChartMode::XY ? findColumn(grid, selection.xColumn) : -1;
    if (selection.columns.empty()) {
        // Every column with at least one number, the X column aside.
        for (int c = 1; c < grid.columnCount(); ++c) {
            if (c == xColumn) continue;
            for (int r = 1; r < grid.rowCount(); ++r)
                if (!std::isnan(cellValue(grid.cell(r, c)))) {
                    columns.push_back(c);
                    break;
                }
        }
    }
    std::vector<double> xs;
    // Row 0 is the header, so point i of every series is row i+1, and a grid holding only a header
    // gives empty series.
    const int rows = std::max(0, grid.rowCount() - 1);
    xs.reserve(rows);
    for (int r = 1; r < grid.rowCount(); ++r) {
        // In X-Y mode without a found X column every x is NaN, so all points are gaps; in row mode
        // x is the row number itself.
        if (selection.mode == ChartMode::XY)
            xs.push_back(xColumn > 0 ? cellValue(grid.cell(r, xColumn)) : NaN);
        else
            xs.push_back(r);
    }
    std::vector<Series> result;
    for (int c : columns) {
        Series s;
        s.name = columnHeader(grid, c);
        s.column = c;
        s.x = xs;
        s.y.reserve(rows);
        s.rows.reserve(rows);
        for (int r = 1; r < grid.rowCount(); ++r) {
            s.y.push_back(cellValue(grid.cell(r, c)));
            s.rows.push_back(r);
        }
        result.push_back(std::move(s));
    }
    return result;
}

std::vector<Series> listSeries(const ListModel& list, const ChartSelection& selection,
                               const std::vector<double>& arrival) {
    std::string query = queryKey(selection.query);
    if (query.empty()) {
        // The first query that was answered with a number (an identity
        // query at the start of a program is no measurement).
        std::string current;
        // The scan tracks the command of the latest Query row, which a Comnd row forgets, and
        // stops at the first Return row answering such a command with a number.
        for (int r = 0; r < list.rowCount() && query.empty(); ++r) {
            std::string label = list.cell(r, 0);
            if (label == "Query:") current = queryKey(list.cell(r, 1));
            else if (label == "Comnd:") current.clear();
            else if (label == "Return:" && !current.empty() && !std::isnan(cellValue(list.cell(r, 1)))) query = current;
        }
        if (query.empty()) {
            // With no numeric answer anywhere the first listed query is shown anyway, its values
            // all gaps.
            std::vector<std::string> all = listQueries(list);
            if (all.empty()) return {};
            query = all.front();
        }
    }
    Series s;
    s.name = query;
    bool ours = false;
    int answers = 0;
    for (int r = 0; r < list.rowCount(); ++r) {
        std::string label = list.cell(r, 0);
        if (label == "Return:") {
            // A Return row belongs to the latest Query row until a Comnd row or another query
            // comes between.
            if (!ours) continue;
            ++answers;
            double t = r < static_cast<int>(arrival.size()) ? arrival[r] : NaN;
            // Rows without a finite arrival time fall back to the answer count, so the third
            // answer sits at x 3.
            s.x.push_back(std::isfinite(t) ? t : answers);
            s.y.push_back(cellValue(list.cell(r, 1)));
            s.rows.push_back(r);
        } else if (label == "Query:") {
            ours = queryKey(list.cell(r, 1)) == query;
        } else if (label == "Comnd:") {
            ours = false;
        }
    }
    return {std::move(s)};
}

} // namespace

std::vector<Series> extractSeries(const ListModel& protocol, bool tableLayout, const ChartSelection& selection,
                                  const std::vector<double>& arrival) {
    // A list layout always yields the list series whatever the mode; a table in list-query mode
    // yields none.
    if (!tableLayout || selection.mode == ChartMode::ListQuery) {
        if (tableLayout) return {};
        return listSeries(protocol, selection, arrival);
    }
    return tableSeries(protocol, selection);
}

std::string chartXTitle(const ListModel& protocol, bool tableLayout, const ChartSelection& selection) {
    if (!tableLayout) return "Zeit / s";
    if (selection.mode != ChartMode::XY) return "Zeile";
    int c = findColumn(protocol, selection.xColumn);
    // An X choice that matches no column is titled with the choice text as typed.
    return c > 0 ? columnHeader(protocol, c) : selection.xColumn;
}

bool updateSeries(std::vector<Series>& series, const ListModel& grid, const ChartSelection& selection, int first,
                  int last) {
    // first below 1 includes the header row, whose change can rename or re-select columns, so the
    // series must be read again.
    if (selection.mode == ChartMode::ListQuery || first < 1) return false;
    const bool xy = selection.mode == ChartMode::XY;
    const int xColumn = xy ? findColumn(grid, selection.xColumn) : -1;
    const int rows = std::max(0, grid.rowCount() - 1);
    for (const Series& s : series)
        if (s.column < 1 || s.column >= grid.columnCount()) return false;
    last = std::min(last, rows);
    // With every numeric column to be shown, a hidden column that gets a number in the changed
    // rows would have to appear as a new series.
    if (selection.columns.empty()) {
        std::vector<bool> shown(grid.columnCount(), false);
        for (const Series& s : series) shown[s.column] = true;
        for (int r = first; r <= last; ++r)
            for (int c = 1; c < grid.columnCount(); ++c)
                if (!shown[c] && c != xColumn && !std::isnan(cellValue(grid.cell(r, c)))) return false;
    }
    for (Series& s : series) {
        const int had = static_cast<int>(s.y.size());
        if (had > rows) return false; // rows went away: read again
        // Series point r-1 is row r, so appended rows are first padded with gaps; e.g. 10 points
        // and 12 data rows with span 11 .. 12 push rows 11 and 12, then the loop below fills y[10]
        // and y[11].
        for (int r = had + 1; r <= rows; ++r) {
            s.x.push_back(xy ? NaN : r);
            s.y.push_back(NaN);
            s.rows.push_back(r);
        }
        for (int r = first; r <= last; ++r) {
            s.y[r - 1] = cellValue(grid.cell(r, s.column));
            if (xy) s.x[r - 1] = xColumn > 0 ? cellValue(grid.cell(r, xColumn)) : NaN;
        }
    }
    return true;
}

// ---- ranges and ticks ---------------------------------------------------------

namespace {

std::optional<Range> rangeOf(const std::vector<Series>& series, bool ofX) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const Series& s : series)
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            // Only points finite in both coordinates count, so a y whose x is a gap does not widen
            // the y range.
            if (!finitePoint(s.x[i], s.y[i])) continue;
            double v = ofX ? s.x[i] : s.y[i];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // lo above hi means both still hold the starting infinities: no finite point was seen.
    if (lo > hi) return std::nullopt;
    return Range{lo, hi};
}

} // namespace

std::optional<Range> dataRangeX(const std::vector<Series>& series) { return rangeOf(series, true); }
std::optional<Range> dataRangeY(const std::vector<Series>& series) { return rangeOf(series, false); }

Range autoRange(std::optional<Range> data, double margin) {
    if (!data) return Range{0.0, 1.0};
    Range r = *data;
    // The relative test catches values equal within rounding; e.g. 5 alone gives 4.5 .. 5.5 and 0
    // alone gives -1 .. 1, while 0 .. 10 with the default margin gives -0.5 .. 10.5.
    if (r.span() <= std::max(std::fabs(r.lo), std::fabs(r.hi)) * 1e-12 || r.span() == 0.0) {
        // One value (or values equal within rounding): a range around it.
        double v = (r.lo + r.hi) / 2;
        double half = v == 0.0 ? 1.0 : std::fabs(v) * 0.1;
        return Range{v - half, v + half};
    }
    double pad = r.span() * margin;
    return Range{r.lo - pad, r.hi + pad};
}

std::string siSuffix(int power) {
    switch (power) {
    case -15: return "f";
    case -12: return "p";
    case -9: return "n";
    case -6: return "\xb5"; // micro sign in ISO-8859-15
    case -3: return "m";
    case 0: return "";
    case 3: return "k";
    case 6: return "M";
    case 9: return "G";
    case 12: return "T";
    // Powers without a letter, such as -18 or 15, are written as an exponent: "e-18".
    default: return "e" + std::to_string(power);
    }
}

std::string tickLabel(double value, double step, int power) {
    const double scale = std::pow(10.0, power);
    double v = value / scale;
    double s = std::fabs(step / scale);
    // As many decimals as the step needs: 0.25 needs two, 5 none.
    int decimals = 0;
    // For step 0.25 the loop tries 0.25 and 2.5 and stops at 25, giving two decimals; it is capped
    // at 12 for steps that never come out whole.
    while (decimals < 12) {
        double scaled = s * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, scaled)) break;
        ++decimals;
    }
    // Zero needs neither decimals nor a prefix (and never reads "-0").
    if (std::fabs(v) < s * 1e-6) return "0";
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    char buffer[G_ASCII_DTOSTR_BUF_SIZE + 64];
    g_ascii_formatd(buffer, sizeof buffer, format, v);
    // g_ascii_formatd writes a point whatever the locale, which is then swapped for the comma;
    // value 2500 with step 500 and power 3 reads "2,5k".
    return replaceAll(buffer, ".", ",") + siSuffix(power);
}

std::vector<Tick> axisTicks(Range range, int maxTicks, bool whole) {
    std::vector<Tick> ticks;
    if (!std::isfinite(range.lo) || !std::isfinite(range.hi) || !(range.hi > range.lo)) return ticks;
    maxTicks = std::max(2, maxTicks);
    const double raw = range.span() / maxTicks;
    // The step is the smallest of 1, 2, 5 or 10 times the power of ten below the raw step that
    // reaches it: range 0 .. 10 with 5 ticks has raw step 2, so step 2 and ticks 0, 2, .. 10.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * magnitude >= raw * (1 - 1e-9)) {
            step = m * magnitude;
            break;
        }
    if (whole) step = std::max(step, 1.0);
    const double biggest = std::max(std::fabs(range.lo), std::fabs(range.hi));
    // Plain numbers from 0,01 to 9999 (row numbers stay row numbers), a
    // prefix outside.
    int power = biggest >= 1e4 || biggest < 1e-2 ? static_cast<int>(std::floor(std::log10(biggest) / 3.0)) * 3 : 0;
    // The step decides where the last digits are: a prefix that would need
    // more than three decimals moves down (0..65535 stays "k", a span of
    // 1 around 1e6 would not).
    while (power > -18 && step / std::pow(10.0, power) < 1e-3 * (1 - 1e-9)) power -= 3;
    // first is the lowest multiple of the step at or above lo; the 1e-9 slack lets a value just
    // below a multiple through rounding still start there.
    const double first = std::ceil(range.lo / step - 1e-9) * step;
    for (int i = 0;; ++i) {
        double v = first + i * step;
        if (v > range.hi + step * 1e-9 || i > 4 * maxTicks + 4) break;
        // Snapping near-zero sums to exactly 0 keeps a value like 3 * 0.1 - 0.3 from carrying a
        // tiny sign into its label.
        if (std::fabs(v) < step * 1e-9) v = 0.0;
        ticks.push_back(Tick{v, tickLabel(v, step, power)});
    }
    return ticks;
}

// ---- the picture ----------------------------------------------------------------

Range shownRangeX(const ChartView& view, const std::vector<Series>& series) {
    // The x axis gets no margin, so the data touch the left and right edges; y gets the default 5
    // %.
    return view.autoX ? autoRange(dataRangeX(series), 0.0) : view.x;
}

Range shownRangeY(const ChartView& view, const std::vector<Series>& series) {
    return view.autoY ? autoRange(dataRangeY(series)) : view.y;
}

Range zoomRange(Range range, double factor, double centre) {
    // e.g. range 0 .. 10, factor 0.5, centre 4 gives 2 .. 7.
    Range r{centre - (centre - range.lo) * factor, centre + (range.hi - centre) * factor};
    // Not below what a double can still tell apart around the centre.
    double least = std::max(std::fabs(centre), 1e-300) * 1e-12;
    // A range too narrow or not finite is refused and the old range comes back unchanged, as
    // panRange does for a non-finite shift.
    if (!(r.span() > least)) return range;
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi)) return range;
    return r;
}

Range panRange(Range range, double delta) {
    Range r{range.lo + delta, range.hi + delta};
    return std::isfinite(r.lo) && std::isfinite(r.hi) ? r : range;
}

std::optional<Hit> nearestPoint(const std::vector<Series>& series, const Mapping& mapping, double px, double py,
                                double maxDistance) {
    std::optional<Hit> best;
    // Distances are compared squared; with <=, a later point at the same distance replaces an
    // earlier one, and nothing farther than maxDistance is taken.
    double bestDistance = maxDistance * maxDistance;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const Series& ser = series[s];
        for (std::size_t i = 0; i < ser.x.size() && i < ser.y.size(); ++i) {
            if (!finitePoint(ser.x[i], ser.y[i])) continue;
            double dx = mapping.toPixelX(ser.x[i]) - px;
            double dy = mapping.toPixelY(ser.y[i]) - py;
            double d = dx * dx + dy * dy;
            if (d <= bestDistance) {
                bestDistance = d;
                best = Hit{static_cast<int>(s), static_cast<int>(i), ser.x[i], ser.y[i]};
            }
        }
    }
    return best;
}

std::vector<std::vector<Pixel>> decimate(const Series& series, const Mapping& mapping) {
    std::vector<std::vector<Pixel>> pieces;
    std::vector<Pixel> piece;
    // The run of points in the current pixel column.
    bool open = false;
    double column = 0;
    Pixel first{}, low{}, high{}, last{};
    // e.g. points in one pixel column with y 5, 9, 2, 6 keep all four as first, largest, smallest
    // and last y; twenty points there would also keep only four, and add drops a pixel equal to
    // the one just kept, so a lone point is kept once.
    auto flush = [&] {
        if (!open) return;
        auto add = [&](Pixel p) {
            if (piece.empty() || !(piece.back() == p)) piece.push_back(p);
        };
        add(first);
        // Lowest and highest in the order they came, so the line does not
        // jump back.
        if (low.x <= high.x) {
            add(low);
            add(high);
        } else {
            add(high);
            add(low);
        }
        add(last);
        open = false;
    };
    auto endPiece = [&] {
        flush();
        if (!piece.empty()) pieces.push_back(std::move(piece));
        piece.clear();
    };
    // Far outside the picture a coordinate is clamped, so the drawing
    // library never meets numbers it cannot hold.
    const double limit = 1e6;
    for (std::size_t i = 0; i < series.x.size() && i < series.y.size(); ++i) {
        // A non-finite point ends the current piece, so a gap breaks the line rather than being
        // bridged.
        if (!finitePoint(series.x[i], series.y[i])) {
            endPiece();
            continue;
        }
        Pixel p{std::clamp(mapping.toPixelX(series.x[i]), -limit, limit),
                std::clamp(mapping.toPixelY(series.y[i]), -limit, limit)};
        double col = std::floor(p.x);
        // A run lasts only while points stay in the same floor(x) column; a series going back in x
        // opens a new run at each column change.
        if (open && col == column) {
            if (p.y > low.y) low = p; // pixel y grows downwards: "low" is the largest y
            if (p.y < high.y) high = p;
            last = p;
            continue;
        }
        flush();
        open = true;
        column = col;
        first = low = high = last = p;
    }
    endPiece();
    return pieces;
}

} // namespace pk::chart
