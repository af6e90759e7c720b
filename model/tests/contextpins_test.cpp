/*
 * Tests the buffers through which a context's pins are reached from inside it. Each test builds a
 * small context with withPins, then works on a pin and its buffer and checks that one shows in the
 * other: names and locks, values, connection errors, the saved text block, and the emitted code
 * words. The fixture points the global error reporter at its own recorder, and one test fills the
 * global code buffer hooks, so TearDown has to put both back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/modelhooks.h"
#include "model/outbuffer.h"
#include "model/tests/modeltesting.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// Filled by the emit hook of the last test. The hook is a lambda without captures and cannot reach
// a fixture member, so the words go here and SetUp has to empty it.
std::vector<std::int32_t> emitted;

class ContextPins : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        errorState.errorReporter = &recorder;
        emitted.clear();
    }
    // The recorder dies with the fixture, so the global reporter must stop pointing at it. The
    // hooks are emptied so that no later test emits into this file's vector.
    void TearDown() override {
        errorState.errorReporter = Object::classRecord();
        modelHooks().codeBuffer = CodeBufferHooks{};
        ModelTest::TearDown();
    }
    // Pins and buffers count from 1. The buffers come with the pins, so no test creates one
    // itself.
    Context* withPins(int inputs, int outputs) {
        auto* ctx = make<Context>();
        for (int i = 0; i < inputs; ++i) ctx->addInput()->name(ctx->nextInputName());
        for (int i = 0; i < outputs; ++i) ctx->addOutput()->name(ctx->nextOutputName());
        return ctx;
    }
    // Returns just the inside of the block, without the "(output 1 ...)" around it, so the result
    // can be passed straight to read. A stream that was never written may have no buffer, which
    // gives an empty string.
    static std::string saved(OutBuffer* buffer) {
        Owned<MemStream> out(MemStream::new_());
        out->compactFormat(true);
        buffer->saveToLevelOutput(out.get(), 1, buffer->contextOutput());
        return out->readBuffer() ? out->readBuffer() : "";
    }
    // Puts the wrapper back, then consumes its key and number, because getFrom expects to start at
    // the first key inside the block.
    static void read(OutBuffer* buffer, const std::string& block) {
        Owned<MemStream> in(MemStream::new_());
        // The text is duplicated because the temporary string is gone after this statement, while
        // the stream is still read below.
        in->readFromMemory(sc_strdup(("(output 1 " + block + ")").c_str()));
        in->nextKey();
        in->nextInt32();
        buffer->getFrom(in.get());
    }
    CautionRecorder recorder;
};

TEST_F(ContextPins, ABufferHasNoNameOfItsOwn) {
    Context* ctx = withPins(1, 1);
    InBuffer* in = ctx->inputBufferAt(1);
    OutBuffer* out = ctx->outputBufferAt(1);
    in->name("Volts");
    EXPECT_STREQ(ctx->inputAt(1)->name(), "Volts");
    ctx->inputAt(1)->name("Amps");
    EXPECT_STREQ(in->name(), "Amps");
    out->name("Result");
    EXPECT_STREQ(ctx->outputAt(1)->name(), "Result");
    ctx->inputAt(1)->requireType(EVAL_REAL);
    EXPECT_EQ(in->requiredType(), EVAL_REAL);
    ctx->inputAt(1)->lockName(true);
    EXPECT_TRUE(in->nameLocked());
    // The lock set on the pin also stops a rename through the buffer: it raises 999 and the name
    // stays as it was.
    EXPECT_EQ(raisedCode([&] { in->name("Other"); }), 999);
    EXPECT_STREQ(ctx->inputAt(1)->name(), "Amps");
}

TEST_F(ContextPins, ValuesCrossTheBoundaryThroughTheBuffers) {
    Context* ctx = withPins(1, 1);
    InBuffer* in = ctx->inputBufferAt(1);
    OutBuffer* out = ctx->outputBufferAt(1);
    FakeKind* inside = kindWithInputs(1);
    inside->addOutput();
    // The path under test runs from the input buffer through the inside object to the output
    // buffer.
    inside->connectInputTo(1, in, 1);
    out->connectInputTo(1, inside, 1);

    Container* shared = value(realScalar(2));
    in->postSharedSignal(shared);
    EXPECT_EQ(in->outputAt(1)->signal(), shared);
    in->postSignal(realScalar(3));  // owned by the buffer's output from now on
    EXPECT_FALSE(in->outputAt(1)->isShared());
    in->unping();
    EXPECT_EQ(in->outputAt(1)->signal(), nullptr);

    // The output shows the value inside once one came, else the context pin's.
    Container* pinValue = value(realScalar(5));
    ctx->outputAt(1)->sharedSignal(pinValue);
    ctx->outputAt(1)->revalidate();
    EXPECT_EQ(out->outSignalIfValid(), pinValue);
    Container* insideValue = value(realScalar(6));
    // 6 arrives from inside while the pin still holds 5, and the inside value wins.
    out->inputAt(1)->signal(insideValue);
    EXPECT_EQ(out->outSignalIfValid(), insideValue);

    EXPECT_FALSE(out->wasPinged());
    out->execute();
    EXPECT_TRUE(out->wasPinged());
    // Entering the context again clears the mark that execute left.
    out->contextEntry();
    EXPECT_FALSE(out->wasPinged());

    // Cutting the inside line also empties the context's output, which held the 5 set above.
    out->disconnectInput(1);
    EXPECT_EQ(ctx->outputAt(1)->signal(), nullptr);
}

TEST_F(ContextPins, AnUnfedOutputBufferNamesTheContextOutput) {
    Context* ctx = withPins(0, 2);
    ctx->outputAt(2)->name("Sum");
    const Raised r = raised([&] { ctx->outputBufferAt(2)->verifyInputConnections(); });
    EXPECT_EQ(r.code, 300);
    // The buffer's own input is number 1, yet the message gives the name and position of the
    // context output, which is what a user can find.
    EXPECT_EQ(r.message, "The input terminal \"Sum\" (pin number 2) is not connected");
    FakeKind* source = kindWithOutputs(1);
    ctx->outputBufferAt(2)->connectInputTo(1, source, 1);
    EXPECT_EQ(raisedCode([&] { ctx->outputBufferAt(2)->verifyInputConnections(); }), 0);
}

TEST_F(ContextPins, AnOutputBlockIsWrittenWithItsAlwaysKeysAndReadsBack) {
    const struct {
        std::string setting;
        std::string written;
    } cases[] = {
        // An output's constraints are always locked.
        {"plain", "(type data)\n(name \"X\")\n(lock constraints)\n(optional no)"},
        {"tagged, locked, optional",
         "(type data)\n(name \"X\")\n(tag \"t\")\n(lock name constraints)\n(optional yes)"},
        {"exception", "(type exception)\n(name \"Error\")\n(lock name constraints)\n(optional yes)"},
    };
    for (const auto& c : cases) {
        Context* ctx = withPins(0, 0);
        OutputTerm* pin = c.setting == "exception" ? ctx->addExceptionHandler() : ctx->addOutput();
        if (c.setting != "exception") pin->name("X");
        if (c.setting == "tagged, locked, optional") {
            pin->tag("t");
            pin->optional(true);
            pin->lock();
        }
        OutBuffer* buffer = ctx->outputBufferAt(1);
        const std::string text = saved(buffer);
        EXPECT_EQ(text, c.written) << c.setting;

        // The receiving pin starts as a data output with a generated name, so the exception case
        // also proves that reading changes the pin's type.
        Context* other = withPins(0, 1);
        read(other->outputBufferAt(1), text);
        OutputTerm* back = other->outputAt(1);
        EXPECT_STREQ(back->name(), pin->name()) << c.setting;
        EXPECT_EQ(back->pinType(), pin->pinType());
        EXPECT_EQ(back->isOptional(), pin->isOptional());
        EXPECT_EQ(back->nameLocked(), pin->nameLocked());
        EXPECT_EQ(back->constraintsLocked(), pin->constraintsLocked());
        EXPECT_EQ(saved(other->outputBufferAt(1)), text);
    }
    // A caution here would mean that the reader did not know a key the writer had produced.
    EXPECT_TRUE(recorder.cautions.empty());
}

TEST_F(ContextPins, OutputBlockKeysOfOlderFilesAndUnknownWords) {
    Context* ctx = withPins(0, 1);
    OutputTerm* pin = ctx->outputAt(1);
    pin->unlock();
    // The older single key sets both locks at once, where the newer one lists them by word.
    read(ctx->outputBufferAt(1), "(locked no)");
    EXPECT_FALSE(pin->nameLocked());
    EXPECT_FALSE(pin->constraintsLocked());
    read(ctx->outputBufferAt(1), "(locked yes)");
    EXPECT_TRUE(pin->nameLocked());
    EXPECT_TRUE(pin->constraintsLocked());

    // A locked name is still read from the file, and stays locked.
    read(ctx->outputBufferAt(1), R"((name "Z")(lock shape)(optional maybe)(colour red))");
    EXPECT_STREQ(pin->name(), "Z");
    EXPECT_TRUE(pin->nameLocked());
    // Unknown words only cause a caution and reading goes on: both bad settings and the unknown
    // key are reported, in file order. An unknown pin type, below, raises an error instead.
    EXPECT_EQ(recorder.cautions,
              (std::vector<std::string>{"Unrecognized directive: \"locked shape\"",
                                        "Unrecognized directive: \"optional maybe\"",
                                        "Unrecognized keyword: \"colour\""}));

    const Raised r = raised([&] { read(ctx->outputBufferAt(1), "(type trigger)"); });
    EXPECT_EQ(r.code, 641);
    EXPECT_EQ(r.message, "Unknown parameter: type trigger");
}

TEST_F(ContextPins, EachBufferWritesOneTransferInstructionNamingItsPosition) {
    Context* ctx = withPins(2, 1);
    // The counter is static and is not reset when the test is repeated in one process, so the
    // checks compare registers with each other and not with fixed numbers.
    modelHooks().codeBuffer.nextQDCVar = [](Object*) {
        static std::int32_t next = 1;
        return next++;
    };
    modelHooks().codeBuffer.emit = [](Object*, const std::int32_t* words, int count) {
        emitted.insert(emitted.end(), words, words + count);
    };
    ctx->inputBufferAt(1)->genPCodeInto(nullptr);
    ctx->inputBufferAt(2)->genPCodeInto(nullptr);
    ctx->outputBufferAt(1)->inputTerminal()->qdcReg(40);
    ctx->outputBufferAt(1)->genPCodeInto(nullptr);
    // Three buffers write three words each. This must be an ASSERT, since the lines below index
    // into the vector.
    ASSERT_EQ(emitted.size(), 9u);
    EXPECT_EQ(emitted[0], 1077);
    EXPECT_EQ(emitted[1], 1);
    EXPECT_EQ(emitted[3], 1077);
    EXPECT_EQ(emitted[4], 2);
    EXPECT_NE(emitted[2], emitted[5]);
    // The third word of an input's instruction is a fresh register, which the buffer keeps. The
    // output's instruction instead ends with the register set on its input terminal, here 40.
    EXPECT_EQ(ctx->inputBufferAt(2)->qdcReg(), emitted[5]);
    EXPECT_EQ((std::vector<std::int32_t>(emitted.begin() + 6, emitted.end())), (std::vector<std::int32_t>{1078, 1, 40}));
}

}  // namespace
}  // namespace qel
