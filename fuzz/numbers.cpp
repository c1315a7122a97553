// Reading numbers from text (integers in the three notations, decimal
// numbers) and the conversions between ISO-8859-15 and UTF-8.
#include "base/text.h"
#include "fuzz/fuzz_common.h"

#include <algorithm>
#include <cmath>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = pk::fuzz::textOf(data, size);

    std::int64_t wide = pk::parseInteger64(input);
    int narrow = pk::parseInt(input);
    PK_FUZZ_CHECK(narrow == std::clamp<std::int64_t>(wide, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));

    double value = pk::parseNumber(input);
    std::string form = pk::formatNumber(value);
    // The number form reads back to itself.
    PK_FUZZ_CHECK(pk::formatNumber(pk::parseNumber(form)) == form);

    // Every Latin-9 text survives the way to the toolkit and back.
    PK_FUZZ_CHECK(pk::fromUtf8(pk::toUtf8(input)) == input);
    pk::toUtf8(pk::fromUtf8(input));
    return 0;
}
