// Lets the whole core test binary run under the locale named in
// PK_TEST_LOCALE (CTest runs it once more under a German locale, whose
// decimal comma must change nothing the program reads or writes).
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {
struct LocaleFromEnvironment {
    LocaleFromEnvironment() {
        const char* locale = std::getenv("PK_TEST_LOCALE");
        if (locale && !std::setlocale(LC_ALL, locale)) {
            std::fprintf(stderr, "the locale %s is not available\n", locale);
            std::exit(1);
        }
    }
} localeFromEnvironment;
} // namespace
