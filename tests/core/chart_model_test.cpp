/*
 * Tests the chart code against table and list protocols: tick labels, cell reading, column lookup,
 * and series extraction in rows, XY and list-query modes. It also covers incremental updates
 * through ChartFeed, decimation to pixels, zoom, pan, pointer lookup and image export. The
 * ChartTable fixture builds one five-row table, and SetUp gives each TEST_F a fresh copy. Expected
 * values are traced from the fixture cells or from the inputs given inline.
 */
#include "chart/chart_feed.h"
#include "chart/chart_model.h"
#include "chart/chart_render.h"
#include "protocol/protocol.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace pk::chart {
namespace {

// Reduces ticks to their labels so a whole axis can be compared with one EXPECT_EQ.
std::vector<std::string> labels(const std::vector<Tick>& ticks) {
    std::vector<std::string> out;
    for (const Tick& t : ticks) out.push_back(t.label);
    return out;
}

TEST(ChartTicks, OneTwoFiveStepsWithPrefixesAndDecimalComma) {
    // Labels of one axis share their decimals; zero is plain "0".
    struct Case {
        Range range;
        // This is not a hard cap on the labels: the first case gets six labels for a maxTicks of
        // 5.
        int maxTicks;
        std::vector<std::string> expected;
    } cases[] = {
        {{0, 1}, 5, {"0", "0,2", "0,4", "0,6", "0,8", "1,0"}},
        {{-3.2, 7.9}, 6, {"-2", "0", "2", "4", "6"}},
        {{1e-9, 3e-9}, 5, {"1,0n", "1,5n", "2,0n", "2,5n", "3,0n"}},
        {{0, 65535}, 6, {"0", "20k", "40k", "60k"}},
        {{0, 65535}, 10, {"0", "10k", "20k", "30k", "40k", "50k", "60k"}},
        {{-0.002, 0.001}, 5, {"-2m", "-1m", "0", "1m"}},
        {{0, 1000}, 5, {"0", "200", "400", "600", "800", "1000"}},
        {{-0.04, 0.02}, 3, {"-0,04", "-0,02", "0", "0,02"}},
        {{0, 2.5e-6}, 5, {"0", "0,5\xb5", "1,0\xb5", "1,5\xb5", "2,0\xb5", "2,5\xb5"}},
        {{1e15, 3e15}, 4, {"1,0e15", "1,5e15", "2,0e15", "2,5e15", "3,0e15"}},
        // A narrow span far from zero: the prefix follows the step, so
        // neighbouring labels differ.
        {{1e6, 1e6 + 1}, 5, {"1000000,0", "1000000,2", "1000000,4", "1000000,6", "1000000,8", "1000001,0"}},
        // A single point and all-equal values come through the auto range.
        {autoRange(Range{5, 5}), 5, {"4,6", "4,8", "5,0", "5,2", "5,4"}},
        {autoRange(Range{0, 0}), 4, {"-1,0", "-0,5", "0", "0,5", "1,0"}},
        {autoRange(std::nullopt), 5, {"0", "0,2", "0,4", "0,6", "0,8", "1,0"}},
    };
    // Each failure streams its range, so the message names which case produced the wrong labels.
    for (const Case& c : cases)
        EXPECT_EQ(labels(axisTicks(c.range, c.maxTicks)), c.expected) << c.range.lo << " .. " << c.range.hi;
    // Row numbers: no ticks between two rows.
    EXPECT_EQ(labels(axisTicks({1, 3}, 10, true)), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(ChartTicks, StayInsideTheRangeAndRefuseBrokenRanges) {
    for (Range r : {Range{-3.2, 7.9}, Range{0.001, 0.0013}, Range{-1e-12, 1e-12}, Range{17, 65535}}) {
        std::vector<Tick> ticks = axisTicks(r, 8);
        ASSERT_GE(ticks.size(), 2u) << r.lo;
        EXPECT_LE(ticks.size(), 17u);
        for (const Tick& t : ticks) {
            // A tolerance of a billionth of the span lets a tick lie on a boundary despite
            // rounding in its computed value.
            EXPECT_GE(t.value, r.lo - r.span() * 1e-9);
            EXPECT_LE(t.value, r.hi + r.span() * 1e-9);
        }
    }
    // Empty, reversed, infinite and NaN ranges all give no ticks instead of a degenerate axis.
    EXPECT_TRUE(axisTicks(Range{1, 1}, 5).empty());
    EXPECT_TRUE(axisTicks(Range{2, 1}, 5).empty());
    EXPECT_TRUE(axisTicks(Range{0, INFINITY}, 5).empty());
    EXPECT_TRUE(axisTicks(Range{NAN, 1}, 5).empty());
}

TEST(ChartCells, NumbersAreReadAsTheValueModeReadsThemAndTextIsAGap) {
    struct Case {
        const char* text;
        double value; // NaN: a gap
    } cases[] = {
        {"1.25", 1.25}, {"1,25", 1.25},   {"  -3.50E+1", -35}, {"0", 0},         {".5", 0.5},
        {"12V", 12},    {"-0,5", -0.5},   {"NaN", NAN},        {"+Infinity", NAN}, {"-Infinity", NAN},
        {"", NAN},      {"   ", NAN},     {"abc", NAN},        {"U=1,25V", NAN}, {"-", NAN},
        {".", NAN},     {"0x10", 0},      {"1e999", NAN},
    };
    // Leading blanks, either decimal mark and trailing units are accepted. Text before the number,
    // lone signs or points, non-finite words and an overflowing 1e999 all give NaN. '0x10' gives
    // 0, so reading stops at the x.
    for (const Case& c : cases) {
        double v = cellValue(c.text);
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(v)) << '"' << c.text << "\" gave " << v;
        else
            EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
    }
}

// A table protocol of three data columns: column 1 a sweep, column 2 named
// "U/V" in row 0 with a text cell in it, column 3 empty but for row 2.
class ChartTable : public ::testing::Test {
protected:
    // setCell(r + 1, c + 1) fills rows 1 to 5 and columns 1 to 4, leaving row 0 for headers and
    // column 0 for row numbers.
    void SetUp() override {
        grid.buildTableLayout(4, 60);
        grid.appendDataRows(5);
        // Column 1 holds 0 to 4; column 2 holds numbers with the text Fehler in row 3 and an empty
        // row 5. Column 3 has only a 7 in row 2, and column 4 is empty.
        const char* cells[][4] = {
            {"0", "1.5", "", ""}, {"1", "2.5", "7", ""}, {"2", "Fehler", "", ""}, {"3", "4.5", "", ""}, {"4", "", "", ""},
        };
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) grid.setCell(r + 1, c + 1, cells[r][c]);
        grid.setCell(0, 2, "U/V");
    }
    Protocol grid;
};

// A column is found by its trimmed header text or by its number 1 to 4; 0, 5, unknown text and an
// empty name give -1.
TEST_F(ChartTable, ColumnsAreFoundByHeaderTextOrNumber) {
    EXPECT_EQ(findColumn(grid, "U/V"), 2);
    EXPECT_EQ(findColumn(grid, " U/V "), 2);
    EXPECT_EQ(findColumn(grid, "1"), 1);
    EXPECT_EQ(findColumn(grid, "4"), 4);
    EXPECT_EQ(findColumn(grid, "2"), 2); // its row 0 text changed, its number still names it
    EXPECT_EQ(findColumn(grid, "5"), -1);
    EXPECT_EQ(findColumn(grid, "0"), -1); // the row numbers are no series
    EXPECT_EQ(findColumn(grid, "I/A"), -1);
    EXPECT_EQ(findColumn(grid, ""), -1);
    EXPECT_EQ(columnHeader(grid, 2), "U/V");
    EXPECT_EQ(columnHeader(grid, 3), "Spalte 3");
    // Each part is trimmed, and the empty part between two consecutive semicolons is dropped.
    EXPECT_EQ(splitChoice(" 1; U/V ;;3"), (std::vector<std::string>{"1", "U/V", "3"}));
}

TEST_F(ChartTable, RowsModeGivesGapsForTextAndEmptyCells) {
    ChartSelection sel;
    sel.columns = {"U/V", "3"};
    // In rows mode, x is the row number 1 to 5 for every data row and y is the cell value or NaN.
    std::vector<Series> s = extractSeries(grid, true, sel);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].name, "U/V");
    EXPECT_EQ(s[0].column, 2);
    EXPECT_EQ(s[0].x, (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(s[0].rows, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(s[0].y[0], 1.5);
    EXPECT_EQ(s[0].y[1], 2.5);
    EXPECT_TRUE(std::isnan(s[0].y[2])); // "Fehler" is a gap, not a zero
    EXPECT_EQ(s[0].y[3], 4.5);
    EXPECT_TRUE(std::isnan(s[0].y[4]));
    EXPECT_EQ(s[1].name, "Spalte 3");
    // The y range covers only numeric cells: 1.5 from column 2, row 1, up to 7 from column 3, row
    // 2.
    EXPECT_EQ(dataRangeY(s), (Range{1.5, 7}));
}

TEST_F(ChartTable, WithoutAChoiceEveryColumnHoldingANumberIsShown) {
    // Column 4 holds no number, so three series result; a choice that names no known column yields
    // none instead of falling back to all.
    std::vector<Series> s = extractSeries(grid, true, ChartSelection{});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].column, 1);
    EXPECT_EQ(s[1].column, 2);
    EXPECT_EQ(s[2].column, 3);
    ChartSelection unknown;
    unknown.columns = {"nicht da"};
    EXPECT_TRUE(extractSeries(grid, true, unknown).empty());
}

