/*
 * Opens the transaction dialog on transactions parsed from text and checks the lines it shows, the
 * text it stores and the errors it raises. Because the dialog runs its own loop, editWith queues a
 * step on the pump before opening it; the step acts on the fields or records what they show, and a
 * simulated click then closes the dialog. Results are written to locals of the test and compared
 * after the dialog has returned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/enumcycfield.h"
#include "editor/genfield.h"
#include "editor/seqdlg.h"
#include "kinds/seqtrans.h"
#include "kinds/sequencer.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/button.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/enum.h"

namespace qel {
namespace {

using Layout = std::vector<std::vector<std::string>>;
using Slot = SeqTransBuffer::Slot;

class SeqDlgTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        seq = static_cast<Sequencer*>(Sequencer::new_());
        dialog = SeqDlg::new_();
        dialog->outsideOrigin({20, 20});
    }
    void TearDown() override {
        // Focus is dropped first so that the driver does not go on pointing at a field of the
        // freed dialog.
        driver->setFocus(nullptr);
        dialog->free();
        seq->free();
        WidgetTest::TearDown();
    }
    // What each line shows, left to right; empty lines left out.
    Layout shown() const {
        Layout lines;
        for (int k = 0; k < LineDlg::numLines; ++k) {
            std::vector<std::string> texts;
            // A view may have no text, and building a std::string from null is undefined, so null
            // is recorded as an empty string.
            for (View* v : dialog->line(k)) texts.emplace_back(v->str() ? v->str() : "");
            // Skipping empty lines means that an index into the result counts visible lines, not
            // the dialog's own line numbers.
            if (!texts.empty()) lines.push_back(texts);
        }
        return lines;
    }
    // Edits transaction i: step runs inside the open dialog, then the button is pressed.
    bool editWith(int i, const std::function<void()>& step, const char* button = "Cancel") {
        // The step and the button name are copied into the queued closure, since it stays in the
        // queue after this call when the dialog raises instead of opening. The result of
        // transEditAt tells how the dialog closed: true after OK, false after Cancel.
        pump.steps.push_back([&, step, button] {
            step();
            click(dialog->buttonNamed(button));
        });
        return dialog->transEditAt(seq, i);
    }
    void click(View* v) {
        ASSERT_NE(v, nullptr);
        // Pressing and releasing at the same point, the middle of the view, makes one click.
        const PackedPoint p = v->outsideOrigin() + v->outsideExtent().half();
        send(InputMessage::leftButtonDown, {.point = p});
        send(InputMessage::leftButtonUp, {.point = p});
    }
    // A choice as the user makes it: the value, then the field tells the dialog.
    void choose(Slot s, int code) {
        // A cycling field reports its own change through its dependent message. For other fields
        // the value is set on the slot's choice, and the dialog has to be updated by hand.
        View* f = dialog->field(s);
        if (auto* cyc = dynamic_cast<EnumCycField*>(f)) {
            cyc->enumValue(code);
            cyc->sendDependentMessage();
        } else {
            dialog->choice(s)->enumValue(code);
            dialog->updateDialog();
        }
    }
    // Empties the sequencer and adds one transaction, so tests can address it as index 0. Text
    // that fails to parse is reported as a test failure.
    void reset(const char* text) {
        while (seq->numTransactions() > 0) seq->deleteTransAt(0);
        ASSERT_EQ(raisedCode([&] { seq->addTransStr(text); }), 0) << text;
    }

    Sequencer* seq = nullptr;
    SeqDlg* dialog = nullptr;
};

TEST_F(SeqDlgTest, EachTransactionShowsTheLinesItsKindsNeed) {
    // The texts cover each limit form and several next actions. In a tolerance the first number is
    // the minus side and the last the plus side: "PTOLEX: 1 LT 10 GT 2" shows nominal 10, plus 2 %
    // and minus 1 %. A test without limits gets nominal .5 in the range 0 to 1, and an EXEC has
    // neither a limits line nor separate pass and fail lines.
    const struct {
        const char* text;
        Layout lines;
    } cases[] = {
        {"test1 LOGEN TESTEX:testFunc(a)",
         {{"TEST:", "test1", "ENABLED"},
          {"SPEC NOMINAL:", ".5", "RANGE:", "0", "<=", "...", "<=", "1"},
          {"FUNCTION:", "testFunc(a)", "LOGGING ENABLED"},
          {"IF PASS", "THEN CONTINUE"},
          {"IF FAIL", "THEN CONTINUE"},
          {"DESCRIPTION:", ""}}},
        {"l TESTEX:v \tLIMITEX: 3 GT 4 \t",
         {{"TEST:", "l", "ENABLED"},
          {"SPEC NOMINAL:", "3", "LIMIT:", "...", ">", "4"},
          {"FUNCTION:", "v", "LOGGING DISABLED"},
          {"IF PASS", "THEN CONTINUE"},
          {"IF FAIL", "THEN CONTINUE"},
          {"DESCRIPTION:", ""}}},
        {"p ENBL:a LOGEN TESTEX:a \tPTOLEX: 1 LT 10 GT 2 \tPASSOP CALLEX:beep() TRTN:1 \tFAILOP TERR:77 //note",
         {{"TEST:", "p", "ENABLED IF:", "a"},
          {"SPEC NOMINAL:", "10", "%TOLERANCE:", "+", "2", "%", "-", "1", "%"},
          {"FUNCTION:", "a", "LOGGING ENABLED"},
          {"IF PASS CALL:", "beep()", "THEN RETURN:", "1"},
          {"IF FAIL", "THEN ERROR:", "77"},
          {"DESCRIPTION:", "note"}}},
        {"t DSBL TESTEX:a \tTOLEX: 1 LT 5 GT 2 \tFAILOP TGOTO:t ",
         {{"TEST:", "t", "DISABLED"},
          {"SPEC NOMINAL:", "5", "TOLERANCE:", "+", "2", "-", "1"},
          {"FUNCTION:", "a", "LOGGING DISABLED"},
          {"IF PASS", "THEN CONTINUE"},
          {"IF FAIL", "THEN GOTO:", "t"},
          {"DESCRIPTION:", ""}}},
        {"run EXECEX:f(a) \tTRPT:2 \t",
         {{"EXEC:", "run", "ENABLED"}, {"FUNCTION:", "f(a)", "LOGGING DISABLED"}, {"THEN REPEAT", "MAX TIMES:", "2"},
          {"DESCRIPTION:", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        reset(c.text);
        // Filled while the dialog is open; if the step never ran it would stay empty and the
        // comparison would fail.
        Layout seen;
        EXPECT_FALSE(editWith(0, [&] { seen = shown(); }));
        EXPECT_EQ(seen, c.lines);
    }
}

// The user turns a test into EXEC and back: the limits line and the fail line go and
// come back, EXEC shows the fixed "LOGGING DISABLED", and OK stores an EXEC text.
TEST_F(SeqDlgTest, SwitchingToExecDropsTheLimitsAndTheFailSide) {
    reset("t LOGEN TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \tPASSOP CALLEX:beep() \tFAILOP TRTN:2 ");
    Layout asExec, asTestAgain;
    // Both flags start at the opposite of what is expected, so a step that did not run cannot
    // pass.
    bool fixedShown = false, fixedEditable = true;
    EXPECT_TRUE(editWith(
        0,
        [&] {
            choose(Slot::mode, SeqTrans::exec);
            asExec = shown();
            fixedShown = dialog->isPlaced(dialog->fixedLoggingChoice());
            fixedEditable = dialog->fixedLoggingChoice()->editEnabled();
            choose(Slot::mode, SeqTrans::test);
            asTestAgain = shown();
            // The last switch decides what OK stores, so the dialog must be back on EXEC before
            // the button is pressed.
            choose(Slot::mode, SeqTrans::exec);
        },
        "OK"));
    EXPECT_EQ(asExec, (Layout{{"EXEC:", "t", "ENABLED"}, {"FUNCTION:", "a", "LOGGING DISABLED"}, {"THEN CONTINUE"},
                              {"DESCRIPTION:", ""}}));
    EXPECT_TRUE(fixedShown);
    EXPECT_FALSE(fixedEditable);
    // The size is asserted before indexing. Index 3 is the pass line, after the name, limits and
    // function lines, and its beep() shows that the call text survived the time spent as EXEC.
    ASSERT_EQ(asTestAgain.size(), 6u);
    EXPECT_EQ(asTestAgain[3], (std::vector<std::string>{"IF PASS CALL:", "beep()", "THEN CONTINUE"}));
    // Storing as EXEC drops the logging flag, the limits, the pass call and the fail return,
    // leaving only the name and the function.
    EXPECT_EQ(seq->transAt(0)->saveStr(), "t EXECEX:a \t");
    EXPECT_EQ(seq->transAt(0)->logEnable, 0);
    EXPECT_EQ(seq->transAt(0)->pass.op, 0);
}

TEST_F(SeqDlgTest, NextActionsShowTheirOperands) {
    reset("t TESTEX:a");
    std::vector<std::vector<std::string>> passLines;
    editWith(0, [&] {
        // All three choices are made in one open dialog. The text gives no operands, so the 3 and
        // "RETURN 1" are the dialog's defaults, and going back to continue removes the operand
        // again.
        for (int next : {SeqTrans::repeat, SeqTrans::evaluate, SeqTrans::cont}) {
            choose(Slot::passNext, next);
            passLines.push_back(shown()[3]);
        }
    });
    EXPECT_EQ(passLines, (std::vector<std::vector<std::string>>{{"IF PASS", "THEN REPEAT", "MAX TIMES:", "3"},
                                                                {"IF PASS", "THEN EVALUATE:", "\"RETURN 1\""},
                                                                {"IF PASS", "THEN CONTINUE"}}));
}

// Names the transaction text cannot use are refused while the dialog stays open.
TEST_F(SeqDlgTest, BadNamesAreRefused) {
    const struct {
        Slot slot;
        const char* typed;
        const char* inMessage;
    } cases[] = {
        {Slot::name, "two words", "two words"},
        {Slot::name, "LOGEN", "LOGEN"},
        {Slot::procName, "LOGEN+1", "or illegal use of reserved word(s) 'LOGEN"},
    };
    reset("t TESTEX:a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        int code = 0;
        std::string message;
        editWith(0, [&] {
            // Setting the text alone does not check it here; updateDialog raises the error, which
            // is caught inside the step so that Cancel can still close the dialog. The message is
            // copied out before errClear.
            dialog->textField(c.slot)->str(c.typed);
            const Raised r = raised([&] { dialog->updateDialog(); });
            code = r.code;
            message = errorState.errorMessageBuffer;
            errClear();
        });
        EXPECT_EQ(code, 630);
        EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
    }
    // The refused names were only typed into fields, and each edit ended with Cancel, so the
    // transaction keeps its name.
    EXPECT_EQ(seq->transAt(0)->name(), "t");
}

// Values read from text that the dialog does not offer keep it from opening.
TEST_F(SeqDlgTest, ATransactionWithValuesTheDialogLacksDoesNotOpen) {
    // The first text has an IFEX condition on its fail side; its range and its goto are forms the
    // dialog does accept elsewhere. The second combines LT with GE in one range.
    for (const char* text : {"t TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \tFAILOP IFEX:x>2 TGOTO:t ",
                             "t TESTEX:a \tRANGEEX: 1 LT 2 GE 3 \t"}) {
        SCOPED_TRACE(text);
        reset(text);
        bool opened = false;
        const Raised r = raised([&] { editWith(0, [&] { opened = true; }); });
        // When opening raises, the queued step has not run. It must be removed, or a later dialog
        // would run it and write to a local that no longer exists.
        if (!opened) pump.steps.clear();
        EXPECT_EQ(r.code, 405);
        EXPECT_FALSE(opened);
        EXPECT_EQ(seq->transAt(0)->saveStr(), text);
    }
}

}  // namespace
}  // namespace qel
