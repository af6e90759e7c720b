// Fuzz target of the simulator's GPIO port protocol: the input is what a client sends, one
// request a line, to a port with its loopback plug. Every request must be answered by
// exactly one line; afterwards the port must still read back what is written. Nothing may
// crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/quietruntime.h"
#include "tools/qelsim/gpioport.h"
#include "tools/qelsim/transcript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::qelsim;
    qel::startQuietRuntime();
    static Transcript transcript;
    static GpioPort port("port", transcript);
    transcript.clear();
    constexpr int client = 1, other = 2;
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        const std::string answer = port.request(input.substr(at, end - at), client);
        if (answer.find('\n') != std::string::npos || answer.empty()) std::abort();
        at = end + 1;
    }
    // Whatever the input left, a clear and the lock's release give a plug that works.
    port.request("L 0", client);
    if (port.request("X", other) != "OK" || port.request("W 41", other) != "OK" || port.request("R 1", other) != "D 41")
        std::abort();
    return 0;
}
