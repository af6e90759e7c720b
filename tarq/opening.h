#pragma once

// Opening a session from its address text:
//   <unit>                    the unit itself (its name or number)
//   <unit>,<primary>[,<sec>]  a device on a GPIB unit (board, gateway or map unit)
//   <lan unit>[<host[:port]>]:<device>   a VXI-11 device on a host
// Answers 0 and the link, or an error number.

#include <memory>
#include <string_view>

namespace qel::tq {

class Link;

int openLink(std::string_view address, std::unique_ptr<Link>& link);

}  // namespace qel::tq
