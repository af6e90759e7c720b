#pragma once

// Message codes and reply statuses of remote calls (remotecodes.def). A code of 0 or
// more is a call of the function with that id.

#include <cstdint>

namespace qel {

enum class RemoteCode : std::int32_t {
#define QEL_REMOTE_CODE(e, n, name) e = n,
#define QEL_REMOTE_STATUS(e, n, name)
#include "values/remotecodes.def"
#undef QEL_REMOTE_CODE
#undef QEL_REMOTE_STATUS
};

enum class RemoteStatus : std::int32_t {
#define QEL_REMOTE_CODE(e, n, name)
#define QEL_REMOTE_STATUS(e, n, name) e = n,
#include "values/remotecodes.def"
#undef QEL_REMOTE_CODE
#undef QEL_REMOTE_STATUS
};

constexpr std::int32_t operator+(RemoteCode c) { return static_cast<std::int32_t>(c); }
constexpr std::int32_t operator+(RemoteStatus s) { return static_cast<std::int32_t>(s); }

// The name of a code or a status, "Unknown msg" for any other number.
const char* msgCodeName(std::int32_t number);

}  // namespace qel
