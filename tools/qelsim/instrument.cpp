/*
 * Runs program messages against a scripted instrument. receive() splits a message into units,
 * command() matches each against the script and collects the answers, and answerWith() queues them
 * as one response after applying a pending fault. take() hands that response out in pieces. There
 * is at most one response at a time, and the message-available status must be changed together
 * with answer_.
 */
#include "tools/qelsim/instrument.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "tools/qelsim/waveform.h"

namespace qel::qelsim {
namespace {

constexpr std::string_view junkBytes = "\x01junk";

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

Clock::duration seconds(double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); }

}  // namespace

std::string upper(std::string_view text) {
    std::string out(text);
    // The cast matters where char is signed: toupper() is undefined for negative values other than
    // EOF.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

Instrument::Instrument(InstrumentSpec spec) : spec_(std::move(spec)) {
    // Keys are upper-cased here because command() and expand() look settings up by their
    // upper-cased names.
    for (const SettingSpec& setting : spec_.settings) values_[upper(setting.name)] = setting.value;
}

void Instrument::receive(std::string_view message, const void* origin, Clock::time_point now) {
    if (answer_) {
        // A new message before the answer was read: the query was interrupted.
        answer_.reset();
        status_.messageAvailable(false);
        status_.push(InstrumentError::QueryInterrupted);
    }
    std::string answers;
    int units = 0;
    bool quoted = false;
    std::size_t start = 0;
    // The loop goes one past the end so that the last unit, which has no semicolon, is carried out
    // too. Semicolons inside quotes do not split: A 1;B "x;y" makes two units.
    for (std::size_t i = 0; i <= message.size(); ++i) {
        if (i < message.size() && message[i] == '"') quoted = !quoted;
        if (i < message.size() && (quoted || message[i] != ';')) continue;
        const std::string_view unit = trim(message.substr(start, i - start));
        start = i + 1;
        if (unit.empty()) continue;
        ++units;
        command(unit, answers);
    }
    // Units that only set something leave nothing to read, so no response is queued and a pending
    // fault stays for a later one.
    if (answers.empty()) return;
    const Delays& d = spec_.delays;
    // Every non-empty unit adds to the delay, even one that answers nothing: answer 0.1 and
    // perCommand 0.02 with three units give 0.16 seconds.
    answerWith(answers + "\n", origin, now + seconds(d.answer + d.perCommand * units));
}

// The first match wins, in this order: common commands, the error query, settings, plain commands,
// queries, blocks. A script entry named like an earlier kind is therefore never reached. A header
// that matches nothing queues an error and adds no answer.
void Instrument::command(std::string_view unit, std::string& answers) {
    const std::size_t split = unit.find_first_of(" \t");
    std::string header = upper(unit.substr(0, split));
    const std::string argument(split == std::string_view::npos ? std::string_view() : trim(unit.substr(split)));
    if (header.starts_with(':')) header.erase(0, 1);
    const auto answer = [&](const std::string& text) {
        if (!answers.empty()) answers += ';';
        answers += text;
    };
    // A script may add common queries of its own (such as a learn query) beside the built-in ones.
    if (header.starts_with('*') && common(header, argument, answer)) return;
    if (header == "SYST:ERR?" || header == "SYSTEM:ERROR?") return answer(status_.popError());
    for (const SettingSpec& setting : spec_.settings) {
        const std::string name = upper(setting.name);
        if (header == name + "?") return answer(values_[name]);
        if (header != name) continue;
        if (argument.empty()) return status_.push(InstrumentError::MissingParameter);
        const std::string* value = setting.allowed.empty() ? &argument : nullptr;
        // With a list of allowed values the script's spelling is stored, not the sender's: "ascii"
        // matching "ASCII" reads back as "ASCII". Without a list the argument is stored as it
        // came.
        for (const std::string& allowed : setting.allowed)
            if (upper(allowed) == upper(argument)) value = &allowed;
        // A setting that counts a block's points takes only a count it can send.
        if (!value || (countsPoints(name) && pointsOf(*value) == 0)) return status_.push(InstrumentError::IllegalValue);
        values_[name] = *value;
        return;
    }
    // These are accepted and change nothing; their argument is not looked at.
    for (const std::string& command : spec_.commands)
        if (header == upper(command)) return;
    for (const QuerySpec& query : spec_.queries)
        if (header == upper(query.header)) return answer(expand(query.answer));
    for (const BlockSpec& block : spec_.blocks) {
        if (header != upper(block.header)) continue;
        BlockFlaw flaw = BlockFlaw::None;
        std::string_view before;
        if (fault_ == Fault::ShortBlock) flaw = BlockFlaw::Short;
        if (fault_ == Fault::HugeHeader) flaw = BlockFlaw::HugeHeader;
        if (fault_ == Fault::Junk) before = junkBytes;
        // Only the faults that were just applied to the block are used up. Others, such as
        // Truncate, stay pending for answerWith().
        if (flaw != BlockFlaw::None || !before.empty()) fault_.reset();
        // The points may come from a setting's current value, so a copy is changed and the
        // script's own block stays as it was.
        BlockSpec sent = block;
        if (!block.pointsSetting.empty()) sent.points = pointsOf(values_[upper(block.pointsSetting)]);
        return answer(std::string(before) + waveBlock(sent, flaw));
    }
    status_.push(InstrumentError::UndefinedHeader);
}

bool Instrument::countsPoints(const std::string& setting) const {
    for (const BlockSpec& block : spec_.blocks)
        if (upper(block.pointsSetting) == setting) return true;
    return false;
}

std::string Instrument::expand(const std::string& text) const {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t open = text.find('{', i);
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        // No complete {name} is left, so the rest, including an unclosed brace, is copied as it
        // stands.
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const auto value = values_.find(upper(text.substr(open + 1, close - open - 1)));
        // With RANGE set to 5, "V {range}" becomes "V 5". An unknown name keeps its text, braces
        // included.
        out += value != values_.end() ? value->second : text.substr(open, close + 1 - open);
        i = close + 1;
    }
    return out;
}

