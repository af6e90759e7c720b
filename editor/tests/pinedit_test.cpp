/*
 * Tests adding and deleting pins on a frame's device and what happens to the lines joined to them.
 * Each test builds frames, joins their pins where it needs lines, calls one of the frame's edit
 * methods and reads the result back from several sides: the device's pins and source devices, the
 * frame's connections by pin number and the work area's line list. These must agree after every
 * renumbering. Refusals show up either as a beep or as a raised code, depending on the reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/tests/workareatesting.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/idlist.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// A kind that offers two input names for new pins.
class OfferingKind : public FakeKind {
    QEL_CLASS(OfferingKind, FakeKind)
public:
    // Two names and no more, so that with one in use a single name is left over. The array is new
    // on each call.
    StrArray* dataInputNames() const override {
        StrArray* names = StrArray::new_();
        names->addStr("Level");
        names->addStr("Gain");
        return names;
    }
};
QEL_DEFINE_CLASS(OfferingKind, nullptr);

namespace {

class PinEdit : public WorkAreaTest {
protected:
    void TearDown() override {
        // The session outlives the test. A run state left at Run would make the pin edits of a
        // later test raise 900.
        modelSession().runState = RunState::Stop;
        WorkAreaTest::TearDown();
    }
    // An object whose data pins were all added by the user, so each may be deleted.
    TestFrame* editable(PackedPoint o, int inputs, int outputs) {
        TestFrame* f = object(o, 0, 0);
        // The limits are set before the adds, and 8 leaves room for the pins a test adds on top of
        // its first ones.
        f->device()->maxNumInputs(8)->maxNumOutputs(8);
        for (int i = 0; i < inputs; ++i) f->addDataInput();
        for (int i = 0; i < outputs; ++i) f->addDataOutput();
        return f;
    }
    // A null line list counts as no lines.
    int lines() const { return area->lineList() ? area->lineList()->size() : 0; }
    int beeps() const { return cautions.beeps; }
};

TEST_F(PinEdit, ADataInputGoesAfterTheDataInputsAndAControlInputsLineMovesUp) {
    TestFrame* source = object({10, 10}, 0, 1);
    TestFrame* f = editable({200, 10}, 2, 0);
    NPortDevice* m = f->device();
    // Added on the device directly, behind the two data inputs; changedAt reports pin 3 before a
    // line is joined to it.
    m->addControlInputNamedAt("Reset", 3);
    m->changedAt(Change::inputAdded, 3);
    Connection* line = join(source, 1, f, 3);
    // Clears what the set-up may have marked, so that isModified below speaks for addDataInput
    // alone.
    ctx->clearModified();

    f->addDataInput();
    ASSERT_EQ(m->numInputs(), 4);
    EXPECT_TRUE(m->inputAt(3)->isOptional());
    EXPECT_STREQ(m->inputAt(4)->name(), "Reset");
    // Reset moves from 3 to 4 and its line with it. The line, the frame's table and the device's
    // source are separate records of that, and the new pin 3 starts unwired.
    EXPECT_EQ(line->destPin(), 4);
    EXPECT_EQ(f->inputConnectionAt(4), line);
    EXPECT_EQ(f->inputConnectionAt(3), nullptr);
    EXPECT_EQ(m->inputAt(4)->sourceDevice(), source->device());
    EXPECT_TRUE(ctx->isModified());
    // Every input name stays unique.
    for (int i = 1; i <= 3; ++i)
        for (int k = i + 1; k <= 4; ++k) EXPECT_STRNE(m->inputAt(i)->name(), m->inputAt(k)->name());
}

TEST_F(PinEdit, TheOneNameLeftOverIsTakenWithoutAsking) {
    TestFrame* f = frameOf(OfferingKind::new_(), {10, 10}, 0, 0);
    f->device()->maxNumInputs(4);
    // With Level in use only Gain remains. No dialog answer is queued here, so a question would
    // have nobody to reply to it.
    f->device()->addDataInputAt("Level", 1);
    f->device()->changedAt(Change::inputAdded, 1);
    f->addDataInput();
    ASSERT_EQ(f->device()->numInputs(), 2);
    EXPECT_STREQ(f->device()->inputAt(2)->name(), "Gain");
}

TEST_F(PinEdit, DeletingAWiredInputDropsItsLineAndMovesTheNextDown) {
    TestFrame* a = object({10, 10}, 0, 2);
    TestFrame* f = editable({200, 10}, 3, 0);
    // Input 1 stays unwired. Deleting 2 drops this line, and the line on 3 becomes the one on 2.
    join(a, 1, f, 2);
    Connection* third = join(a, 2, f, 3);
    ASSERT_EQ(lines(), 2);

    f->deleteInputPin(2);
    EXPECT_EQ(f->device()->numInputs(), 2);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(third->destPin(), 2);
    EXPECT_EQ(f->inputConnectionAt(2), third);
    EXPECT_EQ(f->device()->inputAt(2)->sourceDevice(), a->device());
    // The dropped line also leaves its source's side, where an empty list remains and not null.
    EXPECT_EQ(a->outputConnectionsAt(1)->size(), 0);
    EXPECT_TRUE(cautions.cautions.empty());
}

TEST_F(PinEdit, DeletingAnOutputDropsAllItsLinesAndTheNextOutputsLinesFollow) {
    TestFrame* f = editable({10, 10}, 0, 2);
    TestFrame* b = object({200, 10}, 2, 0);
    TestFrame* c = object({200, 100}, 1, 0);
    // Output 1 feeds two devices, so one deletion takes two of the three lines; the third moves
    // from source pin 2 to 1.
    join(f, 1, b, 1);
    join(f, 1, c, 1);
    Connection* kept = join(f, 2, b, 2);

    f->deleteOutputPin(1);
    EXPECT_EQ(f->device()->numOutputs(), 1);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(kept->sourcePin(), 1);
    EXPECT_EQ(f->outputConnectionsAt(1)->size(), 1);
    EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), nullptr);
    EXPECT_EQ(b->device()->inputAt(2)->sourceDevice(), f->device());
}

TEST_F(PinEdit, APinThatIsNotOptionalOnlyBeeps) {
    TestFrame* f = object({10, 10}, 2, 1);
    const int before = beeps();
    f->deleteInputPin(1);
    f->deleteOutputPin(1);
    // There is no input 7 on this device. A number out of range gets the same beep as a fixed pin
    // and raises nothing.
    f->deleteInputPin(7);
    EXPECT_EQ(beeps(), before + 3);
    EXPECT_EQ(f->device()->numInputs(), 2);
    EXPECT_EQ(f->device()->numOutputs(), 1);
}

TEST_F(PinEdit, TheErrorOutputGoesLastAndOnlyOnce) {
    TestFrame* f = editable({10, 10}, 0, 1);
    EXPECT_TRUE(f->exceptionHandlerAllowed());
    f->addExceptionHandler();
    ASSERT_EQ(f->device()->numOutputs(), 2);
    EXPECT_TRUE(f->device()->outputAt(2)->isExceptionPin());
    EXPECT_FALSE(f->exceptionHandlerAllowed());
    EXPECT_TRUE(f->deleteOutputsAllowed());
}

TEST_F(PinEdit, NoPinChangesWhileRunning) {
    TestFrame* f = editable({10, 10}, 1, 1);
    modelSession().runState = RunState::Run;
    EXPECT_FALSE(f->moreDataInputsAllowed());
    EXPECT_FALSE(f->deleteInputsAllowed());
    // The plus turns each lambda into a plain function pointer. Lambdas have distinct types, and
    // the braced list needs one common type for auto.
    for (auto change : {+[](TestFrame* t) { t->addDataInput(); }, +[](TestFrame* t) { t->addDataOutput(); },
                        +[](TestFrame* t) { t->deleteInputPin(1); }, +[](TestFrame* t) { t->addExceptionHandler(); }})
        EXPECT_EQ(raisedCode([&] { change(f); }), 900);
    EXPECT_EQ(f->device()->numInputs(), 1);
    EXPECT_EQ(f->device()->numOutputs(), 1);
}

}  // namespace
}  // namespace qel
