#pragma once

// One simulated instrument, apart from any transport: it takes whole program messages,
// carries out their commands, and queues the response message that the next read
// takes. Faults asked for spoil its next answer.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tools/qelsim/fault.h"
#include "tools/qelsim/script.h"
#include "tools/qelsim/status.h"

namespace qel::qelsim {

using Clock = std::chrono::steady_clock;

// A response message on its way out.
struct Answer {
    std::string bytes;
    std::size_t taken = 0;
    // The last byte ends the message (false when a fault truncated it).
    bool ends = true;
    // The connection closes halfway through it.
    bool disconnect = false;
    Clock::time_point readyAt;
    // The transport whose message asked for it: only that one sends it on by itself.
    const void* origin = nullptr;

    std::size_t left() const { return bytes.size() - taken; }
};

class Instrument {
public:
    explicit Instrument(InstrumentSpec spec);

    const std::string& name() const { return spec_.name; }
    const InstrumentSpec& spec() const { return spec_; }
    Delays& delays() { return spec_.delays; }
    Status& status() { return status_; }

    // A whole program message, its line feed taken off or not.
    void receive(std::string_view message, const void* origin, Clock::time_point now);
    // The answer waiting to be read, ready or not; null when there is none.
    Answer* answer() { return answer_ ? &*answer_ : nullptr; }
    const Answer* answer() const { return answer_ ? &*answer_ : nullptr; }
    // Takes up to count bytes of a ready answer; the answer goes once all of it is taken.
    std::string take(std::size_t count);
    // Device clear: the answer and the pending faults go.
    void clear();
    // The next answer goes wrong this way (truncate keeps n bytes).
    void spoil(Fault fault, int n);

private:
    void command(std::string_view unit, std::string& answers);
    // False for a header that is no common command.
    bool common(const std::string& header, const std::string& argument,
                const std::function<void(const std::string&)>& answer);
    std::string expand(const std::string& text) const;
    // A block's points are the value of this setting (its name upper-cased).
    bool countsPoints(const std::string& setting) const;
    void answerWith(std::string bytes, const void* origin, Clock::time_point readyAt);

    InstrumentSpec spec_;
    Status status_;
    std::map<std::string, std::string> values_;  // setting name upper-cased -> value
    std::optional<Answer> answer_;
    std::optional<Fault> fault_;
    int truncateTo_ = 0;
};

// Upper case, for headers.
std::string upper(std::string_view text);

}  // namespace qel::qelsim
