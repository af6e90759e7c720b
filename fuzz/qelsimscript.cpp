// Fuzz target of the instrument simulator's script reader: the input is read as a
// script; a script it takes becomes instruments, which are sent every header the script
// names, as setting and query, and the common commands. Bad input must get an error with
// a line inside the text; nothing may crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "fuzz/quietruntime.h"
#include "tools/qelsim/instrument.h"
#include "tools/qelsim/script.h"

namespace qel::qelsim {
namespace {

// Blocks bigger than this are not asked for: their size is the script's, not a fault.
constexpr int largestBlockAsked = 4096;

void exercise(const InstrumentSpec& spec) {
    Instrument instrument(spec);
    const auto ask = [&](const std::string& message) {
        instrument.receive(message, nullptr, Clock::now());
        if (const Answer* answer = instrument.answer()) instrument.take(answer->left());
    };
    for (const SettingSpec& setting : spec.settings) {
        ask(setting.name + " " + setting.value + ";" + setting.name + "?");
        for (const std::string& allowed : setting.allowed) ask(setting.name + " " + allowed);
    }
    for (const QuerySpec& query : spec.queries) ask(query.header);
    for (const std::string& command : spec.commands) ask(command);
    for (const BlockSpec& block : spec.blocks)
        if (block.points <= largestBlockAsked) ask(block.header);
    ask("*IDN?;*RST;*CLS;*ESR?;*STB?;SYST:ERR?");
}

}  // namespace
}  // namespace qel::qelsim

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto read = qel::qelsim::readScript(text);
    if (const auto* error = std::get_if<qel::qelsim::ScriptError>(&read)) {
        if (error->text.empty() || error->line < 1) std::abort();
        return 0;
    }
    for (const auto& spec : std::get<qel::qelsim::Script>(read).instruments) qel::qelsim::exercise(spec);
    return 0;
}
