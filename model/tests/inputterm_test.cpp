/*
 * Checks how an input pin takes, converts, refuses and releases values. A value arrives through
 * verify() or signal(), which leave it with its owner, or through newOwnedSignal(), which hands it
 * to the pin to free. The pin tracks the raw value apart from the signal it offers, because a
 * required type can put a converted copy in between. After a delivery the pin either tells its
 * owning object or, when buffered, copies the value into a component. Trigger mode, connection,
 * ping and the cyclic mark together decide whether the pin is valid.
 */
#include "model/inputterm.h"

#include <gtest/gtest.h>

#include <string>

#include "model/inferredtype.h"
#include "model/tests/modeltesting.h"
#include "runtime/testsupport/raised.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

using InputPins = ModelTest;

TEST_F(InputPins, ValidityFollowsTheTriggerMode) {
    FakeKind* source = kindWithOutputs(1);
    // A sync pin needs a connection and either a ping or the cyclic mark. An async pin is
    // satisfied by the connection alone. An optional pin is valid while unconnected, but once
    // connected it must be pinged. Mode 7 is unknown and stays invalid even when connected and
    // pinged.
    const struct {
        std::int16_t mode;
        bool connected, pinged, cyclic, valid;
    } cases[] = {
        {TRIGGER_SYNC, false, false, false, false},     {TRIGGER_SYNC, true, false, false, false},
        {TRIGGER_SYNC, true, true, false, true},        {TRIGGER_SYNC, true, false, true, true},
        {TRIGGER_ASYNC, false, false, false, false},    {TRIGGER_ASYNC, true, false, false, true},
        {TRIGGER_OPTIONAL, false, false, false, true},  {TRIGGER_OPTIONAL, true, false, false, false},
        {TRIGGER_OPTIONAL, true, true, false, true},    {7, true, true, false, false},
    };
    for (const auto& c : cases) {
        // A fresh object for each row, so that a ping or cyclic mark from an earlier row cannot
        // leak in.
        FakeKind* d = kindWithInputs(1);
        if (c.connected) d->connectInputTo(1, source, 1);
        InputTerm* in = d->inputAt(1);
        in->triggerMode(c.mode);
        // Delivering null counts as a ping, so no real value is needed here.
        if (c.pinged) in->verify(nullptr);
        if (c.cyclic) in->isCyclic(true);
        EXPECT_EQ(in->isValid(), c.valid) << c.mode << c.connected << c.pinged << c.cyclic;
    }
}

TEST_F(InputPins, ANewInputIsSyncUnconnectedAndNotValid) {
    InputTerm* in = kindWithInputs(1)->inputAt(1);
    EXPECT_EQ(in->triggerMode(), TRIGGER_SYNC);
    EXPECT_FALSE(in->hasConnection());
    EXPECT_FALSE(in->isValid());
    EXPECT_FALSE(in->isBound());
    // Lifting the requirement makes the unconnected pin both valid and bound, with no value
    // delivered.
    in->required(false);
    EXPECT_TRUE(in->isValid());
    EXPECT_TRUE(in->isBound());
}

TEST_F(InputPins, TheSameValueAgainOnlyRefreshesTheConvertedCopy) {
    InputTerm* in = kindWithInputs(1)->inputAt(1);
    // A long does not meet this requirement, which forces the converted copy the test is about.
    in->requireType(EVAL_REAL);
    auto* count = static_cast<LongInt*>(value(longScalar(3)));
    EXPECT_TRUE(in->verify(count));
    Container* converted = in->signal();
    ASSERT_NE(converted, count);
    EXPECT_TRUE(converted->isReal());
    EXPECT_EQ(converted->realValue(), 3.0);
    EXPECT_FALSE(in->signalOwned());  // the converted copy belongs to the value

    // Changes the value in place, so the pin sees the same pointer with new contents. verify()
    // then answers false, yet the existing converted object is brought from 3 to 9.
    count->longValue(9);
    EXPECT_FALSE(in->verify(count));
    EXPECT_EQ(in->signal(), converted);
    EXPECT_EQ(in->signal()->realValue(), 9.0);
}

TEST_F(InputPins, NilIsANewValue) {
    InputTerm* in = kindWithInputs(1)->inputAt(1);
    EXPECT_TRUE(in->verify(nullptr));
    EXPECT_EQ(in->signal(), nullptr);
    EXPECT_TRUE(in->wasPinged());
    // A second null is again reported as new, unlike a repeated real value, which answers false.
    EXPECT_TRUE(in->verify(nullptr));
}

