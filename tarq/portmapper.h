#pragma once

// Finding a VXI-11 device's core channel by its host's name: its port mapper is asked
// (GETPORT, version 2, over TCP) for program 0x0607AF version 1 over TCP. The port
// mapper listens on 111, or on the port $QEL_TARQ_PORTMAPPER names (tests run their own).

#include <cstdint>
#include <string>

namespace qel::tq {

class Deadline;

// 0 and the core channel's port; TQ_ENOTFOUND when the host's port mapper knows no
// VXI-11 core channel or nobody answers at its port.
int askCorePort(const std::string& host, const Deadline& deadline, std::uint16_t& port);

}  // namespace qel::tq
