/*
 * Checks ComObject values through their public methods. A value's objectKind decides the path:
 * kind 1 passes property requests on to the target set with targetNPort, while kinds 0 and 2 with
 * no object behind them refuse access with error 565. PropertyTarget plays the receiving side and
 * records what it was asked, so a test can see that a request arrived. Values go through keep(),
 * and the fixture frees them while the object-record hooks are still installed. Errors land in the
 * shared errorState, so a test clears it after reading an expected error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "extcall/comobjrec.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/objectrecord.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/keptobjects.h"
#include "runtime/testsupport/raised.h"
#include "values/comobject.h"
#include "values/real.h"

namespace qel {

// An object of the program that owns an Object value and answers its property requests.
class PropertyTarget : public DepObject {
    QEL_CLASS(PropertyTarget, DepObject)
public:
    const char* variableName() const { return "Object1"; }
    const char* name() const override { return "Gauge"; }
    // Answers the stored pointer itself, not a copy, so a test can prove by pointer equality that
    // the value travelled through the target and back.
    Container* getPropertyNamed(const char* property) {
        asked = property;
        return stored;
    }
    // Overwrites the stored pointer without freeing the earlier one; the test that made the value
    // keeps it. It answers this, in the chaining style of the setters.
    PropertyTarget* setPropertyNamedTo(const char* property, Container* value) {
        asked = property;
        stored = value;
        return this;
    }
    std::string asked;
    Container* stored = nullptr;
};

// Binds each method to its message name, with one colon for each argument: none for variableName,
// two for setPropertyNamed:to:. The member pointers must match these argument counts.
QEL_DEFINE_CLASS(PropertyTarget, nullptr, QEL_METHOD("variableName", &PropertyTarget::variableName),
                 QEL_METHOD("getPropertyNamed:", &PropertyTarget::getPropertyNamed),
                 QEL_METHOD("setPropertyNamed:to:", &PropertyTarget::setPropertyNamedTo));

namespace {

// Copies the information lines into strings of its own, so that they can be compared after
// errClear. Without an information array the result is an empty vector.
std::vector<std::string> errorInfo() {
    std::vector<std::string> lines;
    if (errorState.errorInfo)
        for (int i = 0; i < errorState.errorInfo->size(); ++i) lines.emplace_back(errorState.errorInfo->strAt(i));
    return lines;
}

class ObjectValues : public ::testing::Test, protected KeptObjects {
protected:
    void SetUp() override { comObjInstallHooks(); }
    // The order matters: kept values go first, while the hooks for object records are still there
    // to serve them. Clearing the error last keeps one test's message out of the next.
    void TearDown() override {
        freeAll();
        installObjectRecordHooks(nullptr);
        errClear();
    }
};

TEST_F(ObjectValues, ANewValueIsAnUndeclaredObjectScalar) {
    auto* v = keep(ComObject::new_());
    EXPECT_EQ(v->evaltype(), EVAL_OBJECT);
    EXPECT_TRUE(v->isComObject());
    EXPECT_TRUE(v->isScalar());
    EXPECT_EQ(v->objectKind(), 0);
    EXPECT_FALSE(v->isDeclared());
    EXPECT_EQ(v->checkQD(), v);
    // With no object to point at, the address part prints as eight zeros. The word before it is
    // the declared type once there is one, as the last check shows with Lib.Meter.
    EXPECT_STREQ(v->str(), "Object (0x00000000)");
    EXPECT_EQ(Container::classForType(EVAL_OBJECT), ComObject::classRecord());
    EXPECT_EQ(v->as(ComObject::classRecord()), v);
    EXPECT_TRUE(v->canBe(ComObject::classRecord()));
    v->declaredObjectType("Lib.Meter");
    EXPECT_STREQ(v->str(), "Lib.Meter (0x00000000)");
}

TEST_F(ObjectValues, AValueOfTheProgramReachesItsPropertiesThroughTheTarget) {
    auto* target = keep(PropertyTarget::new_());
    auto* reading = keep(Real::new_());
    auto* v = keep(ComObject::new_());
    // Kind 1 is the one that uses a target; kind and target have to be set together before the
    // property requests below.
    v->objectKind(1)->targetNPort(target);
    // The text is joined from the target's two answers: variableName() gives Object1 and name()
    // gives Gauge in the brackets.
    EXPECT_STREQ(v->str(), "Object1 (Gauge)");
    v->setFieldNamedTo("Reading", reading);
    EXPECT_EQ(target->stored, reading);
    EXPECT_EQ(v->getFieldNamed("Reading"), reading);
    EXPECT_EQ(target->asked, "Reading");
    // An indexed set with zero parameters still reaches the target as a set of the plain property
    // name.
    v->setFieldNamedToParmsNumParms("Limit", nullptr, nullptr, 0);
    EXPECT_EQ(target->asked, "Limit");
    // Only properties are passed on. A method call raises an error even though a target is
    // present.
    EXPECT_EQ(raised([&] { v->callMethodParmsNumInParmsNumOutParms("Zero", nullptr, 0, 0); }).message,
              "Invalid operation for data type Object");
    errClear();
    // Once the target is taken away, reading a property gives nullptr.
    v->targetNPort(nullptr);
    EXPECT_EQ(v->getFieldNamed("Reading"), nullptr);
}

// Each way of access has its own wording in the message: a get names the property, a set adds "=
// xx", an index or a call adds brackets, and a null property name is shown as <defaultProperty>.
TEST_F(ObjectValues, AnObjectNotCreatedRefusesEveryAccessWithAdvice) {
    const std::string tail = ", ActiveX Control not properly created.";
    struct Case {
        const char* name;
        std::function<void(ComObject*)> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"default property", [](ComObject* v) { v->getFieldNamed(nullptr); },
         "Cannot access ActiveX Object to execute 'Object1.<defaultProperty>'" + tail},
        {"get", [](ComObject* v) { v->getFieldNamed("Value"); },
         "Cannot access ActiveX Object to execute 'Object1.Value'" + tail},
        {"set", [](ComObject* v) { v->setFieldNamedTo("Value", nullptr); },
         "Cannot access ActiveX Object to execute 'Object1.Value = xx'" + tail},
        {"indexed set", [](ComObject* v) { v->setFieldNamedToParmsNumParms("Item", nullptr, nullptr, 0); },
         "Cannot access ActiveX Object to execute 'Object1.Item() = xx'" + tail},
        {"call", [](ComObject* v) { v->callMethodParmsNumInParmsNumOutParms("Run", nullptr, 0, 0); },
         "Cannot access ActiveX Object to execute 'Object1.Run()'" + tail},
    };
    // Kind 2 is set by hand here and no object is created for it, so it has to refuse just as the
    // fresh kind 0 does.
    for (int kind : {0, 2}) {
        auto* v = keep(ComObject::new_());
        v->objectKind(kind);
        for (const auto& c : cases) {
            const Raised r = raised([&] { c.call(v); });
            EXPECT_EQ(r.code, 565) << c.name;
            EXPECT_EQ(r.message, c.message) << c.name;
            const auto info = errorInfo();
            // An ASSERT rather than an EXPECT, because info[3] is read below and a shorter vector
            // would be indexed past its end.
            ASSERT_EQ(info.size(), 4u) << c.name;
            EXPECT_EQ(info[0].rfind("The ActiveX Control was not properly created", 0), 0u);
            EXPECT_EQ(info[3], "add back the ActiveX Control Reference for this type of ActiveX Control, and re-create the Control.");
            // Cleared within the loop so that the next case is judged by its own message and
            // lines, not by leftovers.
            errClear();
        }
    }
}

// The three ways to obtain an automation object each fail with an error of their own: by ProgID,
// by CLSID (557) and by getting a running instance.
TEST_F(ObjectValues, CreatingAnAutomationObjectFailsWithTheActiveXErrors) {
    auto* v = keep(ComObject::new_());
    EXPECT_EQ(raised([&] { v->createObjectFromProgID("Excel.Application"); }).message,
              "Invalid ProgID: \"Excel.Application\"");
    EXPECT_EQ(errorInfo(), std::vector<std::string>{"ActiveX automation is not available on this system"});
    errClear();
    EXPECT_EQ(raisedCode([&] { v->createObjectFromCLSID("00024500-0000-0000-C000-000000000046"); }), 557);
    errClear();
    EXPECT_EQ(raised([&] { v->getObjectProgID(nullptr, "Word.Document"); }).message,
              "Could not get instance of ActiveX object \"Word.Document\"");
    errClear();
    // None of the failed attempts has changed the value: it is still of kind 0, as when it was
    // made.
    EXPECT_EQ(v->objectKind(), 0);
}

TEST_F(ObjectValues, HaveNoOrderTruthOrArithmetic) {
    auto* a = keep(ComObject::new_());
    auto* b = keep(ComObject::new_());
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // The comparisons and zero tests add " for operation" and their operator to this text.
    // Arithmetic through executeWithResult raises it bare, and comparing explicit fields is
    // reported as an internal error instead.
    const std::string head = "Invalid operation for data type Object";
    const std::vector<Case> cases = {
        {[&] { a->isEqualTo(b); }, head + " for operation =="},
        {[&] { a->almostEqualTo(b); }, head + " for operation ~="},
        {[&] { a->isLessThan(b); }, head + " for operation <"},
        {[&] { a->isGreaterThanOrEqual(b); }, head + " for operation >="},
        {[&] { a->isZero(); }, head + " for operation isZero"},
        {[&] { a->isNonZero(); }, head + " for operation isNonZero"},
        {[&] { a->executeWithResult(ExprOp::ADD, b, nullptr); }, head},
        {[&] { a->compareNumExplicitFields(nullptr, nullptr, 1); }, "Internal Error:  compare on Object?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raised(c.call).message, c.message);
        errClear();
    }
}

// The receiver is the declared side and the argument the value offered to it. An undeclared
// receiver or one declared COM_DECLARED_ANY takes objects; COM_DECLARED_COM with a type name turns
// down a kind 1 object.
TEST_F(ObjectValues, DeclaredVariablesAcceptObjectsByTheirDeclaredKind) {
    auto* program = keep(ComObject::new_());
    program->objectKind(1);
    auto* automation = keep(ComObject::new_());
    automation->objectKind(2);
    auto* undeclared = keep(ComObject::new_());
    auto* anyKind = keep(ComObject::new_());
    anyKind->isDeclared(true)->declaredObjectKind(COM_DECLARED_ANY);
    auto* comOnly = keep(ComObject::new_());
    comOnly->isDeclared(true)->declaredObjectKind(COM_DECLARED_COM)->declaredObjectType("Lib.Meter");
    auto* notAnObject = keep(Real::new_());
    EXPECT_TRUE(undeclared->isOfSameTypeAs(program));
    EXPECT_TRUE(anyKind->isOfSameTypeAs(program));
    EXPECT_TRUE(anyKind->isOfSameTypeAs(automation));
    EXPECT_FALSE(comOnly->isOfSameTypeAs(program));
    EXPECT_FALSE(undeclared->isOfSameTypeAs(notAnObject));
    // A null argument is a plain mismatch and answers false, as a Real does.
    EXPECT_FALSE(undeclared->isOfSameTypeAs(nullptr));
}

}  // namespace
}  // namespace qel