TEST_F(InputPins, ValuesOfTheWrongShapeOrTypeAreRefusedAgainstTheOwner) {
    FakeKind* d = kindWithInputs(1);
    const struct {
        std::int16_t shape, type;
        bool array;
        int code;
        // Null where the wording is not checked; the code is still compared.
        const char* message;
    } cases[] = {
        {SHAPE_ARRAY_1D, 0, false, 413, "Value must be a 1 dimensional  array"},
        {SHAPE_SCALAR, 0, true, 410, "Value must be a scalar "},
        {SHAPE_ARRAY, 0, false, 411, "Value must be an array"},
        {SHAPE_ANY, EVAL_RECORD, false, 464, nullptr},
    };
    // One pin serves all rows, so shape and type are both set again each time and no earlier
    // requirement remains.
    for (const auto& c : cases) {
        InputTerm* in = d->inputAt(1);
        in->requireShape(c.shape);
        in->requireType(c.type);
        Container* v = value(c.array ? realArray({1, 2}) : realScalar(1));
        // Cleared first, so that finding d there afterwards proves this very raise named the owner
        // as the source.
        errorState.errorSource = nullptr;
        const Raised r = raised([&] { in->verify(v); });
        EXPECT_EQ(r.code, c.code) << c.shape;
        if (c.message) {
            EXPECT_EQ(r.message, c.message);
        }
        EXPECT_EQ(errorState.errorSource, d);
        // After a refusal the two views differ: the raw value is null, while the signal still
        // points at the refused value.
        EXPECT_EQ(in->rawSignal(), nullptr);
        EXPECT_EQ(in->signal(), v);  // left unconverted
    }
}

TEST_F(InputPins, ShapeArrayTakesAnyArrayAndShapeAnyTakesEverything) {
    InputTerm* in = kindWithInputs(1)->inputAt(1);
    in->requireShape(SHAPE_ARRAY);
    EXPECT_TRUE(in->verify(value(realArray({1, 2, 3}))));
    in->requireShape(SHAPE_ANY);
    EXPECT_TRUE(in->verify(value(realScalar(2))));
    // Neither delivery may have blamed an object.
    EXPECT_EQ(errorState.errorSource, nullptr);
}

TEST_F(InputPins, AnOwnedValueIsFreedOnTheNextDeliveryAndWithThePin) {
    FakeKind* d = kindWithInputs(1);
    InputTerm* in = d->inputAt(1);
    // Passed without value(), because from here the pin is the one that frees it.
    in->newOwnedSignal(realScalar(1));
    EXPECT_TRUE(in->signalOwned());
    EXPECT_TRUE(in->wasPinged());
    // The owner is told exactly once for one delivery.
    EXPECT_EQ(d->updated, std::vector<InputTerm*>{in});
    in->newOwnedSignal(realScalar(2));  // the first is freed here
    EXPECT_EQ(in->signal()->realValue(), 2.0);

    Container* borrowed = value(realScalar(3));
    in->signal(borrowed);  // frees the second, takes nothing
    EXPECT_FALSE(in->signalOwned());
    in->newOwnedSignal(realScalar(4));  // freed with the pin
}

TEST_F(InputPins, TheValueAlreadyHeldIsNeverFreedByItsOwnReplacement) {
    InputTerm* in = kindWithInputs(1)->inputAt(1);
    Container* v = realScalar(5);
    in->newOwnedSignal(v);
    // Hands over the pointer the pin already owns. Freeing the old value before comparing would
    // leave the pin with a dangling pointer, and the read of 5 below would touch freed memory.
    in->newOwnedSignal(v);
    // Setting the held value again does not give up ownership, whereas setting a different,
    // borrowed one does.
    in->signal(v);
    EXPECT_TRUE(in->signalOwned());
    EXPECT_EQ(in->signal()->realValue(), 5.0);
}

TEST_F(InputPins, TheRawValueAgainAfterAnOwnedOneIsANewDelivery) {
    InputTerm* in = kindWithInputs(1)->inputAt(1);
    in->requireType(EVAL_REAL);
    Container* count = value(longScalar(2));
    in->verify(count);
    // Replaces count as the current value. Without this step the next verify(count) would be a
    // repeat and answer false.
    in->newOwnedSignal(realScalar(8));
    EXPECT_TRUE(in->verify(count));
    // The owned flag must fall with the owned value: the signal is now the conversion of count,
    // which the pin must not free.
    EXPECT_FALSE(in->signalOwned());
    EXPECT_EQ(in->signal()->realValue(), 2.0);
}

TEST_F(InputPins, ABufferedInputCopiesEachValueIntoTheComponent) {
    FakeKind* d = make<FakeKind>();
    // Ties the pin to the component "Level" of the object, so each delivery is written into
    // d->level.
    InputTerm* in = d->addDataInputAt("Level", 1);
    ChangeLog* log = make<ChangeLog>();
    d->componentNamed("Level")->addDependent(log);
    in->verify(value(longScalar(6)));
    EXPECT_EQ(d->level->realValue(), 6.0);
    // One delivery makes one change notice on the component.
    EXPECT_EQ(log->changes.size(), 1u);
    in->newOwnedSignal(realScalar(7));
    EXPECT_EQ(d->level->realValue(), 7.0);
    EXPECT_TRUE(d->updated.empty());  // a buffered value does not tell the owner
    // Takes the log off the component again, so that level keeps no reference to it.
    d->level->removeDependent(log);
}

