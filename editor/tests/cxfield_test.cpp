/*
 * Types text into value fields through the fixture's display driver and checks what reaches the
 * container behind them. makeField places a field over a value and leaves it without the focus;
 * type() focuses it, replaces its text and takes the focus away, which is the step that evaluates
 * and stores the text; value() then reads the result from the field's model. Errors raised on the
 * way arrive at the installed error reporter, so refusals are looked for there. The last test
 * drives an expression field by str() instead of by keys and watches what its owner is told.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/symexprfield.h"
#include "editor/tests/fieldfixture.h"
#include "expr/symbolicexpr.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/dispdriver.h"
#include "values/complex.h"
#include "values/coord.h"
#include "values/formatter.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

class CXFieldTest : public FieldTest {
protected:
    CXField* makeField(Container* value) {
        field = CXField::new_();
        field->privateModel(value);
        place(field, {10, 10}, {300, 20});
        driver->setFocus(nullptr);
        return field;
    }
    // Types text over the field's text and moves the focus away.
    void type(const char* text) {
        driver->setFocus(field);
        field->killBuffer();
        feed({{text}});
        // Losing the focus ends the edit: the text is evaluated into the value here, and an error
        // is reported from within this call.
        driver->setFocus(nullptr);
    }
    // Asks the field each time instead of keeping the pointer given to makeField, so the checks
    // see the container the field holds after the edit.
    Container* value() const { return static_cast<Container*>(field->model()); }
    CXField* field = nullptr;
};

TEST_F(CXFieldTest, TypedTextIsEvaluatedForTheValueItFills) {
    struct Case {
        const char* name;
        // A plain function pointer, so each lambda must return exactly Container*; that is why the
        // Complex is cast.
        Container* (*make)();
        const char* typed;
        const char* stored;
    };
    const std::vector<Case> cases = {
        {"arithmetic", [] { return realScalar(1); }, "2*3+1", "7"},
        {"complex without parentheses", [] { return static_cast<Container*>(Complex::new_()); }, "1, 2", "(1, 2)"},
        {"complex with blanks first", [] { return static_cast<Container*>(Complex::new_()); }, "  (3, 4)", "(3, 4)"},
        {"text without quotes", [] { return textScalar("x"); }, "abc", "abc"},
        {"quoted text", [] { return textScalar("x"); }, "\"a\" ", "a"},
    };
    for (const Case& c : cases) {
        makeField(c.make());
        type(c.typed);
        EXPECT_STREQ(value()->str(), c.stored) << c.name;
        // The message is evaluated only when the check fails, so reports[0] is not touched while
        // the list is empty.
        EXPECT_TRUE(reporter.reports.empty()) << c.name << ": " << reporter.reports[0];
        field->free();
        placed = nullptr;
    }
}

// The parentheses go and the fields are read as a list; the model learns their number.
TEST_F(CXFieldTest, ACoordinateTakesItsFieldsAsAList) {
    makeField(Coord::new_());
    EXPECT_EQ(field->parseit(" ( 3, 4, 5 ) "), "(3,4,5)");
    EXPECT_EQ(value()->numExplicitFields(), 3);
    // Going from three fields down to two shows that the count is set anew by each text, not only
    // raised.
    type(" (1, 2) ");
    EXPECT_EQ(value()->numExplicitFields(), 2);
    EXPECT_STREQ(value()->str(), "(1, 2)");
}

// A name that is no variable is a syntax error naming what was typed; the value stays.
TEST_F(CXFieldTest, AnUnknownNameIsReportedAsASyntaxError) {
    makeField(realScalar(2.5));
    std::vector<std::string> info;
    struct InfoRecorder : ClassRecord {
        std::vector<std::string>* info;
        std::vector<std::string>* reports;
        void reportError() override {
            reports->push_back(std::to_string(escGetCode()));
            *info = errorInfoLines();
        }
    } recorder{};
    recorder.info = &info;
    std::vector<std::string> reports;
    recorder.reports = &reports;
    errorState.errorReporter = &recorder;
    type("noSuchVariable");
    // Put back before the first assertion: a failing ASSERT leaves the test, and the recorder is a
    // local that errorState must not go on pointing to.
    errorState.errorReporter = &reporter;
    ASSERT_EQ(reports, std::vector<std::string>{"600"});
    EXPECT_NE(std::find(info.begin(), info.end(), "noSuchVariable"), info.end());
    EXPECT_EQ(value()->realValue(), 2.5);
    // The refused text is dropped as well: the field shows the stored value again.
    EXPECT_EQ(field->strAt(0), "2.5");
    EXPECT_FALSE(field->editingActive());
}

TEST_F(CXFieldTest, AnArrayValueIsRefusedAndAModalDialogKeepsTheFocus) {
    for (const bool modal : {false, true}) {
        reporter.reports.clear();
        makeField(realScalar(2.5));
        if (modal) driver->setModalBehavior();
        type("[1, 2]");
        ASSERT_EQ(reporter.reports.size(), 1u) << modal;
        EXPECT_EQ(reporter.reports[0].substr(0, 4), "410 ") << reporter.reports[0];
        EXPECT_EQ(value()->realValue(), 2.5);
        // Without a modal dialog the focus leaves in spite of the error; with one it stays on the
        // field.
        EXPECT_EQ(driver->getFocus() == field, modal);
        // Modal behaviour goes first, since under it the refused text could hold the focus against
        // the next line.
        if (modal) driver->clearModalBehavior();
        driver->setFocus(nullptr);
        field->free();
        placed = nullptr;
        errClear();
    }
}

TEST_F(CXFieldTest, TheTimeStampNotationReadsADateUnevaluated) {
    makeField(realScalar(0));
    Formatter* f = Formatter::new_();
    f->realNotation(Formatter::timeStamp);
    f->tsFormat(Formatter::deltaTime);
    field->formatter(f);
    type("1:30");
    EXPECT_TRUE(reporter.reports.empty());
    // 1:30 is read as hours and minutes: 90 minutes, or 5400 seconds.
    EXPECT_EQ(value()->realValue(), 90 * 60);
}

class SymExprFieldTest : public FieldTest {};

// The owner hears of the change also when the text does not parse; where the parse
// raises (a modal dialog), the error goes on to the caller.
TEST_F(SymExprFieldTest, TheExpressionTellsItsOwnerEvenWhenTheTextIsInvalid) {
    SymExprField* field = SymExprField::new_();
    field->str("a+1");
    auto* expr = dynamic_cast<SymbolicExpr*>(field->model());
    ASSERT_NE(expr, nullptr);
    // Added after the first text, so the owner's record starts with the change to b*2.
    expr->addDependent(fieldOwner);
    field->str("b*2");
    EXPECT_STREQ(expr->str(), "b*2");
    EXPECT_NE(expr->exprTree(), nullptr);
    EXPECT_EQ(fieldOwner->aspects, std::vector<int>{aspectOf(Change::expression)});
    fieldOwner->aspects.clear();
    // The hooks are shared by all expressions, so the installed set is kept and put back before
    // the remaining checks.
    const FormulaHooks installed = SymbolicExpr::formulaHooks();
    FormulaHooks modal;
    modal.modalDialogUp = [] { return true; };
    SymbolicExpr::setHooks(modal);
    EXPECT_EQ(raisedCode([&] { field->str("a+"); }), 601);
    errClear();
    SymbolicExpr::setHooks(installed);
    EXPECT_EQ(fieldOwner->aspects, std::vector<int>{aspectOf(Change::expression)});
    expr->removeDependent(fieldOwner);
    field->free();
}

}  // namespace
}  // namespace qel
