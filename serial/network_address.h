// Names of serial ports that sit behind a network serial server.
//
// Besides local device names (ttyS0, ttyUSB0) a port can be named
//   rfc2217://HOST:PORT   a Telnet connection with the COM port option: the
//                         line settings and modem lines are set through the
//                         server;
//   tcp://HOST:PORT       a plain socket: the bytes pass unchanged, the line
//                         settings are fixed at the server.
// HOST is a host name, an IPv4 address or an IPv6 address in brackets
// ([::1]); PORT is 1 to 65535. The scheme is matched without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pk {

enum class NetworkProtocol { Rfc2217, RawTcp };

struct NetworkAddress {
    NetworkProtocol protocol = NetworkProtocol::Rfc2217;
    std::string host; // without the brackets of an IPv6 address
    int port = 0;

    // "HOST:PORT" as the user reads it ("[::1]:4001" for IPv6).
    std::string hostAndPort() const;
    // The full port name again, in the scheme's usual lower case.
    std::string name() const;
    bool operator==(const NetworkAddress&) const = default;
};

// True when the name starts with one of the network schemes, whether or not
// the rest is well formed (such a name is never a local device).
bool isNetworkPortName(std::string_view name);

// The address a network port name stands for; nothing when the name is not
// a network port name or is malformed (no host, no port, a port outside
// 1..65535, blanks or control characters, a path after the port).
std::optional<NetworkAddress> parseNetworkAddress(std::string_view name);

// The path the serial layer opens for a port table's device name: the
// network port name itself, or "/dev/" + the name of a local device.
std::string devicePathFor(std::string_view deviceName);

// The tag of a network port in the port table: "RFC 2217" or "TCP".
std::string networkPortTag(std::string_view name);

// What the port lists show for a port name: "HOST:PORT" for a network port,
// the name itself otherwise.
std::string portDisplayName(std::string_view name);

} // namespace pk
