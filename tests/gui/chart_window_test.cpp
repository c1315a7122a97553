// The chart window with the real program: opened from the protocol window,
// filled live by a run against the simulated instrument, and drawing the
// same picture as parlotek-run --chart for the same run.
#include "chart/view/chart_window.h"
#include "lists/list_files.h"
#include "lists/view/program_window.h"
#include "protocol/view/protocol_window.h"
#include "run/run_engine.h"
#include "settings/protocol_page.h"
#include "tests/gui/gui_fixture.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace pk::test {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The drawing of an SVG file: the data of its paths, in order.
std::vector<std::string> svgPaths(const std::string& svg) {
    std::vector<std::string> paths;
    static const std::regex d(" d=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), d); it != std::sregex_iterator(); ++it)
        paths.push_back((*it)[1]);
    return paths;
}

// A sweep of 12 steps: column 1 the set voltage as read back, column 2 a
// falling one.
constexpr const char* sweepProgram =
    "5\tLoop <i>,<i>,<i>\t10\t1;12;1\n"
    "7\tCellPos <i>,<i>\t10\t#LI;1\n"
    "0\tVOLT <f>\t10\t#LI*0.25\n"
    "1\tVOLT?\t10\t\n"
    "7\tCellPos <i>,<i>\t10\t#LI;2\n"
    "0\tVOLT <f>\t10\t10-#LI*0.5\n"
    "1\tVOLT?\t10\t\n"
    "6\tLoopEnd\t10\t\n";

// A sweep in the list protocol: the set voltage read back, between a
// reading of several values and an identity query, none of which belongs
// in the chart of VOLT?.
constexpr const char* listProgram =
    "5\tLoop <i>,<i>,<i>\t10\t1;10;1\n"
    "0\tVOLT <f>\t10\t#LI*0.5\n"
    "1\tVOLT?\t120\t\n"
    "1\tMEAS:ALL?\t10\t\n"
    "1\t*IDN?\t10\t\n"
    "6\tLoopEnd\t10\t\n";

class ChartWindowGui : public GuiTest {
protected:
    ChartWindowGui() {
        startManually = true;
        arguments = {"parlotek", "--demo"};
    }
    void SetUp() override {
        GuiTest::SetUp();
        std::string cmd = "ln -s '" + std::string(PK_BINARY_DIR) + "/parlotek-sim' '" + directory + "parlotek-sim' && " +
                          "cp -r '" + PK_SOURCE_DIR + "/data/Cmd' '" + PK_SOURCE_DIR + "/data/Run' '" + PK_SOURCE_DIR +
                          "/data/Devices' '" + directory + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        startProgram();
        ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ProgramWindow); }));
        pump(600); // past the deferred start-up
    }
    void switchToTable() {
        app().settings.protocol.protocolOn = true;
        app().settings.protocol.choice = ProtocolChoice::Table;
        app().settings.protocol.columns = "3";
        ASSERT_TRUE(applyProtocolPage(app()));
        pump();
    }
    ChartWindow& chart() { return *static_cast<ChartWindow*>(gui->ui.view(WindowId::ChartWindow)); }
    ProtocolWindow& protocolWindow() {
        return *static_cast<ProtocolWindow*>(gui->ui.view(WindowId::ProtocolWindow));
    }
};

TEST_F(ChartWindowGui, OpensFromTheProtocolWindowAndFollowsARun) {
    switchToTable();
    openWindow(app().ui, WindowId::ProtocolWindow);
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ProtocolWindow); }));
    EXPECT_FALSE(windowShown(WindowId::ChartWindow));
    click(protocolWindow().chartButton());
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ChartWindow); }));
    // The shortcut toggles it as well.
    key(GTK_WIDGET(protocolWindow().list().treeView()), GDK_d, GDK_CONTROL_MASK);
    ASSERT_TRUE(pumpUntil([&] { return !windowShown(WindowId::ChartWindow); }));
    key(GTK_WIDGET(protocolWindow().list().treeView()), GDK_d, GDK_CONTROL_MASK);
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ChartWindow); }));
    gui->ui.placeWindow(WindowId::ChartWindow, 0, 0, 800, 500);
    screenshot(protocolWindow().window(), "protocol_window_chart_button");

    const std::string program = directory + "Run/sweep.run";
    std::ofstream(program) << sweepProgram;
    answers.push_back(ResultYes); // replaces the demo's program
    ASSERT_TRUE(loadProgramFile(app(), program));
    bool ended = false;
    Connection connection = app().runEnded.connect([&](RunOutcome o) {
        ended = true;
        EXPECT_EQ(o, RunOutcome::Completed);
    });
    startRun(app());
    auto points = [&] {
        int n = 0;
        for (const auto& s : chart().panel().picture().series)
            for (double y : s.y) n += !std::isnan(y);
        return n;
    };
    ASSERT_TRUE(pumpUntil([&] { return points() >= 4; }, 20000)) << "the chart saw no values";
    std::string first = readFile(screenshot(chart().window(), "chart_run_early"));
    ASSERT_TRUE(pumpUntil([&] { return points() >= 12; }, 20000));
    std::string second = readFile(screenshot(chart().window(), "chart_run_later"));
    EXPECT_NE(first, second) << "the picture did not change while the run went on";
    ASSERT_TRUE(pumpUntil([&] { return ended; }, 30000)) << "the run did not end";
    ASSERT_TRUE(pumpUntil([&] { return points() == 24; }, 10000));
    screenshot(chart().window(), "chart_run_end");

    // parlotek-run draws the same picture for the same run.
    const std::string windowSvg = directory + "window.svg", runnerSvg = directory + "runner.svg";
    ASSERT_EQ(chart().panel().exportTo(windowSvg, 800, 500), "");
    std::ofstream(directory + "table.ini") << "[PROTOKOLL]\nProtAsList = 0\nProtAsTable = 1\nProtTblColNum = 3\n";
    std::string cmd = "'" + std::string(PK_BINARY_DIR) + "/parlotek-run' --config '" + directory +
                      "table.ini' --demo --settings '" + directory + "Devices/Parlotek-SIM.set' --chart '" +
                      runnerSvg + "' --chart-size 800x500 '" + program + "' > /dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0);
    std::vector<std::string> fromWindow = svgPaths(readFile(windowSvg)), fromRunner = svgPaths(readFile(runnerSvg));
    EXPECT_GT(fromWindow.size(), 10u);
    EXPECT_EQ(fromWindow, fromRunner);
}

