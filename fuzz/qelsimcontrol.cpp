// Fuzz target of the instrument simulator's control protocol: the input is what a test
// sends on the control socket, one request a line, to a simulator with two instruments.
// Every request must be answered by lines ending with "OK" or by one "ERROR" line; the
// instruments must still answer a query afterwards. Nothing may crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/quietruntime.h"
#include "tools/qelsim/control.h"
#include "tools/qelsim/instrument.h"
#include "tools/qelsim/script.h"
#include "tools/qelsim/transcript.h"

namespace qel::qelsim {
namespace {

constexpr const char* script =
    "(instrument \"dvm\" (idn \"Sim,DVM,1\") (tcp) (vxi11 \"inst0\") (gpib 5)"
    " (setting \"RANG\" \"1\" (allowed \"1\" \"10\")) (query \"MEAS?\" \"1.5\") (block \"CURV?\" int16 big definite 8))\n"
    "(instrument \"scope\" (idn \"Sim,SCOPE,2\") (serial))\n";

bool wellAnswered(const std::string& answer) {
    if (answer.rfind("ERROR ", 0) == 0) return answer.find('\n') == answer.size() - 1;
    return answer.size() >= 3 && answer.compare(answer.size() - 3, 3, "OK\n") == 0
           && (answer.size() == 3 || answer[answer.size() - 4] == '\n');
}

}  // namespace
}  // namespace qel::qelsim

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::qelsim;
    qel::startQuietRuntime();
    static std::vector<std::unique_ptr<Instrument>> instruments;
    static Transcript transcript;
    static Control control(instruments, transcript, [](Instrument&, bool) {});
    // Fresh instruments every input, so that no fault or delay carries over.
    instruments.clear();
    transcript.clear();
    transcript.setLimit(Transcript::defaultLimit);
    auto read = readScript(script);
    for (InstrumentSpec& spec : std::get<Script>(read).instruments)
        instruments.push_back(std::make_unique<Instrument>(std::move(spec)));
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(lines, line);) {
        const std::string answer = control.answer(line);
        if (!wellAnswered(answer)) std::abort();
        transcript.add("tcp", "dvm", "in", "", line);
    }
    for (const auto& instrument : instruments) {
        instrument->receive("*IDN?", nullptr, Clock::now());
        if (const Answer* answer = instrument->answer()) instrument->take(answer->left());
    }
    return 0;
}