void Instrument::answerWith(std::string bytes, const void* origin, Clock::time_point readyAt) {
    Answer out;
    out.origin = origin;
    out.readyAt = readyAt;
    // Each fault is reset as it is applied, so it spoils one answer only. This one returns before
    // anything is queued, so message-available is not raised.
    if (fault_ == Fault::NoAnswer) {
        fault_.reset();
        return;
    }
    if (fault_ == Fault::Truncate) {
        fault_.reset();
        // Keeping 4 of "12.5\n" leaves "12.5" without its line feed. Keeping 0 leaves nothing, and
        // then no answer is queued at all.
        bytes.resize(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(truncateTo_)));
        out.ends = false;
    }
    if (fault_ == Fault::Disconnect) {
        fault_.reset();
        out.disconnect = true;
    }
    out.bytes = std::move(bytes);
    if (out.bytes.empty()) return;
    answer_ = std::move(out);
    status_.messageAvailable(true);
}

// With "12.5\n" queued, take(3) returns "12." and the next call "5\n", which also drops the
// answer; a pointer got from answer() is invalid from then on. readyAt is not checked here, so
// waiting for it is up to the caller.
std::string Instrument::take(std::size_t count) {
    if (!answer_) return {};
    std::string out = answer_->bytes.substr(answer_->taken, count);
    answer_->taken += out.size();
    if (answer_->left() == 0) {
        answer_.reset();
        status_.messageAvailable(false);
    }
    return out;
}

// Settings keep their values; only the answer and the pending fault go.
void Instrument::clear() {
    answer_.reset();
    fault_.reset();
    status_.messageAvailable(false);
}

// There is room for one fault, so a second call before the next answer replaces the first.
void Instrument::spoil(Fault fault, int n) {
    fault_ = fault;
    truncateTo_ = n;
}

}  // namespace qel::qelsim