TEST_F(ChartWindowGui, ListProtocolShowsTheChosenQueryOverArrivalTimeDuringTheRun) {
    // The list protocol is the one at start.
    openWindow(app().ui, WindowId::ProtocolWindow);
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ProtocolWindow); }));
    ASSERT_FALSE(app().protocol.tableLayout());
    click(protocolWindow().chartButton());
    ASSERT_TRUE(pumpUntil([&] { return windowShown(WindowId::ChartWindow); }));
    gui->ui.placeWindow(WindowId::ChartWindow, 0, 0, 800, 500);
    chart::ChartSelection choice;
    choice.mode = chart::ChartMode::ListQuery;
    choice.query = "VOLT?";
    chart().panel().setSelection(choice);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(chart().panel().modeCombo())), 2);

    const std::string program = directory + "Run/list_sweep.run";
    std::ofstream(program) << listProgram;
    answers.push_back(ResultYes); // replaces the demo's program
    ASSERT_TRUE(loadProgramFile(app(), program));
    ASSERT_EQ(app().program.rowCount(), 6);
    bool ended = false;
    Connection connection = app().runEnded.connect([&](RunOutcome o) {
        ended = true;
        EXPECT_EQ(o, RunOutcome::Completed);
    });
    startRun(app());
    auto points = [&]() -> std::size_t {
        const auto& series = chart().panel().picture().series;
        return series.empty() ? 0 : series[0].y.size();
    };
    ASSERT_TRUE(pumpUntil([&] { return points() >= 3; }, 20000)) << "the chart saw no answers";
    std::string first = readFile(screenshot(chart().window(), "chart_list_run_early"));
    ASSERT_TRUE(pumpUntil([&] { return points() >= 7; }, 20000));
    EXPECT_FALSE(ended) << "the run was too quick to be watched";
    std::string second = readFile(screenshot(chart().window(), "chart_list_run_later"));
    EXPECT_NE(first, second) << "the picture did not change while the run went on";
    ASSERT_TRUE(pumpUntil([&] { return ended; }, 30000)) << "the run did not end";
    ASSERT_TRUE(pumpUntil([&] { return points() == 10; }, 10000)) << [&] {
        std::string rows = std::to_string(points()) + " points; the protocol:\n";
        for (int r = 0; r < app().protocol.rowCount(); ++r)
            rows += app().protocol.cell(r, 0) + " " + app().protocol.cell(r, 1) + "\n";
        return rows;
    }();
    screenshot(chart().window(), "chart_list_run_end");

    // One series, the answers of VOLT? alone, in order, over the time they
    // arrived (seconds from the first row, growing with the pauses).
    const chart::ChartPicture& picture = chart().panel().picture();
    ASSERT_EQ(picture.series.size(), 1u);
    const chart::Series& s = picture.series[0];
    EXPECT_EQ(s.name, "VOLT?");
    EXPECT_EQ(picture.xTitle, "Zeit / s");
    for (std::size_t i = 0; i < s.y.size(); ++i) {
        EXPECT_NEAR(s.y[i], 0.5 * (i + 1), 1e-9) << "answer " << i;
        EXPECT_EQ(app().protocol.cell(s.rows[i], 0), "Return:");
        if (i > 0) {
            EXPECT_GT(s.x[i] - s.x[i - 1], 0.1) << "answer " << i << " did not come a pause later";
        }
    }

    // The pointer on the last answer names its list row, the query, the
    // value and its time.
    const chart::Mapping& m = chart().panel().mapping();
    chart().panel().pointAt(m.toPixelX(s.x.back()), m.toPixelY(s.y.back()));
    EXPECT_EQ(chart().panel().status().rfind("Zeile " + std::to_string(s.rows.back() + 1) + ", VOLT?: 5 nach ", 0), 0u)
        << chart().panel().status();
    screenshot(chart().window(), "chart_list_pointer");

    // Exported at a chosen size: a valid picture of that size.
    const std::string png = directory + "list.png";
    ASSERT_EQ(chart().panel().exportTo(png, 640, 400), "");
    int width = 0, height = 0;
    ASSERT_NE(gdk_pixbuf_get_file_info(png.c_str(), &width, &height), nullptr);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    GError* error = nullptr;
    GdkPixbuf* read = gdk_pixbuf_new_from_file(png.c_str(), &error);
    ASSERT_NE(read, nullptr) << (error ? error->message : "");
    g_object_unref(read);
}

} // namespace
} // namespace pk::test
