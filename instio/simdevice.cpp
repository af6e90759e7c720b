/*
 * Plays the instrument's side of an exchange in memory. Written bytes gather in message_ until a
 * write carries the end flag; the finished message is then compared with the scripted answers, and
 * matching replies join readable_, which the read methods consume by moving at_ forward. Status
 * queries go to the interface object that channel creates, so channel must come before getStatus.
 * Commands are checked against the simulated bus kind before they are recorded.
 */
#include "instio/simdevice.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "textio/iotranscodes.h"

namespace qel {

QEL_DEFINE_CLASS(SimInterface, nullptr, QEL_METHOD("assert:value:", &SimInterface::assertValue),
                 QEL_METHOD("getStatus:", &SimInterface::getStatus));
QEL_DEFINE_CLASS(SimDevice, nullptr);

// Scripting the same selector again replaces its earlier value.
SimInterface* SimInterface::status(int selector, int value) {
    status_[selector] = value;
    return this;
}

int SimInterface::getStatus(int selector) {
    const auto found = status_.find(selector);
    if (found == status_.end()) raiseNamed(this, NamedError::unknownStatus);
    return found->second;
}

SimInterface* SimInterface::assertValue(std::int16_t line, long value) {
    if (line < CONTROL_CTL || line > CONTROL_DTR) raiseNamed(this, NamedError::unknownControlLine);
    lines_.push_back(std::to_string(line) + "=" + std::to_string(value));
    return this;
}

Object* SimDevice::free() {
    // The device made this interface in channel and owns it, so it is freed while the device's own
    // fields still exist.
    if (interface_) interface_ = static_cast<SimInterface*>(interface_->free());
    return super::free();
}

const char* SimDevice::typeStr() const {
    switch (bus_) {
    case 1: return "Xo-IB";
    case 2: return "GPIO";
    case 3: return "Serial";
    case 4: return "VXI";
    default: return "";
    }
}

IOPath* SimDevice::channel(int selectCode) {
    // A repeated call changes only the select code: the interface stays, with its scripted states
    // and recorded lines.
    if (!interface_) interface_ = SimInterface::new_();
    selectCode_ = selectCode;
    ioChannel(interface_);
    return this;
}

SimDevice* SimDevice::answer(const char* query, const char* reply) {
    answers_.emplace_back(query ? query : "", reply ? reply : "");
    return this;
}

SimDevice* SimDevice::input(const std::string& bytes) {
    // Drops the consumed bytes and keeps the unread ones. With "abcdef" and at_ 4, adding "XY"
    // leaves "efXY" and at_ 0.
    readable_.erase(0, at_);
    at_ = 0;
    readable_ += bytes;
    return this;
}

int SimDevice::getBytesIntoCount(void* destination, int count) {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    // Asking for 10 with 3 left gives 3.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), readable_.size() - at_);
    std::memcpy(destination, readable_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
}

int SimDevice::getBufferedText() {
    if (!isReadMode()) rwMode(ReadMode);
    dropConsumed();
    if (at_ == readable_.size()) {
        eofFound(true);
        return length();
    }
    // A terminator of 0 means none, so everything left is taken and end of file is flagged. With a
    // newline terminator, "12\n34\n" gives end 2 and n 3: the terminator is delivered with its
    // text.
    const std::size_t end = readTerm() ? readable_.find(static_cast<char>(readTerm()), at_) : std::string::npos;
    const std::size_t n = end == std::string::npos ? readable_.size() - at_ : end + 1 - at_;
    if (end == std::string::npos) eofFound(true);
    const std::size_t from = at_;
    at_ += n;
    appendInput(readable_.data() + from, static_cast<int>(n));
    return length();
}

IOBuffer* SimDevice::writeDataLengthEnd(const void* bytes, int length, bool end) {
    message_.append(static_cast<const char*>(bytes), static_cast<std::size_t>(std::max(length, 0)));
    if (!end) return this;
    const std::string eol = eolSequence() ? eolSequence() : "";
    // Strips one end-of-line sequence, so scripted queries are written without it.
    if (!eol.empty() && message_.size() >= eol.size() &&
        message_.compare(message_.size() - eol.size(), eol.size(), eol) == 0)
        message_.resize(message_.size() - eol.size());
    messages_.push_back(message_);
    // There is no early exit: a query scripted twice makes both replies readable, in script order.
    for (const auto& [query, reply] : answers_)
        if (query == message_) input(reply);
    message_.clear();
    return this;
}

int SimDevice::getStatus(int selector) {
    if (!interface_) errorNumberWithStr(800, name());
    return interface_->getStatus(selector);
}

int SimDevice::spoll() {
    if (bus_ != 1 && bus_ != 4) unsupported("SPOLL");
    return spoll_;
}

IODevice* SimDevice::trigger() {
    execute(COMMAND_TRIGGER);
    return this;
}

bool SimDevice::carriesOut(int command) const {
    switch (bus_) {
    case 1:
    case 4:
        return command == COMMAND_CLEAR || command == COMMAND_TRIGGER || command == COMMAND_LOCAL ||
               command == COMMAND_REMOTE || command == COMMAND_LOCK_DEVICE || command == COMMAND_UNLOCK_DEVICE;
    case 3: return command == COMMAND_RESET || command == COMMAND_BREAK || command == COMMAND_CLOSE;
    case 2: return command == COMMAND_RESET;
    default: return false;
    }
}

IOBuffer* SimDevice::execute(int command) {
    // Refusing comes before recording, so executed_ holds only commands this bus kind carries out.
    if (!carriesOut(command)) unsupported("Command");
    executed_.push_back(command);
    return this;
}

}  // namespace qel
