// The spreadsheet output's state: the sheet of the current workbook, where
// the run writes into it, and its file.
#pragma once

#include "protocol/sheet_layout.h"
#include "protocol/workbook.h"
#include "protocol/workbook_writer.h"

#include <string>

namespace pk {

struct SheetRecord {
    SheetRecord() : writer(sheet) {}
    SheetRecord(const SheetRecord&) = delete;
    SheetRecord& operator=(const SheetRecord&) = delete;

    SheetOptions options;  // the frame's choices, taken when a run starts
    Sheet sheet;           // the workbook's one worksheet
    SheetCursor cursor;    // where the run writes next
    std::string path;      // the workbook of the current (or the last) run
    bool active = false;   // outputs go into the sheet
    std::string confirmedPath; // a chosen file the user agreed to replace
    std::string lastComplete;  // the last workbook written whole
    bool failureShown = false; // one message per run about a failed write
    WorkbookWriter writer;
};

} // namespace pk
