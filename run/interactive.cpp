#include "run/interactive.h"

#include "app/process.h"

namespace pk {

void beepCommand(App& app) {
    std::vector<std::string> argv{"beep"};
    switch (app.settings.application.beeps) {
    case 1:
        break;
    case 2:
        argv.insert(argv.end(), {"-f", "440", "-l", "60"});
        break;
    case 3:
        argv.insert(argv.end(), {"-f", "261", "-l", "20"});
        break;
    default:
        return;
    }
    startProcess(argv);
}

} // namespace pk
