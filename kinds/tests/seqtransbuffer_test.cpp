/*
 * Tests moving a sequence transaction into an edit buffer and back. A test adds a transaction from
 * its saved text, loads it with getTransAt, changes the buffer's slots by name and stores them
 * with putTransAt. It then compares the text the transaction saves, so a wrong slot, a lost value
 * or an extra clause shows up as a text difference. The buffer is only a working copy: edits reach
 * the Sequencer when they are stored, and a store can be refused with an error number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kinds/seqtrans.h"
#include "kinds/seqtransbuffer.h"
#include "kinds/sequencer.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"

namespace qel {
namespace {

using Slot = SeqTransBuffer::Slot;

// The error a call raised (0 for none) and its texts: the message and the extra lines.
struct SeqtransbufferOutcome {
    int code = 0;
    std::string message;
};

// Runs f under escGuard and returns what it raised. The code stays 0 when the handler is not
// called. The message is copied inside the handler, before errClear resets the shared error state,
// so one expected error does not carry over into the next check.
SeqtransbufferOutcome outcomeOf(const std::function<void()>& f) {
    SeqtransbufferOutcome o;
    escGuard(f, [&](int c) {
        o.code = c;
        o.message = errorState.errorMessageBuffer;
    });
    errClear();
    errorState.errorSource = nullptr;
    return o;
}

// Gives each test its own empty Sequencer, so names and indexes from one test cannot affect
// another.
class SeqTransBufferTest : public ::testing::Test {
protected:
    void SetUp() override { seq = static_cast<Sequencer*>(Sequencer::new_()); }
    void TearDown() override { seq->free(); }
    // The transaction's saved text after the edit is applied to its buffer and stored.
    std::string edited(const char* text, const std::function<void(SeqTransBuffer&)>& edit) {
        while (seq->numTransactions() > 0) seq->deleteTransAt(0);
        // addTransStr appends, so the list is emptied first: the new transaction is then at index
        // 0, and its name is not suffixed because an earlier case also used "t".
        seq->addTransStr(text);
        SeqTransBuffer b;
        seq->getTransAt(b, 0);
        edit(b);
        seq->putTransAt(b, 0);
        // The text is read from the stored transaction and not from the buffer, so it shows what
        // putTransAt really took over.
        return seq->transAt(0)->saveStr();
    }
    Sequencer* seq = nullptr;
};

// The end of the list opens a new default transaction; its missing limits and operands
// show the dialog's defaults, and storing it keeps them.
TEST_F(SeqTransBufferTest, ANewTransactionShowsAndStoresTheDefaults) {
    seq->addTransStr("test1 TESTEX:a");
    SeqTransBuffer b;
    // Index 1 equals the count here, which makes getTransAt append a transaction instead of
    // reading one.
    seq->getTransAt(b, 1);
    ASSERT_EQ(seq->numTransactions(), 2);
    EXPECT_EQ(b[Slot::name].text, "test2");
    EXPECT_EQ(b[Slot::procName].text, "testFunc(a)");
    EXPECT_EQ(b[Slot::logEnable].code, 1);
    EXPECT_EQ(b[Slot::specType].code, SeqTrans::range);
    // Operator code 14 is written as LE, as the saved text at the end of this test shows.
    EXPECT_EQ(b[Slot::specMinOp].code, 14);
    EXPECT_EQ(b[Slot::specMaxOp].code, 14);
    const std::vector<std::string> texts = {b[Slot::specMin].text,    b[Slot::specNominal].text, b[Slot::specMax].text,
                                            b[Slot::passReturn].text, b[Slot::passGoto].text,    b[Slot::failRepeat].text,
                                            b[Slot::failError].text,  b[Slot::failEvaluate].text};
    EXPECT_EQ(texts, (std::vector<std::string>{"0", ".5", "1", "1", "test1", "3", "10", "\"RETURN 1\""}));
    seq->putTransAt(b, 1);
    // The operands for RETURN, GOTO and REPEAT were filled in the buffer, but no next action uses
    // them, so the text has no PASSOP or FAILOP clause.
    EXPECT_EQ(seq->transAt(1)->saveStr(), "test2 LOGEN TESTEX:testFunc(a) \tRANGEEX: 0 LE .5 LE 1 \t");
}

// The operand of the chosen next action comes from the transaction; the others keep
// their defaults.
TEST_F(SeqTransBufferTest, TheNextActionsOperandLoadsIntoItsOwnSlot) {
    seq->addTransStr("t TESTEX:a \tLIMITEX: 3 GT 4 \tPASSOP CALLEX:beep() TGOTO:retry \tFAILOP TRPT:7 ");
    SeqTransBuffer b;
    seq->getTransAt(b, 0);
    EXPECT_EQ(b[Slot::passOp].code, 1);
    EXPECT_EQ(b[Slot::passProcName].text, "beep()");
    EXPECT_EQ(b[Slot::passGoto].text, "retry");
    EXPECT_EQ(b[Slot::passReturn].text, "1");
    EXPECT_EQ(b[Slot::failRepeat].text, "7");
    // No transaction here is called test1, so this default is not looked up in the list.
    EXPECT_EQ(b[Slot::failGoto].text, "test1");
    EXPECT_EQ(b[Slot::failProcName].text, "failProc(0)");
    // Code 13 is the GT of "3 GT 4". The 4 loads into specMax, while specMin keeps its default
    // because LIMITEX has no minimum.
    EXPECT_EQ(b[Slot::specLimitOp].code, 13);
    EXPECT_EQ(b[Slot::specMax].text, "4");
    EXPECT_EQ(b[Slot::specMin].text, "0");
}

// One edit: the saved text before it, the change made to the loaded buffer, and the saved text
// expected after storing. The name labels a failure.
struct EditCase {
    const char* name;
    const char* before;
    std::function<void(SeqTransBuffer&)> edit;
    const char* after;
};

// What is stored follows the chosen kinds; fields they do not use keep their values
// in the transaction but not in its text.
TEST_F(SeqTransBufferTest, StoringTakesWhatTheChosenKindsUse) {
    const std::vector<EditCase> cases = {
        {"EXEC drops logging, the pass call and the fail side",
         "t LOGEN TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \tPASSOP CALLEX:beep() \tFAILOP TRTN:2 ",
         [](SeqTransBuffer& b) { b[Slot::mode].code = SeqTrans::exec; },
         "t EXECEX:a \t"},
        {"RANGE to TOLERANCE",
         "t TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t",
         [](SeqTransBuffer& b) {
             b[Slot::specType].code = SeqTrans::tolerance;
             // Only the upper tolerance is set. The lower one keeps its default 1 and the nominal
             // .5 carries over from the range, giving 1 LT .5 GT 0.2.
             b[Slot::specMaxTol].text = "0.2";
         },
         "t TESTEX:a \tTOLEX: 1 LT .5 GT 0.2 \t"},
        {"the limit relation and value",
         "t TESTEX:a \tLIMITEX: 3 GT 4 \t",
         [](SeqTransBuffer& b) {
             // Code 12 is written as LT. The value compared against is in specMax, the slot that
             // also holds a range's upper limit.
             b[Slot::specLimitOp].code = 12;
             b[Slot::specMax].text = "9";
         },
         "t TESTEX:a \tLIMITEX: 3 LT 9 \t"},
        {"pass GOTO, fail REPEAT with their operands",
         "t TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t",
         [](SeqTransBuffer& b) {
             // The kind and its operand are separate slots: passGoto is written only because
             // passNext selects GOTO.
             b[Slot::passNext].code = SeqTrans::gotoName;
             b[Slot::passGoto].text = "done";
             b[Slot::failNext].code = SeqTrans::repeat;
             b[Slot::failRepeat].text = "2";
         },
         "t TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \tPASSOP TGOTO:done \tFAILOP TRPT:2 "},
        {"enabled if, and a description",
         "t TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t",
         [](SeqTransBuffer& b) {
             b[Slot::enable].code = SeqTrans::enabledIf;
             b[Slot::enableExpr].text = "a>1";
             b[Slot::comment].text = "why";
         },
         "t ENBL:a>1 TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t//why"},
        {"an old description is cleared",
         "t TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t//old",
         [](SeqTransBuffer& b) { b[Slot::comment].text.clear(); },
         "t TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edited(c.before, c.edit), c.after);
    }
    // The RANGE limits left behind by TOLERANCE come back with RANGE.
    EXPECT_EQ(edited("t TESTEX:a \tRANGEEX: 0 LE .5 LT 7 \t",
                     [](SeqTransBuffer& b) { b[Slot::specType].code = SeqTrans::tolerance; }),
              "t TESTEX:a \tTOLEX: 1 LT .5 GT 1 \t");
    // Continues with the transaction the last edited call left at index 0. A fresh buffer is used,
    // so LT 7 can come only from the transaction; the defaults would have given LE 1.
    SeqTransBuffer b;
    seq->getTransAt(b, 0);
    b[Slot::specType].code = SeqTrans::range;
    seq->putTransAt(b, 0);
    EXPECT_EQ(seq->transAt(0)->saveStr(), "t TESTEX:a \tRANGEEX: 0 LE .5 LT 7 \t");
}

// A blank text the chosen kinds need stops the store at its step with its label.
TEST_F(SeqTransBufferTest, ABlankNeededTextIsRefusedWithItsLabel) {
    const struct {
        Slot slot;
        const char* label;
    } cases[] = {{Slot::name, "Transaction Name"},
                 {Slot::procName, "Test Procedure/Expr"},
                 {Slot::specNominal, "Spec Nominal"},
                 {Slot::specMin, "Spec Minimum"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        seq->addTransStr("t TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t");
        SeqTransBuffer b;
        seq->getTransAt(b, 0);
        // A space and a tab count as blank, not just an empty text.
        b[c.slot].text = " \t";
        // The description acts as a marker: it must still be empty after the refusal, which shows
        // that the store stopped before reaching it.
        b[Slot::comment].text = "not stored";
        const SeqtransbufferOutcome o = outcomeOf([&] { seq->putTransAt(b, 0); });
        EXPECT_EQ(o.code, 601);
        EXPECT_NE(o.message.find(std::string(c.label) + " must be specified"), std::string::npos) << o.message;
        EXPECT_EQ(seq->transAt(0)->comment(), "");
        // A refused store is not undone, since slots stored before the failing one keep their new
        // values. Each case therefore starts from a new transaction.
        seq->deleteTransAt(0);
    }
    // A text the kinds do not use may be blank.
    EXPECT_EQ(edited("t EXECEX:a \t", [](SeqTransBuffer& b) { b[Slot::specNominal].text = ""; }), "t EXECEX:a \t");
}

// Storing gives a taken name the next free variant.
TEST_F(SeqTransBufferTest, AStoredNameIsMadeUnique) {
    seq->addTransStr("test1 TESTEX:a");
    for (const char* expected : {"test1x1", "test1x2"}) {
        SeqTransBuffer b;
        // Reading at the count appends a transaction, so the store below uses the new count minus
        // one. The first pass finds test1 taken and gives test1x1; the second finds both taken and
        // gives test1x2.
        seq->getTransAt(b, seq->numTransactions());
        b[Slot::name].text = "test1";
        seq->putTransAt(b, seq->numTransactions() - 1);
        EXPECT_EQ(seq->transAt(seq->numTransactions() - 1)->name(), expected);
    }
    SeqTransBuffer b;
    // Three transactions exist, so 3 would be the append position and 4 lies beyond it. Storing
    // accepts only existing transactions, 0 to 2 here.
    EXPECT_EQ(outcomeOf([&] { seq->getTransAt(b, 4); }).code, 431);
    EXPECT_EQ(outcomeOf([&] { seq->putTransAt(b, 4); }).code, 431);
}

}  // namespace
}  // namespace qel
