// Port discovery reads what external programs print: the kernel log lines
// of the port-list file, `ls -l` listings and `groups` output. The input is
// a kernel log, then (after a NUL byte) a listing.
#include "fuzz/fuzz_common.h"
#include "serial/port_listing.h"
#include "serial/port_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [log, listing] = pk::fuzz::twoTexts(pk::fuzz::textOf(data, size));

    std::vector<pk::FoundPort> found = pk::parseKernelLog(log);
    for (const pk::FoundPort& port : found) PK_FUZZ_CHECK(pk::isSafeDeviceName(port.deviceName));

    std::vector<pk::PortSlot> slots(found.size() + 2);
    for (std::size_t i = 0; i < found.size(); ++i) slots[i].deviceName = found[i].deviceName;
    slots[found.size()].deviceName = "ttyS0";
    slots[found.size() + 1].deviceName = "ttyUSB0";
    pk::applyAccessListing(slots, static_cast<int>(slots.size()), listing, true, "user");
    pk::applyAccessListing(slots, static_cast<int>(slots.size()), listing, false, "user");
    pk::userInGroup(listing, "dialout");
    return 0;
}
