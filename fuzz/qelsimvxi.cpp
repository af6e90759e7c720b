// Fuzz target of the simulator's VXI mainframe protocol: the input is what a client sends,
// one request a line, to a mainframe with a register-based and a message-based instrument.
// Every request must be answered by exactly one line; afterwards the registers must still
// read back what is written. Nothing may crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/quietruntime.h"
#include "tools/qelsim/instrument.h"
#include "tools/qelsim/transcript.h"
#include "tools/qelsim/vximainframe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::qelsim;
    qel::startQuietRuntime();
    static Transcript transcript;
    static std::vector<std::unique_ptr<Instrument>> instruments = [] {
        std::vector<std::unique_ptr<Instrument>> all;
        InstrumentSpec dvm;
        dvm.name = "dvm";
        dvm.idn = "Sim,DVM,1,1.0";
        all.push_back(std::make_unique<Instrument>(dvm));
        return all;
    }();
    static VxiMainframe frame(
        [] {
            VxiMainframeSpec spec;
            spec.name = "vxi0";
            VxiDeviceSpec registers;
            registers.logicalAddress = 24;
            registers.addressSpace = 24;
            registers.memoryBase = 0x10000;
            registers.memorySize = 0x10000;
            VxiDeviceSpec message;
            message.logicalAddress = 25;
            message.messageBased = true;
            message.instrument = "dvm";
            spec.devices = {registers, message};
            return spec;
        }(),
        instruments, transcript);
    transcript.clear();
    constexpr int client = 1;
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        const std::string answer = frame.request(input.substr(at, end - at), client);
        if (answer.find('\n') != std::string::npos || answer.empty()) std::abort();
        at = end + 1;
    }
    frame.interrupt(24, 16, 1);
    if (frame.request("W 24 16 6 16 1 1234", client) != "OK" || frame.request("R 24 16 6 16 1 1", client) != "D 1234")
        std::abort();
    frame.request("C 25", client);
    return 0;
}
