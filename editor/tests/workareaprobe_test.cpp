/*
 * Checks the marks that show where an object's output goes and the dialog that shows the value a
 * line last carried. The fixture builds one small graph with a cycle and a sequence branch, and
 * marked() turns the state of its frames and lines into a short string for comparison. The tests
 * start the marking directly or by a Shift press, and the last one opens the dialog from a line
 * and reads it while it is up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/contview.h"
#include "editor/conviewutils.h"
#include "editor/termattred.h"
#include "editor/tests/workareatesting.h"
#include "model/modelhooks.h"
#include "model/terminal.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/inputevent.h"
#include "toolkit/tests/loopfixture.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {
namespace {

// What every compiled pin holds in the line probe's test.
QDC* pinRegister = nullptr;

// a feeds b through a data line and c through its sequence output; b feeds d, and d
// feeds b back (a cycle); c, which has no data outputs, reaches e by its sequence
// output.
class WorkAreaProbe : public WorkAreaInput {
protected:
    void SetUp() override {
        WorkAreaInput::SetUp();
        a = object({60, 60}, 0, 1);
        b = object({220, 60}, 2, 1);
        c = object({60, 220}, 0, 0);
        d = object({380, 60}, 1, 1);
        e = object({220, 220}, 0, 0);
        ab = join(a, 1, b, 1);
        // Pin 0 is the sequence pin, so ac and ce are sequence lines and the other three carry
        // data. The line db into b's second input closes the cycle between b and d.
        ac = join(a, 0, c, 0);
        bd = join(b, 1, d, 1);
        db = join(d, 1, b, 2);
        ce = join(c, 0, e, 0);
    }
    // Gives the marked frames, a slash and the thick lines, both in a fixed order: "bd / bd db"
    // means frames b and d with lines bd and db. With nothing marked the result is " /".
    std::string marked() const {
        std::string out;
        const std::vector<std::pair<const char*, TestFrame*>> frames = {{"a", a}, {"b", b}, {"c", c}, {"d", d}, {"e", e}};
        for (const auto& [name, f] : frames)
            if (ContextView::isProbed(f)) out += name;
        out += " /";
        const std::vector<std::pair<const char*, Connection*>> lines = {
            {"ab", ab}, {"ac", ac}, {"bd", bd}, {"db", db}, {"ce", ce}};
        for (const auto& [name, l] : lines)
            if (l->thickLine()) out += std::string(" ") + name;
        return out;
    }
    TestFrame *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
    Connection *ab = nullptr, *ac = nullptr, *bd = nullptr, *db = nullptr, *ce = nullptr;
};

TEST_F(WorkAreaProbe, TheMarkingReachesWhatTheObjectFeedsOrItsNeighbours) {
    struct Case {
        const char* what;
        bool probe;
        char from;
        const char* marked;
    };
    const std::vector<Case> cases = {
        {"down-stream of an object with data lines: its sequence output is left out", false, 'a',
         "abd / ab bd db"},
        {"down-stream through a cycle ends at frames already marked", false, 'b', "bd / bd db"},
        {"down-stream of an object without data outputs follows its sequence output", false, 'c',
         "ce / ce"},
        {"a probe marks the neighbours on both sides, not further", true, 'b', "abd / ab bd db"},
        {"a probe follows the sequence lines too", true, 'c', "ace / ac ce"},
    };
    // From a, the walk takes ab to b, bd to d and db back to b, where it stops because b is
    // already marked. Line ac is passed over since a has a data output. From c there is none, so
    // output 0 is followed to e. A probe looks both ways but one line deep.
    for (const Case& k : cases) {
        TestFrame* f = k.from == 'a' ? a : k.from == 'b' ? b : c;
        k.probe ? area->turnOnDeviceProbe(f) : area->turnOnDownStreamDisplay(f, false);
        EXPECT_EQ(marked(), k.marked) << k.what;
        // The same call ends both kinds of marking, and each case relies on it to start with
        // nothing marked.
        area->turnOffDownStreamDisplay();
        EXPECT_EQ(marked(), " /") << k.what << ": turned off, every mark goes";
    }
}

TEST_F(WorkAreaProbe, AShiftPressMarksWhileHeldAndNeitherSelectsNorMoves) {
    const PackedPoint where = a->outsideOrigin();
    // The press lands inside a and the pointer then travels far outside it. Without Shift such a
    // drag could move or select the frame, so its position and the selection are compared
    // afterwards.
    sweep({70, 70}, {{75, 72}, {500, 400}}, mkShift);
    EXPECT_EQ(marked(), " /") << "the release took the marks off";
    EXPECT_EQ(a->outsideOrigin(), where);
    EXPECT_TRUE(selected().empty());
    sweep({230, 70}, {{235, 75}}, mkShift | mkControl);
    EXPECT_EQ(marked(), " /");
    EXPECT_EQ(b->outsideOrigin(), PackedPoint(220, 60));
    EXPECT_TRUE(selected().empty());
}

TEST_F(WorkAreaProbe, AShiftClickOnALineShowsTheValueItLastCarriedAndLeavesItToThePin) {
    Container* value = Real::new_()->realValue(2.5);
    QDC* const registerValue = value->writableQdp();
    pinRegister = registerValue;
    // The lambda captures nothing and reads the value through pinRegister, which is why that
    // variable stands outside the test. It gives the same value for whichever pin is asked.
    modelHooks().compiledRegisterValue = [](NPortDevice*, std::int32_t) { return pinRegister; };
    Container* shown = nullptr;
    // Queued before the click, because the click opens a modal dialog and does not return until it
    // is closed. The step runs while the dialog is up; a failed assertion leaves only the step,
    // and shown then stays null for the check after the click.
    pump.steps.push_back([&] {
        auto* dialog = dynamic_cast<TermAttrEd*>(DispDriver::topModalView());
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(dialog->titleBar() ? dialog->titleBar()->str() : "", "Line Value");
        EXPECT_EQ(dialog->buttonCount(), 1) << "OK only";
        if (ContView* view = dialog->dataView()) shown = view->container();
        EXPECT_NE(shown, value) << "the dialog reads the value through a wrapper of its own";
        if (shown) {
            // The wrapper is separate but refers to the very value the pin holds, so nothing was
            // copied for display.
            EXPECT_EQ(shown->qdp(), registerValue);
        }
        // Return presses OK and ends the modal loop, which lets the click below finish.
        send(InputMessage::character, {.text = "\r"});
    });
    // The data line from a to b starts level, so 30 pixels right of the output is still on it.
    const PackedPoint onLine = a->locationOfOutput(1) + PackedPoint(30, 0);
    moveTo(onLine, mkShift);
    click(onLine, mkShift);
    // Removed before the checks that can end the test early, so later tests never call into this
    // one's value.
    modelHooks().compiledRegisterValue = nullptr;
    // By now the dialog is closed, so shown is only compared with null and not read through.
    ASSERT_NE(shown, nullptr);
    EXPECT_DOUBLE_EQ(value->realValue(), 2.5) << "the pin's value outlives the dialog";
    EXPECT_EQ(DispDriver::topModalView(), nullptr);
    value->free();
}

}  // namespace
}  // namespace qel
