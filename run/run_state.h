// The state of a program run and of its one counting loop.
#pragma once

#include <cstdint>
#include <string>

namespace pk {

// A device that is gone for good while a run uses it (an adapter pulled out,
// the instrument switched off or its simulation ended).
struct DeviceLoss {
    int slot = 0;  // the port slot
    int line = 0;  // the program line that found it
    int error = 0; // the errno value that showed it
};

// What a run does when its device is gone: ends, with a message and a
// protocol row; or waits until the device is back, opens it again with the
// same settings and repeats the line that found it gone.
enum class DeviceLossAction { Stop, Wait };

// A run waiting for its device to come back.
struct DeviceWait {
    bool active = false;
    int slot = 0;           // the port slot
    int line = 0;           // the line that is repeated when the device is back
    std::string port;       // the device as the user knows it (/dev/ttyUSB0, rfc2217://...)
    std::string adapter;    // the adapter's short stable name, "" without one
    std::string lostAt;     // local time of the loss, HH:MM:SS
    // Why the device, which is there again, does not open (no permission,
    // held by another program), "" while it is away.
    std::string openFailure;
};

struct RunState {
    bool running = false;        // a run is active
    bool paused = false;         // paused; the run timer is removed meanwhile
    int startRow = 0;            // 0 normal run; else the line of a single-entry run
    int selectionPhase = 0;      // phase 0..3 of a single-entry run
    int nextLine = 0;            // the line the next step executes
    int lastLine = 0;            // the line executed last
    bool replyPending = false;   // a query was sent; the next step reads its answer
    bool abortRequested = false; // an expression error occurred; the run ends
    int portErrors = 0;          // lines refused on a closed port in this run
    bool begun = false;          // the first step of the run (the program check) is done
    bool programModified = false; // the program has unsaved changes
    // For every port (the runner's --reconnect); a slot's own option
    // (PortSlot::waitOnLoss) makes the run wait on it as well.
    DeviceLossAction onDeviceLoss = DeviceLossAction::Stop;
    DeviceWait deviceWait;

    // Lines of this run have been executed (a paused run resumes with the
    // last line's pause, and closing the pause info window resumes it).
    bool underWay() const { return nextLine > 0 || begun; }
};

// How a run ended.
enum class RunOutcome {
    Completed,   // past its last line
    CheckFailed, // the program check at its first step failed; nothing was sent
    EndedEarly,  // stopped, or ended by an error (message box answered No, port, loop, expression)
};

struct LoopState {
    bool active = false;
    int startLine = 0;
    int endLine = 0;
    int from = 0;
    int to = 0;
    int step = 1;
    int index = 0; // the value of "#LI"
};

} // namespace pk
