#pragma once

// Objects of a kind made by hand with the pins their menu entries give them, run as the
// compiled engines run them, and what they raise.

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/coord.h"

namespace qel {

// What a step raised: its number, message and the lines added to it ("" and none when
// it raised nothing).
struct Failure {
    int code = 0;
    std::string message;
    std::vector<std::string> lines;
    bool operator==(const Failure&) const = default;
};

template <class Step>
Failure failureOf(Step&& step) {
    Failure f;
    const Raised r = raised([&] {
        errClear();
        step();
    });
    if (r.code) f = {r.code, r.message, errorInfoLines()};
    errClear();
    return f;
}

inline std::ostream& operator<<(std::ostream& out, const Failure& f) {
    out << f.code << " \"" << f.message << "\"";
    for (const std::string& line : f.lines) out << " / " << line;
    return out;
}

// The elements of a Real-based value (a waveform's samples, a Coord's fields in order).
inline std::vector<double> doublesOf(const Container* value) {
    if (!value) return {};
    const auto* x = static_cast<const double*>(value->rawBits());
    return {x, x + value->rawBitsSize() / static_cast<std::int32_t>(sizeof(double))};
}

// A one-dimensional Coord of that many fields, its tuples given one after the other.
inline Container* coordsOf(std::initializer_list<double> flat, std::int16_t fields = 2) {
    Coord* value = Coord::new_();
    value->numDims(1);
    value->numExplicitFields(fields);
    value->curNumElements(static_cast<std::int32_t>(flat.size()) / fields);
    auto* x = static_cast<double*>(value->writableBits());
    for (double v : flat) *x++ = v;
    return value;
}

class HandMade : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        setCompatMode(COMPAT_50);
    }

    // Inputs and outputs as (name, tag) pairs; a tag of nil leaves the pin untagged.
    using Pins = std::vector<std::pair<const char*, const char*>>;
    template <class K>
    K* made(const Pins& inputs, const Pins& outputs) {
        K* object = K::new_();
        objects_.emplace_back(object);
        for (const auto& [name, tag] : inputs) {
            InputTerm* pin = object->addInput();
            pin->name(name);
            if (tag) pin->tag(tag);
        }
        for (const auto& [name, tag] : outputs) {
            OutputTerm* pin = object->addOutput();
            pin->name(name);
            if (tag) pin->tag(tag);
        }
        return object;
    }

private:
    std::vector<Owned<NPortDevice>> objects_;
};

}  // namespace qel
