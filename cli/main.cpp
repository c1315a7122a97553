#include "cli/runner.h"

#include <clocale>

// Parses the options. A non-negative status (help, version, usage error) ends the program at once,
// and -1 starts the headless run.
int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::vector<std::string> arguments(argv, argv + argc);
    pk::RunnerOptions options;
    int status = pk::parseRunnerOptions(arguments, options);
    if (status >= 0) return status;
    return pk::runHeadless(options, arguments);
}