TEST_F(ChartTable, XYModeTakesXFromAColumnAndSkipsItsGaps) {
    ChartSelection sel;
    sel.mode = ChartMode::XY;
    sel.xColumn = "1";
    std::vector<Series> s = extractSeries(grid, true, sel);
    ASSERT_EQ(s.size(), 2u); // column 1 is the X column, column 4 holds no number
    // x takes column 1 for every row, 0 to 4, gaps included. Column 2 has y values only in rows 1,
    // 2 and 4, and column 3 only in row 2, so their x values 0, 1 and 3 give the range 0 to 3
    // below.
    EXPECT_EQ(s[0].x, (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(dataRangeX(s), (Range{0, 3})); // rows without a y value do not widen x
    sel.xColumn = "nicht da";
    s = extractSeries(grid, true, sel);
    // With an X column that does not exist, no row has an x value, so there is no x range.
    EXPECT_FALSE(dataRangeX(s).has_value());
}

TEST_F(ChartTable, WritesDuringARunAreReadRowByRowAndMatchAFullRead) {
    ChartFeed feed(grid);
    int lastRow = 5;
    // The first pass uses all columns in rows mode and the second uses XY mode with U/V over
    // column 1; the second pass writes text where the first wrote a number.
    for (ChartSelection sel : {ChartSelection{}, ChartSelection{ChartMode::XY, {"U/V"}, "1", ""}}) {
        std::vector<Series> series = extractSeries(grid, true, sel);
        feed.take();
        // A run writes cells and appends rows, one at a time.
        grid.setCell(2, 2, lastRow == 5 ? "-1,5" : "Text");
        lastRow += 2;
        // Appending rows and writing into them is not structural, so the changed span runs from
        // row 2 to the last row written.
        grid.appendDataRows(lastRow);
        grid.setCell(lastRow, 1, "9");
        grid.setCell(lastRow, 2, "3.25");
        EXPECT_TRUE(feed.dirty());
        EXPECT_FALSE(feed.structural());
        EXPECT_EQ(feed.changedFirst(), 2);
        EXPECT_EQ(feed.changedLast(), lastRow);
        // The patched series must equal a fresh full extract, both in their rows and in each x and
        // y value.
        ASSERT_TRUE(updateSeries(series, grid, sel, feed.changedFirst(), feed.changedLast()));
        std::vector<Series> fresh = extractSeries(grid, true, sel);
        ASSERT_EQ(series.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(series[i].rows, fresh[i].rows);
            ASSERT_EQ(series[i].y.size(), fresh[i].y.size());
            for (std::size_t k = 0; k < fresh[i].y.size(); ++k) {
                // NaN never equals itself, so two gaps count as a match only through isnan.
                EXPECT_TRUE(series[i].y[k] == fresh[i].y[k] || (std::isnan(series[i].y[k]) && std::isnan(fresh[i].y[k])));
                EXPECT_TRUE(series[i].x[k] == fresh[i].x[k] || (std::isnan(series[i].x[k]) && std::isnan(fresh[i].x[k])));
            }
        }
        feed.take();
    }
    // A column that gets its first number, a new header text, a removed row:
    // the series are read again.
    std::vector<Series> all = extractSeries(grid, true, ChartSelection{});
    grid.setCell(1, 4, "1");
    // A first number in column 4 would add a series, and a change in row 0 can change a header, so
    // updateSeries returns false and a full extract is needed.
    EXPECT_FALSE(updateSeries(all, grid, ChartSelection{}, 1, 1));
    EXPECT_FALSE(updateSeries(all, grid, ChartSelection{}, 0, 0));
    feed.take();
    grid.removeProtocolRow(3);
    EXPECT_TRUE(feed.structural());
    feed.take();
    grid.buildTableLayout(2, 60);
    EXPECT_TRUE(feed.structural());
}

TEST(ChartFeed, RecordsArrivalTimesAndAsksForOneRedraw) {
    Protocol list;
    list.buildListLayout();
    list.addRow("Query:\nX?");
    std::int64_t now = 5'000'000;
    // The injected clock drives the arrival times: adding 1'500'000 to it shows up as an arrival
    // of 1.5.
    ChartFeed feed(list, [&] { return now; });
    int asked = 0;
    feed.onDirty = [&] { ++asked; };
    feed.take();
    list.addRow("Return:\n1");
    now += 1'500'000;
    list.addRow("Return:\n2");
    list.setCell(2, 1, "3");
    EXPECT_EQ(asked, 1); // once until the picture is drawn again
    ASSERT_EQ(feed.arrival().size(), 3u);
    EXPECT_TRUE(std::isnan(feed.arrival()[0])); // there before the feed began
    EXPECT_EQ(feed.arrival()[1], 0.0);
    EXPECT_EQ(feed.arrival()[2], 1.5);
    feed.take();
    // Removing row 1 drops its arrival too, which moves the 1.5 to index 1, and asks for one more
    // redraw.
    list.removeRow(1);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(feed.arrival().size(), 2u);
    EXPECT_EQ(feed.arrival()[1], 1.5);
}

TEST(ChartList, AnswersOfOneQueryOverTheirArrivalTime) {
    Protocol list;
    list.buildListLayout();
    const char* rows[] = {
        "Query:\n*IDN?",      "Return:\nParlotek,SIM-1",
        "Query:\nMEAS:VOLT?", "Return:\n1,5",   "Query:\nMEAS:CURR?", "Return:\n0.01", "Comnd:\n*CLS",
        "Return:\n99",        "Query:\nMEAS:VOLT? ", "Return:\nOVLD", "Return:\n2.5",   "OpenPort\n\n\n#1 Ok",
        "Return:\n3",
    };
    // The thirteen rows are indexed from 0: queries at 0, 2, 4 and 8, a command at 6 and a port
    // row at 11.
    for (const char* r : rows) list.addRow(r);
    // Each query appears once, in order of first appearance; the trailing blank of the second
    // MEAS:VOLT? is trimmed, so it merges with the first.
    EXPECT_EQ(listQueries(list), (std::vector<std::string>{"*IDN?", "MEAS:VOLT?", "MEAS:CURR?"}));

    ChartSelection sel;
    sel.mode = ChartMode::ListQuery;
    std::vector<double> arrival(13, NAN);
    arrival[3] = 0.5;
    arrival[9] = 1.0;
    arrival[10] = 1.25;
    std::vector<Series> s = extractSeries(list, false, sel, arrival);
    ASSERT_EQ(s.size(), 1u);
    // Without a choice: the first query answered with a number.
    EXPECT_EQ(s[0].name, "MEAS:VOLT?");
    // The answer after the command belongs to no query; a port row does not
    // end the query's answers.
    EXPECT_EQ(s[0].rows, (std::vector<int>{3, 9, 10, 12}));
    // Rows 3, 9 and 10 carry times 0.5, 1.0 and 1.25, while row 12 has none.
    EXPECT_EQ(s[0].x[0], 0.5);
    EXPECT_EQ(s[0].x[2], 1.25);
    EXPECT_EQ(s[0].x[3], 4); // no time recorded: its place among the answers
    EXPECT_EQ(s[0].y[0], 1.5);
    EXPECT_TRUE(std::isnan(s[0].y[1]));
    EXPECT_EQ(s[0].y[2], 2.5);

    sel.query = "MEAS:CURR?";
    s = extractSeries(list, false, sel);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].y, (std::vector<double>{0.01}));
    // Passing true, as the table tests do, gives no series in list-query mode.
    EXPECT_TRUE(extractSeries(list, true, sel).empty());
}

