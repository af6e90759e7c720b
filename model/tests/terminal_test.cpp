/*
 * Checks the pins of a device: their defaults, the limits on type and shape, the two locks, the
 * keys they write to and read from program files, and what a probe shows. The fixture makes pins
 * on a FakeKind, turns them into text with saved() and fills them from text with read(), so that
 * tests can compare both directions. A recorder stands in as the error reporter and collects the
 * cautions that lenient reading gives, while outright refusals are judged by their error codes.
 */
#include "model/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/modelhooks.h"
#include "model/tests/modeltesting.h"
#include "runtime/memstream.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/compatmode.h"

namespace qel {
namespace {

class Pins : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        errorState.errorReporter = &recorder;
    }
    void TearDown() override {
        // The recorder is a member of the fixture and dies with it, so the global pointer must
        // leave it before the test ends.
        errorState.errorReporter = Object::classRecord();
        ModelTest::TearDown();
    }
    // The pin's keys in the compact layout of program files.
    static std::string saved(Terminal* pin) {
        Owned<MemStream> out(MemStream::new_());
        out->compactFormat(true);
        pin->saveToLevel(out.get(), 1);
        // A stream that nothing was written to may have no buffer, and a std::string must not be
        // built from null.
        return out->readBuffer() ? out->readBuffer() : "";
    }
    // Reads the keys of one pin block into the pin.
    static void read(Terminal* pin, const std::string& block) {
        Owned<MemStream> in(MemStream::new_());
        // The stream is given a heap copy, since the characters of c_str() belong to the caller's
        // string.
        in->readFromMemory(sc_strdup(block.c_str()));
        // getFrom expects the stream to stand on the block's own key already.
        in->nextKey();
        pin->getFrom(in.get());
    }
    InputTerm* input() { return make<FakeKind>()->addInput(); }
    OutputTerm* output() { return make<FakeKind>()->addOutput(); }
    CautionRecorder recorder;
};

TEST_F(Pins, ANewPinIsAnUnconstrainedDataPinThatSavesNothing) {
    InputTerm* in = input();
    EXPECT_TRUE(in->isDataPin());
    EXPECT_EQ(in->tag(), nullptr);
    EXPECT_STREQ(in->name(), "InputTerm");
    EXPECT_EQ(in->requiredType(), EVAL_ANY);
    EXPECT_EQ(in->requiredShape(), SHAPE_ANY);
    EXPECT_FALSE(in->isOptional());
    EXPECT_FALSE(in->isLocked());
    EXPECT_FALSE(in->nameLocked());
    EXPECT_EQ(saved(in), "");
}

TEST_F(Pins, RequiredTypesAndShapesAreChecked) {
    InputTerm* in = input();
    // An enum requirement is kept as text, so the getter does not give back the value that was
    // set.
    in->requireType(EVAL_ENUM);
    EXPECT_EQ(in->requiredType(), EVAL_TEXT);
    const struct {
        std::function<void()> call;
        const char* text;
    } refused[] = {
        {[&] { in->requireType(EVAL_LIBRARY); }, "unknown data type: 201"},
        {[&] { in->requireType(3); }, "unknown data type: 3"},
        {[&] { in->requireShape(6); }, "unknown shape 6"},
        {[&] { in->pinType(4); }, "unknown pin type 4"},
        {[&] { in->pinType(-1); }, "unknown pin type -1"},
    };
    for (const auto& c : refused) {
        const Raised r = raised(c.call);
        EXPECT_EQ(r.code, 999) << c.text;
        EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
    }
    // The refused calls left the pin as it was: still text from the first call, any shape, and a
    // data pin.
    EXPECT_EQ(in->requiredType(), EVAL_TEXT);
    EXPECT_EQ(in->requiredShape(), SHAPE_ANY);
    EXPECT_TRUE(in->isDataPin());
}

