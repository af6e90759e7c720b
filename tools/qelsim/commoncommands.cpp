// The IEEE 488.2 common commands every instrument carries out.

#include <cstdlib>
#include <string>

#include "tools/qelsim/instrument.h"

namespace qel::qelsim {
namespace {

// A register mask from its argument; -1 when it is no number from 0 to 255.
int mask(const std::string& argument) {
    // Trailing text as in 12x leaves *end non-zero and is refused; a number too large for long
    // comes back as the largest long and fails the range test.
    char* end = nullptr;
    const long value = std::strtol(argument.c_str(), &end, 10);
    return argument.empty() || *end || value < 0 || value > 255 ? -1 : static_cast<int>(value);
}

}  // namespace

// Answers false for a header it does not know, so the caller can tell it was not handled. The
// comparison is exact, so the header must arrive in upper case. Queries reply through answer; a
// bad argument still counts as handled.
bool Instrument::common(const std::string& header, const std::string& argument,
                        const std::function<void(const std::string&)>& answer) {
    // Calls the setter only with a valid mask. An empty argument queues MissingParameter and 256
    // queues IllegalValue, both leaving the register as it was.
    const auto setMask = [&](auto set) {
        const int value = mask(argument);
        if (value < 0)
            status_.push(argument.empty() ? InstrumentError::MissingParameter : InstrumentError::IllegalValue);
        else
            set(static_cast<std::uint8_t>(value));
    };
    if (header == "*IDN?") {
        answer(spec_.idn);
    } else if (header == "*RST") {
        // Writes the specified starting values back under upper-cased names, the form in which
        // values_ is keyed.
        for (const SettingSpec& setting : spec_.settings) values_[upper(setting.name)] = setting.value;
    } else if (header == "*CLS") {
        status_.clear();
    } else if (header == "*ESE") {
        setMask([&](std::uint8_t m) { status_.setEventEnable(m); });
    } else if (header == "*ESE?") {
        answer(std::to_string(status_.eventEnable()));
    } else if (header == "*ESR?") {
        answer(std::to_string(status_.takeEvents()));
    } else if (header == "*SRE") {
        setMask([&](std::uint8_t m) { status_.setServiceEnable(m); });
    } else if (header == "*SRE?") {
        answer(std::to_string(status_.serviceEnable()));
    } else if (header == "*STB?") {
        answer(std::to_string(status_.byte()));
    } else if (header == "*OPC") {
        status_.event(Status::operationComplete);
    } else if (header == "*OPC?" || header == "*TST?") {
        // The operation always counts as complete, and the self-test as passed.
        answer(header == "*OPC?" ? "1" : "0");
    } else if (header != "*WAI" && header != "*TRG") {
        // *WAI and *TRG are accepted and do nothing.
        return false;
    }
    return true;
}

}  // namespace qel::qelsim