// Fills a Mapping from data ranges and a pixel size for the decimation and lookup tests.
Mapping mappingFor(Range x, Range y, double width, double height) {
    Mapping m;
    m.x = x;
    m.y = y;
    m.width = width;
    m.height = height;
    return m;
}

TEST(ChartDecimation, KeepsExtremesGapsAndLonePointsWithinPixelWidth) {
    Series s;
    // There are 65535 samples for a 500-pixel width, far more points than pixel columns.
    for (int i = 0; i < 65535; ++i) {
        s.x.push_back(i);
        s.y.push_back(std::sin(i * 0.01));
    }
    s.y[30000] = 50; // a glitch must survive
    s.y[40000] = NAN;
    s.y[50000] = NAN;
    s.y[50002] = NAN; // point 50001 stands alone
    Mapping m = mappingFor({0, 65534}, {-2, 60}, 500, 300);
    auto pieces = decimate(s, m);
    // The NaNs at 40000, 50000 and 50002 split the line into four pieces: up to 39999, 40001 to
    // 49999, the lone point 50001, and the rest.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[2].size(), 1u);
    std::size_t total = 0;
    double top = 1e9;
    for (const auto& p : pieces) {
        total += p.size();
        for (const Pixel& px : p) top = std::min(top, px.y);
    }
    // The bound allows 504 points for each of the four pieces, close to the 500-pixel width.
    EXPECT_LE(total, 4u * 504);
    // Pixel y grows downward, so the smallest pixel y over all pieces must belong to the glitch at
    // 50, which shows the extreme survived.
    EXPECT_NEAR(top, m.toPixelY(50), 1e-9);
    // Few points are kept as they are.
    Series few;
    few.x = {0, 1, 2};
    few.y = {0, 1, 0};
    auto one = decimate(few, mappingFor({0, 2}, {0, 1}, 200, 100));
    ASSERT_EQ(one.size(), 1u);
    // x 0 to 2 maps onto 200 pixels as 0, 100, 200; y 0 to 1 maps onto 100 pixels, downward, as
    // 100, 0, 100.
    EXPECT_EQ(one[0], (std::vector<Pixel>{{0, 100}, {100, 0}, {200, 100}}));
}

