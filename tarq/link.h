#pragma once

// One open session of the library: a back end's link to a unit or to a device on it.
// Every operation answers 0 or an error number (tarq.h); what a back end cannot do
// answers TQ_ENOTSUPPORTED. The entry points serialise the calls on one link.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "tarq/blockscan.h"
#include "tarq/tarq.h"

namespace qel::tq {

class Deadline;

class Link {
public:
    virtual ~Link() = default;

    // Time-out of every waiting operation; 0 waits for ever, less is refused.
    virtual int setTimeout(std::int32_t milliseconds);
    // Byte that ends a read (-1: none).
    virtual int setTerm(std::int32_t term);
    std::int32_t timeout() const { return timeout_; }
    std::int32_t term() const { return term_; }

    // The one read rule of every back end: text ends at the terminator, a definite block's
    // data is read by its header's count whatever bytes it holds, an indefinite block runs
    // to END (on a link without END, to the terminator); END and the count end any read.
    int read(char* buffer, std::int32_t count, std::int32_t& reason, std::int32_t& actual);
    // The back end's own reading: at least one byte (waiting until the deadline), at most
    // count, ending after the byte term (-1: none) or at END (end: the last byte carried
    // it). A stream may bring bytes past the terminator; read() gives those back.
    virtual int receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                        bool& end) = 0;
    // Bytes received past a message's end, to come first at the next receive.
    virtual void giveBack(const char* bytes, std::size_t size);
    // Links without END (streams) end indefinite blocks at the terminator.
    virtual bool carriesEnd() const { return true; }
    // What was read of a message so far is forgotten (a clear).
    void newMessage() {
        scan_.reset();
        answerOutstanding_ = false;
    }
    virtual int write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) = 0;
    virtual int clear();
    virtual int lock();
    virtual int unlock();
    virtual int flush(std::int32_t mask);
    virtual int trigger();
    virtual int remote();
    virtual int local();
    virtual int readStb(std::uint8_t& status);

    // GPIB: command bytes sent with ATN, the control lines, bus status requests.
    virtual int sendCommand(const std::uint8_t* bytes, std::int32_t count);
    virtual int atn(bool on);
    virtual int ren(bool on);
    virtual int passControl(std::int32_t address);
    virtual int busStatus(std::int32_t request, std::int32_t& value);

    // Service requests: turned on when an SRQ handler is installed; serviceRequest()
    // answers once per new request. By default a request is a rising edge of the bus's
    // SRQ line (bus status 2), looked at as often as srqWaits says; a link whose device
    // calls back, or that asks the device itself, says so.
    virtual int enableServiceRequests(bool on);
    virtual int serviceRequest(bool& requested);
    // What the library's thread waits on before it asks again: descriptors that turn
    // readable when a request may have come, and the milliseconds after which it asks
    // anyway (-1: only on a descriptor).
    virtual void srqWaits(std::vector<int>& descriptors, std::int32_t& period) const;
    // The call lock must be held around serviceRequest and srqWaits; a link whose
    // requests come on a channel of their own does without, so a long call does not hold
    // its requests back.
    virtual bool srqNeedsCallLock() const { return true; }

    // Serial line settings, status, modem lines and break.
    virtual int serialControl(std::int32_t request, std::int32_t value);
    virtual int serialStatus(std::int32_t request, std::int32_t& value);
    virtual int lineControl(std::int32_t line, bool on);
    virtual int lineStatus(std::int32_t line, std::int32_t& value);
    virtual int sendBreak();

    // GPIO: control requests (2 control lines, 5 PCTL ...), status requests (6 status
    // lines) and the data width.
    virtual int gpioControl(std::int32_t request, std::int32_t value);
    virtual int gpioStatus(std::int32_t request, std::int32_t& value);
    virtual int gpioWidth(std::int32_t width);

    // VXI: the resource-manager record of the instrument at a logical address; bus
    // transfers of count elements of width bits (8, 16, 32), each element a value in
    // values, at offset of the session's instrument's space (16: A16 registers, 0: its
    // memory), consecutive when step; interrupts of a kind on or off, the library's
    // interrupts that came (kind, value), trigger lines (mode 2 pulse, 3 on, 4 off) and
    // the interface's commands.
    virtual int rmInfo(std::int32_t logicalAddress, tq_rminfo& info);
    virtual int busMove(bool write, int space, std::uint32_t offset, int width, bool step, std::uint32_t count,
                        std::uint32_t* values);
    virtual int setInterrupt(std::int32_t kind, std::int32_t value);
    virtual void takeInterrupts(std::vector<std::pair<std::int32_t, std::int32_t>>& interrupts);
    virtual int triggerLines(int mode, std::int32_t mask);
    virtual int command(std::int32_t command, std::int32_t first, std::int32_t second);

    std::mutex& calls() { return calls_; }

protected:
    // A query went out whose answer has not been read to its end: nothing of the
    // library's own may be asked of the device in between.
    bool answerOutstanding() const { return answerOutstanding_; }
    void expectAnswer() { answerOutstanding_ = true; }

public:
    // The answer was read to its end (a link that reads through others tells them too).
    virtual void answered() { answerOutstanding_ = false; }

protected:

    std::int32_t timeout_ = 5000;
    std::int32_t term_ = '\n';

private:
    bool srqLine_ = false;
    bool answerOutstanding_ = false;
    BlockScan scan_;
    std::mutex calls_;
};

}  // namespace qel::tq
