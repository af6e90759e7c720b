#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/pdeclvar.h"
#include "editor/recview.h"
#include "editor/tests/fieldfixture.h"
#include "kinds/declvar.h"
#include "model/context.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "values/container.h"

namespace qel {
namespace {

// A Real scalar "level" declared in a context of its own, its open view on the driver.
class PDeclVarTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        context.reset(static_cast<Context*>(Context::new_()));
        m = static_cast<DeclVar*>(DeclVar::new_());
        m->scopeVal(DeclVar::contextScope);
        m->globalNameStr("level");
        m->changeType(EVAL_REAL);
        context->addDevice(m);
        v = static_cast<PDeclVar*>(PDeclVar::new_());
        v->model(m);
        v->outsideOrigin({10, 10});
        v->outsideExtent({240, 120});
        v->attachTo(driver);
    }
    void TearDown() override {
        v->free();
        placed = nullptr;
        context.reset();
        FieldTest::TearDown();
    }
    // The operator's choice in a list field.
    void choose(EnumField* field, std::int32_t ordinal, PDeclVar* (PDeclVar::*chosen)(Object*)) {
        field->enumValue(ordinal);
        (v->*chosen)(field->model());
    }
    // The template the context holds under the name, set or not.
    const Container* declared(const char* name) const {
        const std::int32_t at = context->offsetOfNameEvenIfNotSet(name);
        return at < 0 ? nullptr : context->valueAtOffset(at);
    }

    Owned<Context> context;
    DeclVar* m = nullptr;
    PDeclVar* v = nullptr;
};

// Type and dimensions chosen in the view declare the variable anew; each type keeps to
// the dimensions it allows, and a record shows its field names.
TEST_F(PDeclVarTest, TheChosenTypeAndShapeAreDeclared) {
    EXPECT_STREQ(v->typeField()->str(), "Real");
    EXPECT_STREQ(v->nameField()->str(), "level");
    EXPECT_TRUE(context->declaredVarEvenNotSet("level"));
    m->clearModified();
    struct Case {
        std::int16_t type;
        std::int32_t dims;       // chosen after the type
        std::int16_t evaltype;   // of the template then
        std::int16_t numDims;
        bool dimsEditable;
        bool record;
    };
    for (const Case c : {Case{EVAL_INT32, 2, EVAL_INT32, 2, true, false}, Case{EVAL_ENUM, 1, EVAL_ENUM, 0, false, false},
                         Case{EVAL_RECORD, 3, EVAL_RECORD, 1, true, true},
                         Case{EVAL_WAVEFORM, 0, EVAL_WAVEFORM, 1, false, false}}) {
        choose(v->typeField(), c.type, &PDeclVar::typeChosen);
        choose(v->numDimsField(), c.dims, &PDeclVar::numDimsChosen);
        const Container* value = m->dataContainer();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->evaltype(), c.evaltype) << c.type;
        EXPECT_EQ(value->numDims(), c.numDims) << c.type;
        EXPECT_EQ(v->numDimsField()->editEnabled(), c.dimsEditable) << c.type;
        EXPECT_EQ(v->recordView() != nullptr, c.record) << c.type;
        ASSERT_NE(declared("level"), nullptr) << c.type;
        EXPECT_EQ(declared("level")->evaltype(), c.evaltype) << c.type;
        EXPECT_EQ(declared("level")->numDims(), c.numDims) << c.type;
        if (c.record) {
            EXPECT_STREQ(v->recordView()->nameButtonAt(0)->label(), "field1");
            EXPECT_EQ(v->recordView()->dataViewAt(0), nullptr);
        }
    }
    EXPECT_TRUE(m->isModified());
}

// A name typed in is declared in place of the old one; a name that is no identifier is
// refused with 622 and the view shows the name kept.
TEST_F(PDeclVarTest, ANewNameIsDeclaredAndABadOneRefused) {
    driver->setFocus(v->nameField());
    v->nameField()->killBuffer();
    feed({{"gain"}});
    driver->setFocus(nullptr);
    EXPECT_TRUE(context->declaredVarEvenNotSet("gain"));
    EXPECT_FALSE(context->declaredVarEvenNotSet("level"));
    static_cast<Container*>(v->nameField()->model())->str("2x");
    int code = 0;
    escGuard([&] { v->nameEntered(v->nameField()->model(), 0); }, [&](int c) { code = c; });
    errClear();
    EXPECT_EQ(code, 622);
    EXPECT_STREQ(v->nameField()->str(), "gain");
    EXPECT_TRUE(context->declaredVarEvenNotSet("gain"));
}

// A Coord shows the number of its dimensions below Num Dims; a number typed there is
// declared, one outside 2 to 10 falls back to 2. Another type takes the row away, and a
// Coord chosen again has the number last kept.
TEST_F(PDeclVarTest, ACoordsNumberOfDimensionsIsTypedInItsOwnRow) {
    EXPECT_EQ(v->numCoordDimsField(), nullptr);
    choose(v->typeField(), EVAL_COORD, &PDeclVar::typeChosen);
    ASSERT_NE(v->numCoordDimsField(), nullptr);
    EXPECT_STREQ(v->numCoordDimsField()->str(), "2");
    struct Case {
        const char* typed;
        std::int16_t kept;
    };
    for (const Case c : {Case{"3", 3}, Case{"11", 2}, Case{"10", 10}, Case{"1", 2}, Case{"4", 4}}) {
        SCOPED_TRACE(c.typed);
        m->clearModified();
        driver->setFocus(v->numCoordDimsField());
        v->numCoordDimsField()->killBuffer();
        feed({{c.typed}});
        driver->setFocus(nullptr);
        EXPECT_EQ(m->dataContainer()->numExplicitFields(), c.kept);
        ASSERT_NE(declared("level"), nullptr);
        EXPECT_EQ(declared("level")->numExplicitFields(), c.kept);
        EXPECT_EQ(v->numCoordDimsField()->str(), std::to_string(c.kept));
        EXPECT_TRUE(m->isModified());
    }
    choose(v->typeField(), EVAL_REAL, &PDeclVar::typeChosen);
    EXPECT_EQ(v->numCoordDimsField(), nullptr);
    choose(v->typeField(), EVAL_COORD, &PDeclVar::typeChosen);
    EXPECT_EQ(m->dataContainer()->numExplicitFields(), 4);
    ASSERT_NE(v->numCoordDimsField(), nullptr);
    EXPECT_STREQ(v->numCoordDimsField()->str(), "4");
}

// A copy of the view of a record shows the record in a view of its own, which outlives
// the original view.
TEST_F(PDeclVarTest, ACopyShowsTheRecordInItsOwnView) {
    choose(v->typeField(), EVAL_RECORD, &PDeclVar::typeChosen);
    ASSERT_NE(v->recordView(), nullptr);
    auto* twin = static_cast<PDeclVar*>(v->copy());
    ASSERT_NE(twin->recordView(), nullptr);
    EXPECT_NE(twin->recordView(), v->recordView());
    v->free();
    v = twin;
    v->attachTo(driver);
    choose(v->typeField(), EVAL_INT32, &PDeclVar::typeChosen);
    EXPECT_EQ(v->recordView(), nullptr);
    choose(v->typeField(), EVAL_RECORD, &PDeclVar::typeChosen);
    ASSERT_NE(v->recordView(), nullptr);
    EXPECT_STREQ(v->recordView()->nameButtonAt(0)->label(), "field1");
}

}  // namespace
}  // namespace qel
