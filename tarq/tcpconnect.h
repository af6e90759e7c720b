#pragma once

// TCP connections of the network back ends: non-blocking, TCP_NODELAY, so that each
// message leaves at once in one segment train.

#include <cstdint>
#include <string>

namespace qel::tq {

class Deadline;

// How long a back end waits for a connection to its instrument or gateway, in ms.
constexpr std::int32_t connectTimeout = 10000;

// Splits "host:port" (port optional: defaultPort); false when the port is not a number
// from 1 to 65535.
bool splitHostPort(const std::string& text, std::string& host, std::uint16_t& port, std::uint16_t defaultPort);

// Connects to host:port before the deadline; answers 0 and the descriptor, or
// TQ_ENOTFOUND (no such host), TQ_ECONNLOST (refused), TQ_ETIMEOUT, TQ_EABORTED.
int connectTcp(const std::string& host, std::uint16_t port, const Deadline& deadline, int& fd);

}  // namespace qel::tq