TEST_F(Pins, LocksGuardTheNameAndTheConstraintsApart) {
    InputTerm* in = input();
    in->lockConstraints(true);
    EXPECT_TRUE(in->isLocked());
    // Locked constraints leave the name free to change.
    in->name("A");
    for (auto call : std::vector<std::function<void()>>{[&] { in->pinType(PIN_CONTROL); },
                                                        [&] { in->requireType(EVAL_REAL); },
                                                        [&] { in->requireShape(SHAPE_SCALAR); }}) {
        const Raised r = raised(call);
        EXPECT_EQ(r.code, 999);
        EXPECT_NE(r.message.find("terminal definition is locked"), std::string::npos);
    }
    // The two locks are swapped in one chain: the constraints open and the name closes, so the
    // next rename is refused and "A" stays.
    in->unlock()->lockName(true);
    EXPECT_FALSE(in->isLocked());
    EXPECT_EQ(raisedCode([&] { in->name("B"); }), 999);
    EXPECT_STREQ(in->name(), "A");
}

TEST_F(Pins, KeysAreWrittenInTheirOrderUnderTheirConditions) {
    InputTerm* constrained = input();
    constrained->name("A");
    constrained->requireType(EVAL_REAL);
    constrained->requireShape(SHAPE_SCALAR);
    constrained->lockConstraints(true);
    constrained->optional(true);

    InputTerm* control = input();
    // With no shape required, the requires block holds the data type alone.
    control->pinType(PIN_CONTROL)->requireType(EVAL_INT32);
    InputTerm* trigger = input();
    // The shape is set while the pin is still a data pin; once it is a trigger, the requirement is
    // left out of the text.
    trigger->requireShape(SHAPE_ARRAY_1D)->pinType(PIN_TRIGGER);
    InputTerm* async = input();
    async->triggerMode(TRIGGER_ASYNC);
    async->compAccessSelector("componentNamed:");

    // A pin that still has its default name writes no name key.
    OutputTerm* free = output();
    OutputTerm* named = output();
    named->name("X")->tag("Result")->lockName(true);

    const struct {
        Terminal* pin;
        const char* text;
    } cases[] = {
        {constrained, "(name \"A\")\n(requires\n(datatype Real)\n(shape \"Scalar\"))\n(lock constraints)\n(optional yes)"},
        {control, "(type control)\n(requires\n(datatype Int32))"},
        {trigger, "(type trigger)"},
        {async, "(buffer YES)\n(mode async)"},
        {free, ""},
        {named, "(name \"X\")\n(tag \"Result\")\n(lock name constraints)"},
    };
    for (const auto& c : cases) {
        // Only the line breaks around the text are dropped, all at the end but just one at the
        // start; those between keys are part of the comparison.
        std::string text = saved(c.pin);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty() && text.front() == '\n') text.erase(0, 1);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(Pins, WhatIsWrittenReadsBackTheSame) {
    InputTerm* in = input();
    // Quotes inside the name test that they are escaped on writing and restored on reading.
    in->name("Level \"1\"");
    in->tag("Level");
    in->requireType(EVAL_INT32);
    in->requireShape(SHAPE_ARRAY_2D);
    // Locked after the type and shape are set, because a locked pin refuses them; optional and
    // triggerMode still go through.
    in->lock();
    in->optional(true);
    in->triggerMode(TRIGGER_OPTIONAL);
    InputTerm* twin = input();
    // saved() gives only the keys, so the enclosing block is put around them before reading.
    read(twin, "(input 1\n" + saved(in) + ")");
    EXPECT_EQ(saved(twin), saved(in));
    EXPECT_STREQ(twin->name(), "Level \"1\"");
    EXPECT_EQ(twin->triggerMode(), TRIGGER_OPTIONAL);
    EXPECT_TRUE(recorder.cautions.empty());
}

TEST_F(Pins, ReadingIsLenientWithWordsAndSaysSo) {
    OutputTerm* error = output();
    // In the lock list "odd" is skipped but "name" still takes effect. The junk inside signal
    // leaves no caution, and an exception output has a long integer value.
    read(error, "(output 1 (type exception) (lock name odd constraints) (optional maybe) (signal (junk 1)))");
    EXPECT_TRUE(error->isExceptionPin());
    ASSERT_NE(error->signal(), nullptr);
    EXPECT_TRUE(error->signal()->isLongInt());
    EXPECT_TRUE(error->nameLocked());
    EXPECT_FALSE(error->isOptional());

    InputTerm* in = input();
    // Starts as true, so that "perhaps" can be seen to keep the present setting; the output above
    // kept false in the same way after "maybe".
    in->optional(true);
    read(in, "(input 1 (type sideways) (requires (datatype Enum) (numFields 3) (units volts)) (optional perhaps)"
             " (mode sometimes) (colour red))");
    EXPECT_TRUE(in->isDataPin());
    EXPECT_EQ(in->requiredType(), EVAL_TEXT);
    EXPECT_TRUE(in->isOptional());
    // An unknown trigger mode falls back on SYNC and does not fail the read.
    EXPECT_EQ(in->triggerMode(), TRIGGER_SYNC);

    InputTerm* exceptional = input();
    read(exceptional, "(input 1 (type exception))");  // an input keeps the value it is given
    EXPECT_TRUE(exceptional->signalOwned());

    // The cautions of all three reads in order. The list is exact, so it also shows what passes
    // silently: the unknown pin type "sideways" and the numFields key.
    EXPECT_EQ(recorder.cautions,
              (std::vector<std::string>{"Unrecognized directive: \"lock odd\"",
                                        "Unrecognized directive: \"optional maybe\"",
                                        "do not understand \"requires units\"",
                                        "Unrecognized directive: \"optional perhaps\"",
                                        "Unrecognized trigger mode 'sometimes' - using SYNC",
                                        "ignoring unknown keyword 'colour'"}));
}

TEST_F(Pins, AnUnknownTypeNameInAFileIsRefused) {
    InputTerm* in = input();
    EXPECT_EQ(raisedCode([&] { read(in, "(input 1 (requires (datatype Gizmo)))"); }), 641);
    EXPECT_EQ(raisedCode([&] { read(in, "(input 1 (requires (shape \"Cube\")))"); }), 641);
    // "Library" is a known type name but not one a pin may require, so it passes the name lookup
    // and is refused by the check on the type, with 999 instead of 641.
    EXPECT_EQ(raisedCode([&] { read(in, "(input 1 (requires (datatype Library)))"); }), 999);
    EXPECT_EQ(in->requiredType(), EVAL_ANY);
}

TEST_F(Pins, ABareTerminalDoesNotKnowItsSide) {
    Terminal* pin = make<Terminal>();
    // Only the input and output subclasses can answer this; the base class raises an error.
    EXPECT_EQ(raisedCode([&] { pin->isInputTerm(); }), 991);
}

TEST_F(Pins, TheProbeShowsThePinsValueOrTheCompiledRegister) {
    FakeKind* d = kindWithInputs(1);
    d->addOutput();
    setCompatMode(COMPAT_3X);
    // In the 3.x mode the probe reads the pin's own container, so it shows nothing until a signal
    // is set.
    EXPECT_EQ(d->inputAt(1)->probeSignal(), nullptr);
    Container* v = value(realScalar(1));
    d->inputAt(1)->signal(v);
    EXPECT_EQ(d->inputAt(1)->probeSignal(), v->qdp());
    d->outputAt(1)->sharedSignal(v);
    EXPECT_EQ(d->outputAt(1)->probeSignal(), nullptr);  // not valid yet

    setCompatMode(COMPAT_50);
    // Static, so that the lambda below can use it without a capture.
    static QDC* const registerValue = v->writableQdp();
    modelHooks().compiledRegisterValue = [](NPortDevice*, std::int32_t reg) { return reg == 4 ? registerValue : nullptr; };
    // From here the probe asks the hook for register 4 and no longer looks at the pin's container.
    d->inputAt(1)->qdcReg(4);
    EXPECT_EQ(d->inputAt(1)->probeSignal(), registerValue);
    // The shared signal and the hook are cleared so that neither outlasts the test.
    d->outputAt(1)->sharedSignal(nullptr);
    modelHooks().compiledRegisterValue = nullptr;
}

}  // namespace
}  // namespace qel