TEST(ChartView, ZoomPanAndPointerLookup) {
    // Zooming 0 to 10 by 0.5 around 8 keeps 8 at 0.8 of the width: the new width is 5, so lo is 8
    // - 0.8 * 5 = 4 and hi is 9.
    Range r = zoomRange({0, 10}, 0.5, 8);
    EXPECT_DOUBLE_EQ(r.lo, 4);
    EXPECT_DOUBLE_EQ(r.hi, 9);
    EXPECT_EQ(zoomRange({1, 1 + 1e-13}, 0.01, 1), (Range{1, 1 + 1e-13})); // no collapse
    EXPECT_EQ(panRange({0, 10}, -2.5), (Range{-2.5, 7.5}));

    ChartView view;
    view.autoY = false;
    view.y = {-1, 1};
    Series s;
    s.x = {0, 1, 2};
    s.y = {0.5, NAN, -0.5};
    EXPECT_EQ(shownRangeY(view, {s}), (Range{-1, 1}));
    EXPECT_EQ(shownRangeX(view, {s}), (Range{0, 2}));

    Series t;
    t.x = {0, 1, 2};
    t.y = {-1, 0.9, 1};
    Mapping m = mappingFor({0, 2}, {-1, 1}, 200, 200);
    // Series t's point 1 maps to (100, 10), about 2.2 pixels from (101, 12) and within the radius
    // of 10; s has a gap there.
    auto hit = nearestPoint({s, t}, m, 101, 12, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->series, 1);
    EXPECT_EQ(hit->point, 1);
    // s's NaN point has no pixel, and t's point sits 90 pixels above, so nothing is within 10.
    EXPECT_FALSE(nearestPoint({s, t}, m, 100, 100, 10)); // the gap hides nothing
    // s's point 2, with y -0.5, maps to (200, 150), about 1.4 pixels from the pointer.
    hit = nearestPoint({s, t}, m, 201, 149, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->series, 0);
    EXPECT_EQ(hit->point, 2);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ChartExport, FilesHaveTheChosenSizeAndFormat) {
    char dirTemplate[] = "/tmp/chart_export_XXXXXX";
    std::string dir = g_mkdtemp(dirTemplate);
    ChartPicture picture;
    Series s;
    s.name = "U/V \xb5";
    for (int i = 0; i < 100; ++i) {
        s.x.push_back(i);
        s.y.push_back(i % 7 ? i * 0.1 : NAN);
    }
    picture.series = {s};
    picture.xTitle = "Zeile";

    ImageFormat f;
    // The extension is matched regardless of case, so .PNG gives Png; an unknown extension returns
    // false.
    ASSERT_TRUE(imageFormatFor(dir + "/a.PNG", f));
    EXPECT_EQ(f, ImageFormat::Png);
    ASSERT_TRUE(imageFormatFor("b.svg", f));
    EXPECT_EQ(f, ImageFormat::Svg);
    ASSERT_TRUE(imageFormatFor("c.pdf", f));
    EXPECT_EQ(f, ImageFormat::Pdf);
    EXPECT_FALSE(imageFormatFor("d.jpg", f));

    EXPECT_EQ(exportChart(picture, dir + "/a.png", ImageFormat::Png, 640, 360), "");
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir + "/a.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 640);
    EXPECT_EQ(cairo_image_surface_get_height(png), 360);
    cairo_surface_destroy(png);

    EXPECT_EQ(exportChart(picture, dir + "/a.svg", ImageFormat::Svg, 800, 500), "");
    std::string svg = readFile(dir + "/a.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // Takes only the root element's opening tag, so the width and height are checked on the svg
    // element and not on an inner one.
    std::string root = svg.substr(svg.find("<svg"), svg.find('>', svg.find("<svg")) - svg.find("<svg"));
    EXPECT_NE(root.find(" width=\"800\""), std::string::npos) << root;
    EXPECT_NE(root.find(" height=\"500\""), std::string::npos) << root;

    EXPECT_EQ(exportChart(picture, dir + "/a.pdf", ImageFormat::Pdf, 595, 420), "");
    std::string pdf = readFile(dir + "/a.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // The size passed in becomes the PDF page box, 595 by 420.
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 595 420 ]"), std::string::npos);

    // A missing directory and a width of 10 both return a non-empty error text.
    EXPECT_NE(exportChart(picture, dir + "/missing/a.png", ImageFormat::Png, 640, 360), "");
    EXPECT_NE(exportChart(picture, dir + "/b.png", ImageFormat::Png, 10, 360), "");
    // The files are removed before the directory because g_rmdir removes only an empty directory.
    for (const char* name : {"a.png", "a.svg", "a.pdf"}) g_remove((dir + "/" + name).c_str());
    g_rmdir(dir.c_str());
}

} // namespace
} // namespace pk::chart
