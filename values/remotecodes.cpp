/*
 * Maps a number to its name through one switch generated from remotecodes.def, where codes and
 * statuses must not share a number.
 */
#include "values/remotecodes.h"

namespace qel {

const char* msgCodeName(std::int32_t number) {
    switch (number) {
#define QEL_REMOTE_CODE(e, n, name) \
    case n: return name;
#define QEL_REMOTE_STATUS(e, n, name) QEL_REMOTE_CODE(e, n, name)
#include "values/remotecodes.def"
#undef QEL_REMOTE_CODE
#undef QEL_REMOTE_STATUS
    default: return "Unknown msg";
    }
}

}  // namespace qel
