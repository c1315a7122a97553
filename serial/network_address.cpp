/*
 * Parses and prints the names of network serial ports. parseNetworkAddress strips the scheme
 * without regard to case and one trailing slash, splits host from port at the closing bracket of
 * an IPv6 address or at the last colon, checks the host's characters and reads the port as a
 * decimal number from 1 to 65535. The display name, the table tag and the device path are built on
 * top of that parse, with a name that does not parse shown or tagged as it stands.
 */
#include "serial/network_address.h"

#include "serial/port_slot.h"

#include <algorithm>
#include <cctype>

namespace pk {

namespace {

// Matched by lowering only the input, so these prefixes must stay lower case.
constexpr std::string_view rfc2217Scheme = "rfc2217://";
constexpr std::string_view tcpScheme = "tcp://";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool hostCharacterOk(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Rejects blanks, control characters, DEL and URL delimiters; "host/x:1" fails.
    return u > ' ' && u < 127 && c != '/' && c != '@' && c != '[' && c != ']' && c != '?' && c != '#' && c != ';';
}

} // namespace

std::string NetworkAddress::hostAndPort() const {
    // A plain host never holds a colon after parsing, so a colon marks an IPv6 address and the
    // brackets come back: "::1" and 4001 give "[::1]:4001".
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string NetworkAddress::name() const {
    return std::string(protocol == NetworkProtocol::Rfc2217 ? rfc2217Scheme : tcpScheme) + hostAndPort();
}

bool isNetworkPortName(std::string_view name) {
    return startsWithNoCase(name, rfc2217Scheme) || startsWithNoCase(name, tcpScheme);
}

std::optional<NetworkAddress> parseNetworkAddress(std::string_view name) {
    NetworkAddress address;
    std::string_view rest;
    if (startsWithNoCase(name, rfc2217Scheme)) {
        address.protocol = NetworkProtocol::Rfc2217;
        rest = name.substr(rfc2217Scheme.size());
    } else if (startsWithNoCase(name, tcpScheme)) {
        address.protocol = NetworkProtocol::RawTcp;
        rest = name.substr(tcpScheme.size());
    } else {
        return std::nullopt;
    }
    // A trailing slash is what people type after a URL; allow that one.
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);

    std::string_view host, port;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        // The bracket must be followed directly by ":"; "[::1]" without a port, or "[::1]x:1",
        // fails.
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
        // A loose check: hex digits, colons, dots and "%" for a zone suffix pass, without checking
        // the address's form.
        const bool ipv6Ok = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%';
        });
        if (!ipv6Ok) return std::nullopt;
    } else {
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        // "a:b:1" splits at the last colon into host "a:b", which is rejected for its colon.
        if (host.empty() || !std::all_of(host.begin(), host.end(), hostCharacterOk) ||
            host.find(':') != std::string_view::npos)
            return std::nullopt;
    }
    // At most five digits, so the value below cannot overflow an int; the range check then turns
    // away "0" and "65536".
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int number = 0;
    for (char c : port) number = number * 10 + (c - '0');
    if (number < 1 || number > 65535) return std::nullopt;
    address.host = std::string(host);
    address.port = number;
    return address;
}

std::string devicePathFor(std::string_view deviceName) {
    // A network name is passed unchanged, whether or not it parses.
    if (isNetworkPortName(deviceName)) return std::string(deviceName);
    return devicePathOf(std::string(deviceName));
}

std::string networkPortTag(std::string_view name) {
    std::optional<NetworkAddress> address = parseNetworkAddress(name);
    // A name that does not parse as raw TCP, malformed ones included, is tagged "RFC 2217".
    return address && address->protocol == NetworkProtocol::RawTcp ? "TCP" : "RFC 2217";
}

std::string portDisplayName(std::string_view name) {
    // A name that does not parse is shown as typed.
    if (auto address = parseNetworkAddress(name)) return address->hostAndPort();
    return std::string(name);
}

} // namespace pk
