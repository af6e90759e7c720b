#pragma once

// The payloads of the structured remote-call replies: the description of a library's
// functions that answers a query, and the error report of a service. Reading checks
// every count against the bytes left in the message before anything is made for it,
// so a damaged count is "out of buffer space" (999), never a large allocation.

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class NetMsg;

struct RemotePin {
    std::string name;
    std::int32_t type = 0;   // an evaltype code
    std::int32_t shape = 0;  // a shape code
    bool operator==(const RemotePin&) const = default;
};

struct RemoteFunctionInfo {
    std::string name;
    std::vector<std::string> description;
    std::int32_t id = 0;  // the msgCode of its calls
    std::vector<RemotePin> inputs;
    std::vector<RemotePin> outputs;
    bool operator==(const RemoteFunctionInfo&) const = default;
};

void appendLibraryDescription(NetMsg* msg, const std::vector<RemoteFunctionInfo>& functions);
std::vector<RemoteFunctionInfo> readLibraryDescription(NetMsg* msg);

// A service's report of an error or caution: for a failed call the function's name
// comes first; then the text, ending in a line break, and the information lines.
struct RemoteErrorReport {
    std::string functionName;
    std::string text;
    std::vector<std::string> info;
    bool operator==(const RemoteErrorReport&) const = default;
};

void appendErrorReport(NetMsg* msg, const RemoteErrorReport& report, bool withFunctionName);
RemoteErrorReport readErrorReport(NetMsg* msg, bool withFunctionName);

// A count read from the message: 999 "out of buffer space" when it is negative or more
// items than the bytes left could hold (each takes at least one byte).
std::int32_t readCount(NetMsg* msg);
std::string readText(NetMsg* msg);

}  // namespace qel
