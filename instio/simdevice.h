#pragma once

// A simulated instrument for tests and demos: it answers scripted replies to the
// messages it is sent, reports scripted status, and records what it was told. Its
// interface (the path's channel) records the control lines set on it and answers
// scripted line states.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "instio/iodevice.h"

namespace qel {

class SimInterface : public DepObject {
    QEL_CLASS(SimInterface, DepObject)
public:
    // A state of a status line; unscripted lines raise 999 "Unknown Status".
    SimInterface* status(int selector, int value);
    int getStatus(int selector);
    // Control lines 0 CTL, 1 PCTL, 2 RTS, 3 DTR; another raises 999 "Unknown Control".
    SimInterface* assertValue(std::int16_t line, long value);
    // "line=value" for each line set, in order.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::map<int, int> status_;
    std::vector<std::string> lines_;
};

class SimDevice : public IODevice {
    QEL_CLASS(SimDevice, IODevice)
public:
    Object* free() override;

    // The bus it pretends to be on: 1 GPIB, 2 GPIO, 3 serial, 4 VXI.
    SimDevice* bus(int type) {
        bus_ = type;
        return this;
    }
    int busType() const override { return bus_; }
    const char* typeStr() const override;
    // Binds the simulated interface of that select code.
    IOPath* channel(int selectCode) override;
    SimInterface* interface() const { return interface_; }

    // Script: when a message equal to query (the end-of-line sequence aside) ends, the
    // reply becomes readable; data given to input are readable at once.
    SimDevice* answer(const char* query, const char* reply);
    SimDevice* input(const std::string& bytes);
    SimDevice* spollStatus(int status) {
        spoll_ = status;
        return this;
    }
    // Every complete message sent, without its end-of-line sequence.
    const std::vector<std::string>& messages() const { return messages_; }
    // Commands carried out, by their EXECUTE codes.
    const std::vector<int>& executed() const { return executed_; }

    int getBytesIntoCount(void* destination, int count) override;
    int getBufferedText() override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;
    int getSizeHint() override { return 256; }
    int getStatus(int selector) override;

    // The bus kinds' own operations: serial poll on GPIB and VXI, and the EXECUTE
    // commands each kind carries out (313 for the others).
    int spoll() override;
    IODevice* trigger() override;
    IOBuffer* execute(int command) override;

private:
    bool carriesOut(int command) const;

    int bus_ = 1;
    int spoll_ = 0;
    SimInterface* interface_ = nullptr;
    std::string readable_;
    std::size_t at_ = 0;
    std::string message_;
    std::vector<std::pair<std::string, std::string>> answers_;
    std::vector<std::string> messages_;
    std::vector<int> executed_;
};

}  // namespace qel