TEST_F(InputPins, ABufferedInputWithoutItsComponentIsRefused) {
    FakeKind* d = kindWithInputs(2);
    // The two pins fail at different steps: the first has no selector to reach a component with,
    // the second has one but its tag names no component. Both raise 999, so the messages are what
    // tells them apart.
    d->inputAt(1)->isBuffered(true);
    d->inputAt(2)->tag("Missing");
    d->inputAt(2)->compAccessSelector("componentNamed:");
    const Raised noSelector = raised([&] { d->inputAt(1)->verify(value(realScalar(1))); });
    EXPECT_EQ(noSelector.code, 999);
    EXPECT_NE(noSelector.message.find("Invalid access selector"), std::string::npos);
    const Raised noComponent = raised([&] { d->inputAt(2)->verify(value(realScalar(1))); });
    EXPECT_EQ(noComponent.code, 999);
    EXPECT_NE(noComponent.message.find("Can't access buffered component"), std::string::npos);
}

TEST_F(InputPins, ResetDropsTheValueOnlyOfACyclicInput) {
    FakeKind* source = kindWithOutputs(1);
    FakeKind* d = kindWithInputs(2);
    d->connectInputTo(1, source, 1);
    d->connectInputTo(2, source, 1);
    Container* v = value(realScalar(1));
    d->inputAt(1)->verify(v);
    d->inputAt(2)->verify(v);
    d->atInputIsCyclic(2, true);
    // A plain pin answers itself from reset(), keeps its value and just forgets the ping. The
    // cyclic pin answers null and drops the value, so the result tells a caller which of the two
    // happened.
    EXPECT_EQ(d->inputAt(1)->reset(), d->inputAt(1));
    EXPECT_EQ(d->inputAt(1)->signal(), v);
    EXPECT_FALSE(d->inputAt(1)->wasPinged());
    EXPECT_EQ(d->inputAt(2)->reset(), nullptr);
    EXPECT_EQ(d->inputAt(2)->signal(), nullptr);
    EXPECT_TRUE(d->inputAt(2)->isValid());  // cyclic: the loop can start
}

TEST_F(InputPins, ConnectingTakesTheOutputsCurrentValue) {
    FakeKind* source = kindWithOutputs(1);
    Container* v = realScalar(4);
    // The output must hold its value before the connection is made, as connecting is what copies
    // the pointer across.
    source->outputAt(1)->signal(v);
    FakeKind* d = kindWithInputs(1);
    d->connectInputTo(1, source, 1);
    EXPECT_EQ(d->inputAt(1)->rawSignal(), v);
    // Connecting is not a delivery: the raw value is there, but the signal stays null.
    EXPECT_EQ(d->inputAt(1)->signal(), nullptr);
    d->disconnectInput(1);
    EXPECT_EQ(d->inputAt(1)->rawSignal(), nullptr);
    // Disconnecting clears the raw value but leaves the old pin number, so sourcePin() does not
    // show whether a pin is connected; hasConnection() does.
    EXPECT_EQ(d->inputAt(1)->sourcePin(), 1);
}

TEST_F(InputPins, RenumberingWithAnotherSourceIsInconsistent) {
    FakeKind* source = kindWithOutputs(2);
    FakeKind* d = kindWithInputs(1);
    d->connectInputTo(1, source, 1);
    // Moves the link from output 1 to output 2 of the same source.
    d->inputAt(1)->changePinNumberForTo(source, 1, 2);
    EXPECT_EQ(d->inputAt(1)->sourcePin(), 2);
    // The object named is d, which is not the pin's source, so the request contradicts the
    // connection and raises 999.
    EXPECT_EQ(raisedCode([&] { d->inputAt(1)->changePinNumberForTo(d, 2, 1); }), 999);
}

TEST_F(InputPins, TheInferredTypeIsTheSourcesUnderThePinsConstraints) {
    FakeKind* source = kindWithOutputs(1);
    FakeKind* d = kindWithInputs(1);
    InputTerm* in = d->inputAt(1);
    EXPECT_EQ(in->inferredType(), nullptr);
    d->connectInputTo(1, source, 1);
    source->setOutputInferredTypeAtTo(1, InferredType::newIntArray1D());
    InferredTypeRef plain(in->inferredType());
    // Without constraints the answer is the output's own type object, not an equal copy.
    EXPECT_EQ(plain.get(), source->outputAt(1)->inferredType());

    in->requireType(EVAL_REAL);
    InferredTypeRef constrained(in->inferredType());
    // The constraint replaces the element type and keeps the shape: an integer array of one
    // dimension becomes a real one.
    EXPECT_TRUE(constrained->isRealArray1D());

    // The old type is cleared before another is set on the same output.
    source->outputAt(1)->clearInferredType();
    source->setOutputInferredTypeAtTo(1, InferredType::newNilNil());
    InferredTypeRef none(in->inferredType());
    // The pin still requires a real, but a source known to give nil stays nil instead of turning
    // into a real type.
    EXPECT_TRUE(none->isNilNil());
}

}  // namespace
}  // namespace qel
