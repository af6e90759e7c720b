// Fuzz target of the driver action interpreter: the input is a compiled driver after a
// two-byte length and that many bytes the instrument answers with. Every component is set
// and read, every action list run, a state saved and recalled: each either ends or fails
// with a driver message, never reading or writing outside the driver's records, never
// running without end. A component of another driver is one of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fuzz/quietruntime.h"
#include "instio/actioninterp.h"
#include "instio/cidimage.h"
#include "instio/driverbus.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

// An instrument that answers with the input's bytes until they run out, has every status
// bit set, and keeps the files a driver sends or fetches off the disk.
class FuzzBus : public DriverBus {
public:
    explicit FuzzBus(std::span<const std::uint8_t> replies) : replies_(replies) {}
    bool live() const override { return live_; }
    void write(const std::string&, bool) override {}
    bool readByte(unsigned char& byte, bool& end) override {
        if (next_ >= replies_.size()) return false;
        byte = replies_[next_++];
        end = next_ == replies_.size();
        return true;
    }
    void command(Command) override {}
    int serialPoll() override { return 0xFF; }
    void pause(double) override {}
    File openFile(const std::string&, bool forWriting) override { return File(forWriting ? std::tmpfile() : nullptr); }
    // Each operation hears the answers from their start.
    void rewind() { next_ = 0; }

private:
    std::span<const std::uint8_t> replies_;
    std::size_t next_ = 0;
};

template <class Body>
void attempt(FuzzBus& bus, Body&& body) {
    bus.rewind();
    escGuard(body, [](int) { errClear(); });
}

void exercise(CidImage& img, FuzzBus& bus) {
    ActionInterpreter in(img, bus, "fuzz");
    in.statementLimit = 20000;
    // Components of another driver are looked up in this one, whatever device is named.
    in.findDriver = [&in](const std::string&) { return &in; };
    for (int ord : img.componentChain()) {
        attempt(bus, [&] {
            if (img.componentType(ord) == cid::kString) in.setText(ord, "1.5");
            else in.setNumber(ord, 1);
        });
        attempt(bus, [&] { in.get(ord); });
    }
    for (int ord = -(img.negativeCount() + 1); ord <= img.positiveCount(); ++ord)
        if (img.isActionList(ord)) attempt(bus, [&] { in.runActions(ord, 0); });
    attempt(bus, [&] {
        const std::vector<std::uint8_t> state = in.saveState();
        in.pokeInitial();
        in.incremental = false;
        in.recallState(state);
    });
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::startQuietRuntime();
    if (size < 2) return 0;
    const std::size_t replies = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const std::span<const std::uint8_t> answers(data + 2, replies);
    qel::FuzzBus bus(answers);
    qel::escGuard(
        [&] {
            qel::CidImage img = qel::CidImage::read(std::span(data + 2 + replies, size - 2 - replies), "fuzz");
            qel::exercise(img, bus);
        },
        [](int) { qel::errClear(); });
    return 0;
}
