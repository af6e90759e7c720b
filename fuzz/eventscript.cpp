// Fuzz target of the event-script player: the input is played as a recorded event file
// on a clock that jumps ahead whenever no event is due, and every event played is
// recorded again. Bad lines may raise numbered errors; the player must never crash,
// hang or leak, and must come to the end of any file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/eventscript.h"
#include "toolkit/inputevent.h"

namespace qel {
namespace {

int fileOf(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("eventscript", MFD_CLOEXEC);
    if (fd >= 0 && (::write(fd, data, size) != static_cast<ssize_t>(size) || ::lseek(fd, 0, SEEK_SET) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void play(const std::uint8_t* data, std::size_t size) {
    const int in = fileOf(data, size);
    const int out = ::memfd_create("recorded", MFD_CLOEXEC);
    if (in < 0 || out < 0) std::abort();
    EventPlayer player(in);
    EventRecorder recorder(out);
    InputEvent e;
    double now = 0;
    // Each round consumes a line or moves the clock; a file has at most size lines.
    for (std::size_t round = 0; round < 4 * size + 8; ++round) {
        EventPlayer::Result r = EventPlayer::notDue;
        escGuard([&] { r = player.read(e, now); }, [](int) { errClear(); });
        if (r == EventPlayer::ended) break;
        if (r == EventPlayer::delivered) recorder.record(e, now);
        now += r == EventPlayer::notDue ? 1e6 : 0.001;
    }
    ::close(in);
    ::close(out);
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    qel::play(data, size);
    return 0;
}
