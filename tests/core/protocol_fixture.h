// Shared by the protocol tests: an App with a scripted front end and a
// current port, a temporary directory, and a German numeric locale.
#pragma once

#include "app/app.h"
#include "base/text.h"
#include "protocol/protocol_output.h"
#include "protocol/table_protocol.h"
#include "tests/support/fake_frontend.h"
#include "tests/support/german_locale.h"
#include "tests/support/temp_dir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace pk::test {

class ProtocolTest : public ::testing::Test {
protected:
    ProtocolTest() { app.state.currentSlot = 0; }

    // Table protocol in an open window, freshly laid out.
    void useTable(int columns = 2, int maxColumns = 24, int maxRows = 4096) {
        ui.openAll();
        app.state.protocolMode = ProtocolTable;
        app.state.table.columnCount = columns;
        app.state.table.maxColumns = maxColumns;
        app.state.table.maxRows = maxRows;
        setTableLayout(app);
    }

    void writeAt(int row, int column, std::string_view text) {
        app.state.table.cursorRow = row;
        app.state.table.cursorColumn = column;
        writeCell(app, text);
    }

    FakeFrontend ui;
    EventLoop loop;
    App app{ui, loop};
};

} // namespace pk::test
