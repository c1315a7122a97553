// Waiting for an external program (a terminal with sudo, the discovery's
// commands) without stopping the event loop.
//
// While the wait lasts the windows stay drawn and the front end shows them
// busy: they take no input, as the program is not ready for any. The
// program's own events (timer ticks, posted events) wait as during a
// message box and are dispatched once the wait has ended, so the code
// around a wait runs in the same order as if the program had been
// blocked, only without freezing the screen.
#pragma once

#include "base/event_loop.h"
#include "base/frontend.h"

#include <functional>
#include <string>
#include <vector>

namespace pk {

// The windows show as busy and the program's events wait, for the scope's
// lifetime. Scopes nest.
class BusyScope {
  public:
    BusyScope(EventLoop& loop, Frontend& ui) : modal_(loop), ui_(ui) { ui_.setBusy(true); }
    ~BusyScope() { ui_.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    EventLoop::ModalScope modal_;
    Frontend& ui_;
};

enum class WaitEnd {
    Ended,      // the program ran and has ended
    NotStarted, // it could not be started (not installed)
    Abandoned,  // `abandon` said to stop waiting (the program is ending)
};

// Runs argv[0] and waits for its end while the event loop goes on (see
// runInBackground for cLocale). `abandon` is asked after every event the
// loop handled; once it says true the wait ends and the program goes on
// unobserved (it is still reaped). Nothing is started when it says true
// from the outset.
WaitEnd runWhileBusy(EventLoop& loop, Frontend& ui, const std::vector<std::string>& argv,
                     const std::function<bool()>& abandon, bool cLocale = true);

// Lets `ms` milliseconds pass in the same way. False when abandoned.
bool pauseWhileBusy(EventLoop& loop, Frontend& ui, int ms, const std::function<bool()>& abandon);

} // namespace pk
