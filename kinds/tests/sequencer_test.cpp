#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "expr/smplnode.h"
#include "expr/symbolicexpr.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "kinds/seqtrans.h"
#include "kinds/seqtransbuffer.h"
#include "kinds/sequencer.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "engine/codelister.h"
#include "engine/enginesession.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/eventservice.h"
#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/testpaths.h"
#include "values/compatmode.h"
#include "values/real.h"
#include "values/record.h"
#include "values/termsymtab.h"

namespace qel {

// Hears which transaction the Sequencer tells its views is running.
class HeardTransactions : public DepObject {
    QEL_CLASS(HeardTransactions, DepObject)
public:
    void updateBecauseChangedAt(Object*, Change change, int index) override {
        if (change == Change::currentTransaction) heard.push_back(index);
    }
    std::vector<int> heard;
};

QEL_DEFINE_CLASS(HeardTransactions, nullptr);

namespace {

using Log = std::vector<std::string>;

// The error number a call raised, 0 when it raised none.
template <class F>
int raisedNumber(F&& f) {
    int code = 0;
    escGuard([&] { f(); }, [&](int c) { code = c; });
    errClear();
    errorState.errorSource = nullptr;
    return code;
}

std::unique_ptr<SeqTrans> parsed(const char* text) {
    std::unique_ptr<SeqTrans> t;
    const int code = raisedNumber([&] { t = SeqTrans::parse(text); });
    EXPECT_EQ(code, 0) << text;
    return t;
}

// Saved texts as the dialog writes them: each reads back to the same text.
TEST(SequenceTransactionText, SavedFormsReadBackUnchanged) {
    const char* const texts[] = {
        "test1 LOGEN TESTEX:testFunc(a) \tRANGEEX: 0 LE .5 LE 1 \t",
        "lim TESTEX:v(1) \tLIMITEX: 3 GT 4 \tPASSOP CALLEX:beep() TRTN:1 \tFAILOP IFEX:x>2 TGOTO:retry ",
        "tol DSBL:a==2 LOGEN TESTEX:a*2 \tTOLEX: 1 LT 5 GT 2 \tFAILOP TRPT:3 //supply check",
        "ptol ENBL:a LOGEN TESTEX:a \tPTOLEX: 1 LT 10 GT 2 \tPASSOP TEVAL:\"GOTO x\" \tFAILOP TERR:77 ",
        "/NOP/ off DSBL LOGEN TESTEX:a \tRANGEEX: 1 NE 2 EQ 3 \t",
        "/ERR/ bad LOGEN TESTEX:a \tRANGEEX: 1 LT 2 GE 3 \t//  two blanks kept",
        "run EXECEX:f(a, \"LT b\") \tTGOTO:volts \t",
        "bare LOGEN TESTEX:a \t",
    };
    for (const char* text : texts) {
        std::unique_ptr<SeqTrans> t = parsed(text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->saveStr(), text);
    }
}

TEST(SequenceTransactionText, FieldsComeFromTheirClauses) {
    std::unique_ptr<SeqTrans> t = parsed("volts logen testex:LT(3)+x \tlimitex: 5 ge 7 FAILOP TGOTO:  retry //c");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "volts");
    EXPECT_EQ(t->logEnable, 1);
    EXPECT_STREQ(t->exprText(SeqTrans::procName), "LT(3)+x");
    EXPECT_EQ(t->specType, SeqTrans::limit);
    EXPECT_STREQ(t->exprText(SeqTrans::specNominal), "5");
    EXPECT_EQ(t->specLimitOp, 15);
    EXPECT_STREQ(t->exprText(SeqTrans::specMax), "7");
    EXPECT_EQ(t->fail.next, SeqTrans::gotoName);
    EXPECT_STREQ(t->exprText(SeqTrans::failNextExpr), "retry");
    EXPECT_EQ(t->comment(), "c");

    // A keyword glued to the name, or followed by a tab, is part of the expression.
    t = parsed("test1LOGEN TESTEX:a");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "test1LOGEN");
    EXPECT_EQ(t->logEnable, 0);
    t = parsed("n LOGEN\tTESTEX:a");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "n LOGEN");
    // Without a limits clause the range stays, with no values.
    t = parsed("n TESTEX:a");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->specType, SeqTrans::range);
    EXPECT_EQ(t->expr(SeqTrans::specMax), nullptr);
}

TEST(SequenceTransactionText, EmptyAndCommentLinesHoldNoTransaction) {
    for (const char* text : {"", "   \t ", "// only a comment"}) EXPECT_EQ(parsed(text), nullptr) << text;
}

TEST(SequenceTransactionText, BadTextsAreRefusedWithTheirError) {
    const struct {
        const char* text;
        int error;
    } cases[] = {
        {"n LOGEN", 601},                           // no body
        {"n TESTEX:a RANGEEX: 1 LE 2", 601},        // a range needs three values
        {"n TESTEX:a TOLEX: 1 GT 2 LT 3", 601},     // tolerances are written LT then GT
        {"LOGEN TESTEX:a", 601},                    // no name
        {"n TESTEX:\"open string", 623},
        {"n EXECEX:a PASSOP TRTN:1", 601},          // EXEC takes its next action directly
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raisedNumber([&] { SeqTrans::parse(c.text); }), c.error) << c.text;
    }
    const std::string longName(600, 'x');
    EXPECT_EQ(raisedNumber([&] { SeqTrans::parse((longName + " TESTEX:a").c_str()); }), 620);
}

TEST(SequenceTransactionText, ValidNames) {
    EXPECT_TRUE(SeqTrans::isValidName("volts"));
    for (const char* text : {"LOGEN", "//x", "", "two words"}) EXPECT_FALSE(SeqTrans::isValidName(text)) << text;
}

TEST(SequenceTransactionText, DisplayLines) {
    const struct {
        const char* saved;
        const char* shown;
    } cases[] = {
        {"v LOGEN TESTEX:a RANGEEX: 0 LE .5 LT 1 //note", "   v 0 <= (.5) < 1  note"},
        {"v DSBL TESTEX:a LIMITEX: 2 NE 3", "// v (2) != 3  "},
        {"v ENBL:x TESTEX:a TOLEX: 1 LT 5 GT 2", "?? v (5) +2 -1  "},
        {"/NOP/ v TESTEX:a PTOLEX: 1 LT 5 GT 2", "/NOP/    v (5) +2% -1%  "},
    };
    for (const auto& c : cases) {
        std::unique_ptr<SeqTrans> t = parsed(c.saved);
        ASSERT_NE(t, nullptr) << c.saved;
        EXPECT_EQ(t->str(), c.shown);
    }
}

// The limits check on plain numbers, the boundaries above all.
TEST(SequenceTransaction, LimitBoundaries) {
    const struct {
        const char* text;
        bool passed;
    } cases[] = {
        {"t TESTEX:1 RANGEEX: 0 LE .5 LE 1", true},
        {"t TESTEX:0 RANGEEX: 0 LE .5 LE 1", true},
        {"t TESTEX:1 RANGEEX: 0 LE .5 LT 1", false},
        {"t TESTEX:1.00000001 LIMITEX: 0 EQ 1", true},
        {"t TESTEX:0.0000001 LIMITEX: 0 EQ 0", false},
        {"t TESTEX:0.000004 LIMITEX: 0 EQ 1", false},
        {"t TESTEX:3 TOLEX: 2 LT 5 GT 1", true},
        {"t TESTEX:6 TOLEX: 2 LT 5 GT 1", true},
        {"t TESTEX:2.99 TOLEX: 2 LT 5 GT 1", false},
        {"t TESTEX:6.01 TOLEX: 2 LT 5 GT 1", false},
        {"t TESTEX:-9 PTOLEX: 10 LT -10 GT 10", true},
        {"t TESTEX:-11 PTOLEX: 10 LT -10 GT 10", true},
        {"t TESTEX:-8.9 PTOLEX: 10 LT -10 GT 10", false},
        {"t TESTEX:2 LIMITEX: 0 GT 2", false},
        {"t TESTEX:3 LIMITEX: 0 GE 3", true},
    };
    Owned<TermSymTab> symbols(TermSymTab::new_());
    LogFieldSet fields;
    for (const auto& c : cases) {
        std::unique_ptr<SeqTrans> t = parsed(c.text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 0) << c.text;
        EXPECT_EQ(t->passed(), c.passed) << c.text;
    }
}

// Limits written as numbers are read once and then checked as plain numbers: each
// test answers, and logs, what the same limits read from names answer, at a limit,
// within the equality tolerance, just outside it, at zero and for NaN.
TEST(SequenceTransaction, NumberLimitsCheckAsLimitsReadFromNames) {
    const struct {
        const char* test;
        const char* clause;  // the limits as the names lo and hi
        const char* lo;
        const char* hi;
        bool passed;
    } cases[] = {
        {"1", "LIMITEX: 0 LE hi", "", "1", true},
        {"1", "LIMITEX: 0 LT hi", "", "1", false},
        {"1", "LIMITEX: 0 GE hi", "", "1", true},
        {"1", "LIMITEX: 0 GT hi", "", "1", false},
        {"1", "LIMITEX: 0 EQ hi", "", "1.0", true},
        {"1", "LIMITEX: 0 NE hi", "", "1.0", false},
        {"1.00000005", "LIMITEX: 0 LT hi", "", "1", false},
        {"1.00000005", "LIMITEX: 0 EQ hi", "", "1", true},
        {"0.99999995", "LIMITEX: 0 GT hi", "", "1", false},
        {"1.0000002", "LIMITEX: 0 LE hi", "", "1", false},
        {"1.0000002", "LIMITEX: 0 GT hi", "", "1", true},
        {"0.9999998", "LIMITEX: 0 LT hi", "", "1", true},
        {"-2.0", "LIMITEX: 0 LE hi", "", "-2.0", true},
        {"-2.0000004", "LIMITEX: 0 GE hi", "", "-2.0", false},
        {"3", "LIMITEX: 0 LT hi", "", "3.5", true},
        {"0", "LIMITEX: 0 EQ hi", "", "0", true},
        {"1e-300", "LIMITEX: 0 EQ hi", "", "0", false},
        {"1e-300", "LIMITEX: 0 GT hi", "", "0", true},
        // NaN is as near as can be to any limit but zero.
        {"nan", "LIMITEX: 0 EQ hi", "", "1", true},
        {"nan", "LIMITEX: 0 LT hi", "", "1", false},
        {"nan", "LIMITEX: 0 LE hi", "", "0", false},
        {"0.5", "RANGEEX: lo LE 0 LT hi", "0", "1", true},
        {"0", "RANGEEX: lo LE 0 LT hi", "0", "1", true},
        {"1", "RANGEEX: lo LE 0 LT hi", "0", "1", false},
        {"0", "RANGEEX: lo LT 0 LE hi", "0", "1", false},
        {"2", "RANGEEX: lo LT 0 LE hi", "0", "1", false},
        {"-5.5", "RANGEEX: lo LE 0 LE hi", "-1e9", "1e9", true},
        {"-1e10", "RANGEEX: lo LE 0 LE hi", "-1e9", "1e9", false},
        {"-1e9", "RANGEEX: lo LT 0 LE hi", "-1e9", "1e9", false},
    };
    const auto replaced = [](std::string text, const char* name, const char* by) {
        if (const std::size_t at = text.find(name); at != std::string::npos) text.replace(at, 2, by);
        return text;
    };
    Owned<TermSymTab> symbols(TermSymTab::new_());
    Owned<Real> nan(static_cast<Real*>(Real::new_()->realValue(std::nan(""))));
    Owned<Real> lo(static_cast<Real*>(Real::new_()->realValue(0)));
    Owned<Real> hi(static_cast<Real*>(Real::new_()->realValue(0)));
    symbols->atNamePutValueOwnedDirty("nan", nan.get(), 0, 0);
    symbols->atNamePutValueOwnedDirty("lo", lo.get(), 0, 0);
    symbols->atNamePutValueOwnedDirty("hi", hi.get(), 0, 0);
    const LogFieldSet fields;
    const auto passes = [&](SeqTrans* t) {
        t->resetLogRecord();
        EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 0) << t->saveStr();
        Owned<Container> pass(t->logRecord()->getFieldNamed("Pass"));
        EXPECT_EQ(pass->longValue(), t->passed() ? 1 : 0) << t->saveStr();
        return t->passed();
    };
    for (const auto& c : cases) {
        lo->realValue(std::strtod(c.lo, nullptr));
        hi->realValue(std::strtod(c.hi, nullptr));
        const std::string start = std::string("t LOGEN TESTEX:") + c.test + " ";
        std::unique_ptr<SeqTrans> named = parsed((start + c.clause).c_str());
        std::unique_ptr<SeqTrans> numbers = parsed((start + replaced(replaced(c.clause, "lo", c.lo), "hi", c.hi)).c_str());
        ASSERT_TRUE(named && numbers) << c.clause;
        EXPECT_EQ(passes(named.get()), c.passed) << named->saveStr();
        // The first test reads the numbers, the second checks against what it read.
        EXPECT_EQ(passes(numbers.get()), c.passed) << numbers->saveStr();
        EXPECT_EQ(passes(numbers.get()), c.passed) << numbers->saveStr();
    }

    // A limit given a new text is read anew, a number or not.
    std::unique_ptr<SeqTrans> t = parsed("t LOGEN TESTEX:2 RANGEEX: 0 LE 0 LE 3");
    EXPECT_TRUE(passes(t.get()));
    EXPECT_TRUE(passes(t.get()));
    t->expr(SeqTrans::specMax, "1.5");
    EXPECT_FALSE(passes(t.get()));
    t->expr(SeqTrans::specMax, "hi");
    hi->realValue(2);
    EXPECT_TRUE(passes(t.get()));
    t->expr(SeqTrans::specMin, "2.5");
    EXPECT_FALSE(passes(t.get()));
    t->expr(SeqTrans::specMin, "lo");
    lo->realValue(2);
    EXPECT_TRUE(passes(t.get()));
}

// A record no expression reads is kept unbuilt, for the usual test as just its number:
// built later, it holds what a record built at once holds, field by field and of the
// same types, for every choice of fields, passed or failed, a Real or an Int32 result,
// and where the fields must be gathered as the test runs.
TEST(SequenceTransaction, KeptRecordsBuildAsRecordsBuiltAtOnce) {
    const struct {
        const char* text;
        std::vector<LogField> fields;
    } cases[] = {
        {"t LOGEN TESTEX:2.5 RANGEEX: 0 LE 0 LE 3.0", {LogField::name, LogField::result, LogField::pass}},
        {"t LOGEN TESTEX:4.5 RANGEEX: 0 LE 0 LE 3.0", {LogField::name, LogField::result, LogField::pass}},
        {"t LOGEN TESTEX:2 LIMITEX: 0 LT 3.0", {LogField::name, LogField::result, LogField::pass}},
        {"t LOGEN TESTEX:3 LIMITEX: 0 LT 3.0", {LogField::result}},
        {"t LOGEN TESTEX:2.5 LIMITEX: 0 GE 3.0", {LogField::pass}},
        {"t LOGEN TESTEX:2.5 LIMITEX: 0 LE 3.0", {LogField::name}},
        {"t LOGEN TESTEX:2.5 LIMITEX: 0 LE 3.0", {}},
        {"t LOGEN TESTEX:2.5 RANGEEX: 0 LE 0 LE 3.0", {LogField::name, LogField::result, LogField::highLimit}},
        {"t LOGEN TESTEX:2.5 RANGEEX: 0 LE 0 LE 3.0", {LogField::pass, LogField::description, LogField::transaction}},
        {"t LOGEN TESTEX:2.5 RANGEEX: 0 LE 0 LE lim", {LogField::name, LogField::result, LogField::pass}},
        {"t LOGEN TESTEX:2.5 TOLEX: 2.0 LT 3.0 GT 1.0", {LogField::name, LogField::result, LogField::pass}},
    };
    Owned<TermSymTab> symbols(TermSymTab::new_());
    Owned<Real> lim(static_cast<Real*>(Real::new_()->realValue(3)));
    symbols->atNamePutValueOwnedDirty("lim", lim.get(), 0, 0);
    const auto fieldsOf = [](Record* record) {
        std::string text;
        for (std::int16_t i = 0; record && i < record->numFields(); ++i) {
            Owned<Container> value(record->getFieldNamed(record->fieldNameAt(i)));
            text += std::string(record->fieldNameAt(i)) + ":" + value->class_()->className() + "=" + value->str() + " ";
        }
        return text;
    };
    for (const auto& c : cases) {
        LogFieldSet fields;
        fields.on.fill(0);
        for (LogField f : c.fields) fields.set(f, true);
        std::unique_ptr<SeqTrans> atOnce = parsed(c.text);
        std::unique_ptr<SeqTrans> kept = parsed(c.text);
        ASSERT_TRUE(atOnce && kept) << c.text;
        kept->bindsName = kept->bindsThisTest = false;
        // The first run reads the limits; the second checks against what it read.
        for (int run = 0; run < 2; ++run)
            for (SeqTrans* t : {atOnce.get(), kept.get()})
                EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 0) << c.text;
        EXPECT_TRUE(kept->hasLogRecord()) << c.text;
        EXPECT_EQ(kept->builtLogRecord(), nullptr) << c.text;
        EXPECT_EQ(fieldsOf(kept->logRecord()), fieldsOf(atOnce->logRecord())) << c.text;
    }

    // Renamed before it is built, the record keeps the name it ran under; a new run lets
    // the kept one go.
    std::unique_ptr<SeqTrans> t = parsed("t LOGEN TESTEX:2.5 RANGEEX: 0 LE 0 LE 3.0");
    t->bindsName = t->bindsThisTest = false;
    const LogFieldSet fields;
    for (int run = 0; run < 2; ++run) EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 0);
    t->name("renamed");
    EXPECT_EQ(fieldsOf(t->logRecord()), "Name:CString=t Result:Real=2.5 Pass:LongInt=1 ");
    t->resetLogRecord();
    EXPECT_FALSE(t->hasLogRecord());
}

TEST(SequenceTransaction, NextActionsFromEvaluatedTexts) {
    Owned<TermSymTab> symbols(TermSymTab::new_());
    LogFieldSet fields;
    std::unique_ptr<SeqTrans> t = parsed("t TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TEVAL:\"rtn:7\"");
    EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 0);
    EXPECT_EQ(t->nextAction(), SeqTrans::ret);
    ASSERT_NE(t->returnVal(), nullptr);
    EXPECT_EQ(t->returnVal()->longValue(), 7);
    t = parsed("t TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TEVAL:\"eval x\"");
    EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 630);
    t = parsed("t TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP IFEX:0 TRTN:5");
    EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 0);
    EXPECT_EQ(t->nextAction(), SeqTrans::cont);
    // A limits clause without its values refuses to run.
    t = parsed("t TESTEX:1");
    EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 400);
}

// A limit written as a number is read once; any other is evaluated at each test, and
// reads the fields its test's record has found before it; a limit given a new text is
// read anew.
TEST(SequenceTransaction, LimitsThatAreNoPlainNumberAreEvaluatedAtEachTest) {
    Owned<TermSymTab> symbols(TermSymTab::new_());
    Owned<Real> lim(static_cast<Real*>(Real::new_()->realValue(3)));
    symbols->atNamePutValueOwnedDirty("lim", lim.get(), 0, 0);
    LogFieldSet fields;
    const auto passes = [&](SeqTrans* t) {
        EXPECT_EQ(raisedNumber([&] { t->evalWith(symbols.get(), fields); }), 0) << t->saveStr();
        return t->passed();
    };
    std::unique_ptr<SeqTrans> t = parsed("t TESTEX:2 RANGEEX: 0 LE 1 LE lim");
    EXPECT_TRUE(passes(t.get()));
    lim->realValue(1);
    EXPECT_FALSE(passes(t.get()));
    t->expr(SeqTrans::specMin, "2.5");
    lim->realValue(3);
    EXPECT_FALSE(passes(t.get()));
    t->expr(SeqTrans::specMin, "-2");
    EXPECT_TRUE(passes(t.get()));

    // The maximum reads the result, the minimum the maximum just found.
    t = parsed("t LOGEN TESTEX:2 RANGEEX: thisTest.HighLimit - 1 LE 0 LE thisTest.Result");
    fields.set(LogField::highLimit, true);
    fields.set(LogField::lowLimit, true);
    EXPECT_TRUE(passes(t.get()));
    Record* record = t->logRecord();
    ASSERT_NE(record, nullptr);
    std::string names;
    for (std::int16_t i = 0; i < record->numFields(); ++i) names += std::string(record->fieldNameAt(i)) + " ";
    EXPECT_EQ(names, "Name Result HighLimit LowLimit Pass ");
    Owned<Container> low(record->getFieldNamed("LowLimit"));
    EXPECT_EQ(low->realValue(), 1);
}

TEST(SequencerNames, UniqueAndDefaultNames) {
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    for (const char* text : {"test1 TESTEX:a", "test2 TESTEX:a", "test4 TESTEX:a"}) s->addTransStr(text);
    EXPECT_EQ(s->defaultTransName(), "test5");
    s->addTransStr("TEST1 TESTEX:a");
    s->addTransStr("test1 TESTEX:a");
    EXPECT_EQ(s->transAt(3)->name(), "TEST1x1");
    EXPECT_EQ(s->transAt(4)->name(), "test1x2");
    EXPECT_EQ(s->transNumberNamed("TEST4"), 2);
    EXPECT_EQ(raisedNumber([&] { s->transAt(5); }), 431);
}


// Names stay unique, case ignored, through every edit: a name a rename, a replacement
// or a deletion gave up is free again, one still held gets a suffix.
TEST(SequencerNames, EditsKeepNamesUnique) {
    const auto renamed = [](Sequencer* s, int index, const char* name, const char* test) {
        SeqTransBuffer buffer;
        s->getTransAt(buffer, index);
        buffer[SeqTransBuffer::name].text = name;
        buffer[SeqTransBuffer::procName].text = test;
        return raisedNumber([&] { s->putTransAt(buffer, index); });
    };
    const struct {
        const char* why;
        std::function<void(Sequencer*)> edit;
        const char* names;
    } cases[] = {
        {"replaced by one of its own name", [](Sequencer* s) { s->parseAt("A TESTEX:1", 0); }, "A b c "},
        {"replaced by one named like another", [](Sequencer* s) { s->parseAt("B TESTEX:1", 0); }, "Bx1 b c "},
        {"deleted",
         [](Sequencer* s) {
             s->deleteTransAt(0);
             s->addTransStr("a TESTEX:1");
         },
         "b c a "},
        {"renamed in the dialog",
         [&](Sequencer* s) {
             EXPECT_EQ(renamed(s, 0, "z", "1"), 0);
             s->addTransStr("A TESTEX:1");
             s->addTransStr("Z TESTEX:1");
         },
         "z b c A Zx1 "},
        {"renamed to a name held", [&](Sequencer* s) { EXPECT_EQ(renamed(s, 0, "C", "1"), 0); }, "Cx1 b c "},
        // The store is refused after the name was taken: the name is the transaction's.
        {"renamed by a store refused",
         [&](Sequencer* s) {
             EXPECT_EQ(renamed(s, 0, "z", ""), 601);
             s->addTransStr("a TESTEX:1");
             s->addTransStr("z TESTEX:1");
         },
         "z b c a zx1 "},
        {"a default one inserted and appended",
         [](Sequencer* s) {
             s->insertTransAt(1);
             s->addTransStr("TEST4 TESTEX:1");
             s->addTransStr((s->defaultTransName() + " TESTEX:1").c_str());
         },
         "a test4 b c TEST4x1 test6 "},
    };
    for (const auto& c : cases) {
        Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
        for (const char* text : {"a TESTEX:1", "b TESTEX:1", "c TESTEX:1"}) s->addTransStr(text);
        c.edit(s.get());
        std::string names;
        for (int i = 0; i < s->numTransactions(); ++i) names += s->transAt(i)->name() + " ";
        EXPECT_EQ(names, c.names) << c.why;
    }
}

// Which transactions run, by the next actions they choose; the Return output and which
// transactions kept a log record tell.
TEST(SequencerNextActions, TheRunFollowsTheChosenActions) {
    const struct {
        std::vector<const char*> lines;
        double returned;
        const char* logged;  // the transactions with a log record, in order (an error keeps its own)
        int error;
    } cases[] = {
        {{}, 0, "", 0},
        {{"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2", "b LOGEN TESTEX:5 RANGEEX: 0 LE 1 LE 2"}, 0, "a b ", 0},
        {{"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TRTN:5", "b LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2"}, 5, "a ", 0},
        {{"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TGOTO: C ", "b LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2",
          "c LOGEN TESTEX:2 RANGEEX: 0 LE 1 LE 2 PASSOP TRTN:thisTest.Result + a.Result"},
         3, "a c ", 0},
        {{"a LOGEN TESTEX:9 RANGEEX: 0 LE 1 LE 2 FAILOP TGOTO:nowhere"}, 0, "a ", 405},
        {{"a LOGEN TESTEX:9 RANGEEX: 0 LE 1 LE 2 FAILOP TERR:77"}, 0, "a ", 77},
        {{"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TRPT:2", "b LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2"}, 0, "a b ", 0},
        {{"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2 FAILOP TRPT:2", "b DSBL LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2",
          "c LOGEN EXECEX:1 TRTN:7"},
         7, "a ", 0},
        {{"a ENBL:1-1 LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2", "b DSBL:0 LOGEN TESTEX:1 LIMITEX: 0 LE 1"}, 0, "b ", 0},
        // A text evaluated as the run goes may name any transaction.
        {{"a LOGEN TESTEX:3 RANGEEX: 0 LE 1 LE 5 PASSOP TEVAL:\"RTN a.Result*2\""}, 6, "a ", 0},
    };
    for (const auto& c : cases) {
        const std::string what = c.lines.empty() ? "(none)" : c.lines.front();
        Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
        s->addOutputAt(1)->name("Return");
        s->addOutputAt(2)->name("Log");
        for (const char* line : c.lines) s->addTransStr(line);
        EXPECT_EQ(raisedNumber([&] { s->execute(); }), c.error) << what;
        std::string logged;
        for (int i = 0; i < s->numTransactions(); ++i)
            if (s->transAt(i)->logRecord()) logged += s->transAt(i)->name() + " ";
        EXPECT_EQ(logged, c.logged) << what;
        if (c.error) continue;
        EXPECT_EQ(s->outputAt(1)->signal()->realValue(), c.returned) << what;
        // A field per logging transaction, ran or not.
        auto* log = static_cast<Record*>(s->outputAt(2)->signal());
        int logging = 0;
        for (int i = 0; i < s->numTransactions(); ++i) logging += s->transAt(i)->logEnable;
        EXPECT_EQ(log->numFields(), logging) << what;
    }
}

// Which names the expressions read is worked out once, and again after each edit: a
// name that only an edited transaction or logging expression reads is bound from the
// next run on.
TEST(SequencerNextActions, ANameReadOnlyAfterAnEditIsBoundInTheNextRun) {
    const struct {
        const char* why;
        std::function<void(Sequencer*)> edit;
        double returned;
    } cases[] = {
        {"a transaction replaced", [](Sequencer* s) { s->parseAt("b LOGEN EXECEX:1 TRTN:a.Result*2", 1); }, 6},
        {"one deleted, one added",
         [](Sequencer* s) {
             s->deleteTransAt(1);
             s->addTransStr("c LOGEN EXECEX:1 TRTN:a.Result*3");
         },
         9},
        {"a logging expression set", [](Sequencer* s) { s->logProc("a.Pass"); }, 7},
    };
    for (const auto& c : cases) {
        Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
        s->addOutputAt(1)->name("Return");
        s->addTransStr("a LOGEN TESTEX:3 RANGEEX: 0 LE 1 LE 5");
        s->addTransStr("b LOGEN EXECEX:1 TRTN:7");
        for (int run = 0; run < 2; ++run) EXPECT_EQ(raisedNumber([&] { s->execute(); }), 0) << c.why;
        c.edit(s.get());
        EXPECT_EQ(raisedNumber([&] { s->execute(); }), 0) << c.why;
        EXPECT_EQ(s->outputAt(1)->signal()->realValue(), c.returned) << c.why;
    }
}

TEST(SequencerNextActions, AnErrorActionNamesItsCodeAndTransaction) {
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    s->addTransStr("volts LOGEN TESTEX:9 RANGEEX: 0 LE 1 LE 2 FAILOP TERR:77");
    std::string message;
    std::vector<std::string> info;
    int code = 0;
    escGuard([&] { s->execute(); },
             [&](int c) {
                 code = c;
                 message = errorState.errorMessageBuffer;
                 info = errorInfoLines();
             });
    errClear();
    errorState.errorSource = nullptr;
    EXPECT_EQ(code, 77);
    EXPECT_EQ(message, "Sequencer Transaction Escape:  77");
    EXPECT_EQ(info, std::vector<std::string>{"in Sequence Transaction volts"});
}

// An ExecTrans input runs exactly the named transactions, in its order, each once, and
// their next actions are not applied.
TEST(SequencerNextActions, TheExecTransInputRunsTheNamedTransactions) {
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    s->addInputAt(1)->name("ExecTrans");
    s->addOutputAt(1)->name("Return");
    for (const char* line : {"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TRTN:4", "b LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2",
                             "c LOGEN TESTEX:thisTest.Name==\"c\" LIMITEX: 0 EQ 1 PASSOP TGOTO:b"})
        s->addTransStr(line);
    const struct {
        const char* names;
        const char* logged;
        int error;
    } cases[] = {
        {"[\"C\", \"a\"]", "a c ", 0},
        {"\"b\"", "b ", 0},
        {"[\"a\", \"nowhere\"]", "", 405},
    };
    for (const auto& c : cases) {
        Container* names = SymbolicExpr::parseEvalWith(c.names, nullptr);
        ASSERT_NE(names, nullptr) << c.names;
        s->inputAt(1)->verify(names);
        EXPECT_EQ(raisedNumber([&] { s->execute(); }), c.error) << c.names;
        names->free();
        std::string logged;
        for (int i = 0; i < s->numTransactions(); ++i)
            if (s->transAt(i)->logRecord()) logged += s->transAt(i)->name() + " ";
        EXPECT_EQ(logged, c.logged) << c.names;
        if (!c.error) {
            EXPECT_EQ(s->outputAt(1)->signal()->realValue(), 0) << c.names;
        }
    }
}

// The logging expression runs after each transaction that has a log record, and only then.
TEST(SequencerNextActions, TheLoggingExpressionRunsAfterLoggedTransactions) {
    const struct {
        const char* line;
        int error;
    } cases[] = {
        {"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2", 602},
        {"a TESTEX:1 RANGEEX: 0 LE 1 LE 2", 0},
        {"a LOGEN EXECEX:1", 0},
        {"a DSBL LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2", 0},
    };
    for (const auto& c : cases) {
        Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
        s->addTransStr(c.line);
        s->logProc("noSuchFunction(thisTest.Pass)");  // 602 whenever it runs
        EXPECT_EQ(raisedNumber([&] { s->execute(); }), c.error) << c.line;
    }
}

// An event loop whose clock moves a tenth of a second per reading and whose events ask
// the engine to stop.
class StoppingEvents : public EventService {
public:
    const std::atomic<std::uint32_t>* getHeartBeatCount() override { return &beat_; }
    void serviceUserNoTimeCheck() override {
        ++served;
        executeEngine()->stopProgram();
    }
    void serviceUserWait() override {}
    double clockSeconds() override { return now_ += 0.1; }
    int served = 0;

private:
    std::atomic<std::uint32_t> beat_{0};
    double now_ = 0;
};

StoppingEvents* stoppingEvents = nullptr;

// A sequence that goes to itself for ever still ends when Stop is asked for.
TEST(SequencerNextActions, AnEndlessSequenceEndsOnStop) {
    StoppingEvents events;
    stoppingEvents = &events;
    const EventServiceSource previous = eventServiceSource();
    eventServiceSource([]() -> EventService* { return stoppingEvents; });
    Owned<PCodeEngine> engine(PCodeEngine::new_());
    installExecuteEngine(engine.get());
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    s->addTransStr("again LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TGOTO:again");
    EXPECT_EQ(raisedNumber([&] { s->execute(); }), 951);
    EXPECT_EQ(events.served, 1);
    installExecuteEngine(nullptr);
    eventServiceSource(previous);
    stoppingEvents = nullptr;
}

// The Exec Trans control input runs the named transactions on demand, each with its
// next action: RETURN sets the Return output, ERROR raises.
TEST(SequencerNextActions, TheExecTransControlInputRunsTransactionsOnDemand) {
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    s->addOutputAt(1)->name("Return");
    for (const char* line : {"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TRTN:4", "b LOGEN TESTEX:9 LIMITEX: 0 LT 2 FAILOP TERR:33"})
        s->addTransStr(line);
    EXPECT_EQ(raisedNumber([&] { s->execTrans(); }), 999);
    Owned<StrArray> offered(s->controlInputNames());
    ASSERT_GT(offered->size(), 0);
    EXPECT_STREQ(offered->strAt(offered->size() - 1), "Exec Trans");
    InputTerm* pin = s->addControlInputNamedAt("exec trans", 1);
    EXPECT_EQ(raisedNumber([&] { s->perform(pin->message()); }), 400);
    const struct {
        const char* names;
        int error;
        double returned;
    } cases[] = {{"\"A\"", 0, 4}, {"[\"a\", \"b\"]", 33, 4}, {"\"c\"", 405, 0}};
    for (const auto& c : cases) {
        Container* names = SymbolicExpr::parseEvalWith(c.names, nullptr);
        pin->verify(names);
        EXPECT_EQ(raisedNumber([&] { s->perform(pin->message()); }), c.error) << c.names;
        names->free();
        if (c.returned != 0) {
            EXPECT_EQ(s->outputAt(1)->signal()->realValue(), c.returned) << c.names;
        }
    }
    EXPECT_EQ(s->currentIndex(), 1);
}

// A transaction edited in its dialog after a run, then run on demand, binds what it
// reads now: here its own record as thisTest.
TEST(SequencerNextActions, AnEditedTransactionRunOnDemandReadsItsOwnRecord) {
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    s->addOutputAt(1)->name("Return");
    s->addTransStr("a LOGEN TESTEX:3 RANGEEX: 0 LE 1 LE 5 PASSOP TRTN:4");
    EXPECT_EQ(raisedNumber([&] { s->execute(); }), 0);
    SeqTransBuffer buffer;
    s->getTransAt(buffer, 0);
    buffer[SeqTransBuffer::passReturn].text = "thisTest.Result*10";
    s->putTransAt(buffer, 0);
    InputTerm* pin = s->addControlInputNamedAt("exec trans", 1);
    Container* names = SymbolicExpr::parseEvalWith("\"a\"", nullptr);
    pin->verify(names);
    EXPECT_EQ(raisedNumber([&] { s->perform(pin->message()); }), 0);
    names->free();
    EXPECT_EQ(s->outputAt(1)->signal()->realValue(), 30);
}

// A record that nothing read during the run is asked for only after the test was
// renamed, re-described and given another expression in its dialog: it holds what the
// test had and found when it ran.
TEST(SequencerNextActions, ARecordReadAfterAnEditHoldsWhatTheRunFound) {
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    s->addTransStr("volts LOGEN TESTEX:3 RANGEEX: 0 LE 1 LE 5 \t//supply");
    LogFieldSet fields;
    fields.set(LogField::description, true);
    fields.set(LogField::transaction, true);
    s->logFields(fields);
    EXPECT_EQ(raisedNumber([&] { s->execute(); }), 0);
    SeqTransBuffer buffer;
    s->getTransAt(buffer, 0);
    buffer[SeqTransBuffer::name].text = "amps";
    buffer[SeqTransBuffer::comment].text = "load";
    buffer[SeqTransBuffer::procName].text = "9";
    s->putTransAt(buffer, 0);
    Record* record = s->transAt(0)->logRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Owned<Container>(record->getFieldNamed("Name"))->str(), std::string("volts"));
    EXPECT_EQ(Owned<Container>(record->getFieldNamed("Description"))->str(), std::string("supply"));
    EXPECT_EQ(Owned<Container>(record->getFieldNamed("Transaction"))->str(),
              std::string("volts LOGEN TESTEX:3 \tRANGEEX: 0 LE 1 LE 5 \t//supply"));
    EXPECT_EQ(Owned<Container>(record->getFieldNamed("Result"))->realValue(), 3);
}

// An array result is logged as a copy of its own in every run, whether the record is
// asked for at once (the Log output) or after the run; none outlives the Sequencer.
TEST(SequencerNextActions, AnArrayResultIsLoggedAsItsOwnCopyInEveryRun) {
    for (const bool logOutput : {true, false}) {
        Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
        if (logOutput) s->addOutputAt(1)->name("Log");
        s->addTransStr("ramp LOGEN TESTEX:[1, 2, 3] RANGEEX: 0 LE 1 LE 5");
        for (int run = 0; run < 3; ++run) {
            EXPECT_EQ(raisedNumber([&] { s->execute(); }), 0) << run;
            Record* record = s->transAt(0)->logRecord();
            if (logOutput) {
                Owned<Container> logged(static_cast<Record*>(s->outputAt(1)->signal())->getFieldNamed("ramp"));
                record = static_cast<Record*>(logged.get());
                ASSERT_NE(record, nullptr);
                Owned<Container> result(record->getFieldNamed("Result"));
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(result->curNumElements(), 3) << run;
                continue;
            }
            // Asked for only in some runs: the others' copies go unasked.
            if (run == 1) continue;
            ASSERT_NE(record, nullptr);
            Owned<Container> result(record->getFieldNamed("Result"));
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->curNumElements(), 3) << run;
        }
    }
}

// Stepping runs the highlighted transaction with its next action; past the end it
// starts again at the first.
TEST(SequencerNextActions, SteppingRunsTheHighlightedTransaction) {
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    s->stepTrans(0);
    for (const char* line : {"a LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2 PASSOP TGOTO:c", "b LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2",
                             "c LOGEN TESTEX:1 RANGEEX: 0 LE 1 LE 2"})
        s->addTransStr(line);
    const struct {
        int index;
        int next;
        const char* ran;
    } cases[] = {{-1, 2, "a"}, {1, 2, "b"}, {2, 0, "c"}};
    for (const auto& c : cases) {
        EXPECT_EQ(raisedNumber([&] { s->stepTrans(c.index); }), 0);
        EXPECT_EQ(s->currentIndex(), c.next) << c.index;
        EXPECT_NE(s->transAt(s->transNumberNamed(c.ran))->logRecord(), nullptr) << c.ran;
    }
    EXPECT_EQ(raisedNumber([&] { s->stepTrans(3); }), 312);
    EXPECT_FALSE(s->stepAllowed());
}

class SequencerFiling : public KindTest {};

TEST_F(SequencerFiling, ASavedProgramReadsBackToTheSameText) {
    RootContext* program = load("sequencer.qel");
    ASSERT_NE(program, nullptr);
    const std::string first = savedDeviceList(program);
    EXPECT_NE(first.find("\"offset LOGEN TESTEX:Measure(a)+2 \\tTOLEX: 2 LT 5 GT 1 \\t\""), std::string::npos) << first;
    Owned<RootContext> again(readDeviceList(first));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(savedDeviceList(again.get()), first);
}

// The logging settings: the expression only when there is one, the fields in their
// saved order (description before transaction) and the list written even when empty.
TEST_F(SequencerFiling, LoggingSettingsReadBackAsWritten) {
    const std::string file = fileDeviceList("sequencer.qel");
    const std::string block = "(logfields \"name\" \"pass\" \"result\")";
    const struct {
        const char* written;
        const char* saved;
    } cases[] = {
        {"(logfields \"transaction\" \"timestamp\" \"description\")\n    (logproc \"logTest(thisTest.Result)\")",
         "(logproc \"logTest(thisTest.Result)\")\n\t(logfields \"timestamp\" \"description\" \"transaction\")"},
        {"(logfields)", "(logfields)"},
    };
    for (const auto& c : cases) {
        std::string text = file;
        text.replace(text.find(block), block.size(), c.written);
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program, nullptr) << c.written;
        const std::string saved = savedDeviceList(program.get());
        EXPECT_NE(saved.find(c.saved), std::string::npos) << saved;
        EXPECT_EQ(saved.find("logproc") != std::string::npos, std::strstr(c.saved, "logproc") != nullptr);
    }
}

// An object text from a menu gives the transactions as a "procedure" block.
TEST_F(SequencerFiling, AProcedureBlockHoldsTransactionLines) {
    std::string text = fileDeviceList("sequencer.qel");
    const std::string block = "(logfields \"name\" \"pass\" \"result\")";
    text.replace(text.find(block), block.size(),
                 block + "\n    (procedure extra LOGEN TESTEX:Measure(a) RANGEEX: 0 LE .5 LE 1\n      more TESTEX:a LIMITEX: 2 LT 3)");
    Owned<RootContext> program(readDeviceList(text));
    ASSERT_NE(program, nullptr);
    auto* s = dynamic_cast<Sequencer*>(deviceNamed(program.get(), "Sequencer"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numTransactions(), 9);
    EXPECT_EQ(s->transAt(7)->saveStr(), "extra LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE .5 LE 1 \t");
    EXPECT_EQ(s->transAt(8)->saveStr(), "more TESTEX:a \tLIMITEX: 2 LT 3 \t");
}

// The words are compared exactly: the object is refused (641) and kept as a placeholder.
TEST_F(SequencerFiling, AnUnknownLogFieldIsRefused) {
    std::string text = fileDeviceList("sequencer.qel");
    const std::string word = "\"name\"";
    text.replace(text.find(word), word.size(), "\"Name\"");
    Owned<RootContext> program(readDeviceList(text));
    ASSERT_NE(program, nullptr);
    EXPECT_NE(deviceNamed(program.get(), "Formula"), nullptr);
    EXPECT_EQ(dynamic_cast<Sequencer*>(deviceNamed(program.get(), "Sequencer")), nullptr);
}

class SequencerRun : public KindRunTest {};

// Five tests on a user function's measurement, at their boundaries, with a disabled one
// and one that raises an error only when its condition enables it. The EXEC summary
// returns the passes as digits (volts 1, current 10, offset 100, gain 1000).
TEST_P(SequencerRun, ResultsRecordAndReturnMatchTheHandComputedOutcome) {
    RootContext* program = load("sequencer.qel");
    ASSERT_NE(program, nullptr);
    // Measure(2) is 1: volts 1 in [0, 1] passes; current 2 < 2 fails; offset 3 in [3, 6]
    // passes; gain 11 in [9, 11] passes; spare is off, fault not enabled.
    const std::string log = "Log {volts: {Name: \"volts\", Result: 1, Pass: 1}, current: {Name: \"current\", "
                            "Result: 2, Pass: 0}, offset: {Name: \"offset\", Result: 3, Pass: 1}, gain: {Name: "
                            "\"gain\", Result: 11, Pass: 1}, spare: {Name: \"\", Result: 0, Pass: 0}, fault: {Name: "
                            "\"\", Result: 0, Pass: 0}}";
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", log, "Return 1101"}));
    // The fault test runs and fails: its ERROR action ends the run.
    RootContext* faulty = load("sequencer.qel");
    ASSERT_NE(faulty, nullptr);
    setFormulaText(faulty, 0, "200");
    EXPECT_EQ(run(faulty), Log{"-> error 77"});
}

// The program's Sequencer with its seven transactions replaced by these.
Sequencer* withTransactions(RootContext* program, const std::vector<const char*>& lines) {
    auto* s = dynamic_cast<Sequencer*>(deviceNamed(program, "Sequencer"));
    EXPECT_NE(s, nullptr);
    if (!s) return nullptr;
    EXPECT_EQ(static_cast<std::size_t>(s->numTransactions()), lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) s->parseAt(lines[k], static_cast<int>(k));
    return s;
}

// Skipped transactions, names that later tests read (thisTest holds the running test's
// fresh record; a test's name hides a data input's) and GOTO give the same log in every
// mode; compiled, the tests run as blocks of code.
TEST_P(SequencerRun, SkipsNamesAndJumpsLogAlikeInEveryMode) {
    const char* off = "pad DSBL TESTEX:0 \t";
    const struct {
        std::vector<const char*> lines;
        const char* log;
        const char* returned;
    } cases[] = {
        {{"off1 DSBL LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE 1 LE 2 \t",
          "off2 ENBL:a>5 LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE 1 LE 2 \t",
          "first LOGEN TESTEX:Measure(a)*3 \tRANGEEX: 0 LE 1 LE 2 \t",
          "second LOGEN TESTEX:first.Result + (thisTest.Name == \"second\") \tLIMITEX: 0 EQ 4 \t",
          "done EXECEX:0 \tTRTN:first.Pass*10 + second.Pass*100 \t", off, off},
         "Log {off1: {Name: \"\", Result: 0, Pass: 0}, off2: {Name: \"\", Result: 0, Pass: 0}, first: {Name: "
         "\"first\", Result: 3, Pass: 0}, second: {Name: \"second\", Result: 4, Pass: 1}}",
         "Return 100"},
        {{"d1 DSBL LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE 1 LE 2 \t",
          "d2 ENBL:0 LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE 1 LE 2 \t",
          "/NOP/ d3 LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE 1 LE 2 \t", off, off, off, off},
         "Log {d1: {Name: \"\", Result: 0, Pass: 0}, d2: {Name: \"\", Result: 0, Pass: 0}, d3: {Name: \"\", Result: 0, "
         "Pass: 0}}",
         "Return 0"},
        {{"g LOGEN TESTEX:Measure(a) \tLIMITEX: 0 EQ 1 \tPASSOP TGOTO:LAST \t",
          "skipped LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE 1 LE 2 \t",
          "last LOGEN TESTEX:g.Result*5 \tRANGEEX: 0 LE 1 LE 9 \tPASSOP TRTN:thisTest.Result \t", off, off, off,
          off},
         "Log {g: {Name: \"g\", Result: 1, Pass: 1}, skipped: {Name: \"\", Result: 0, Pass: 0}, last: {Name: "
         "\"last\", Result: 5, Pass: 1}}",
         "Return 5"},
        // A test named as the data input: later tests read its record under that name.
        {{"A LOGEN TESTEX:1 \tRANGEEX: 0 LE 1 LE 2 \t",
          "later LOGEN TESTEX:a.Result*7 \tRANGEEX: 0 LE 1 LE 9 \t", off, off, off, off, off},
         "Log {A: {Name: \"A\", Result: 1, Pass: 1}, later: {Name: \"later\", Result: 7, Pass: 1}}", "Return 0"},
    };
    for (const auto& c : cases) {
        RootContext* program = load("sequencer.qel");
        ASSERT_NE(program, nullptr);
        ASSERT_NE(withTransactions(program, c.lines), nullptr);
        EXPECT_EQ(sortedRun(program), (Log{"-> stop", c.log, c.returned})) << c.lines.front();
    }
}

// Every log field but the time stamp, in the record's order, in every mode; a test
// without a comment gets an empty description, not the one of the test before it.
TEST_P(SequencerRun, LogRecordsCarryEveryFieldChosen) {
    const char* off = "pad DSBL TESTEX:0 \t";
    RootContext* program = load("sequencer.qel");
    ASSERT_NE(program, nullptr);
    Sequencer* s = withTransactions(program, {"volts LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE .5 LE 1 \t//upper bound is in",
                                              "amp LOGEN TESTEX:Measure(a)*11 \tPTOLEX: 10 LT 10 GT 10 \t", off, off,
                                              off, off, off});
    ASSERT_NE(s, nullptr);
    LogFieldSet all;
    all.on.fill(1);
    all.set(LogField::timeStamp, false);
    s->logFields(all);
    // Measure(2) is 1: volts 1 within 0 to 1; amp 11 within 10 +- 10%, 9 to 11.
    const std::string log =
        "Log {volts: {Name: \"volts\", Result: 1, Nominal: 0.5, HighLimit: 1, LowLimit: 0, Pass: 1, Description: "
        "\"upper bound is in\", Transaction: \"volts LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE .5 LE 1 \t//upper bound is "
        "in\"}, amp: {Name: \"amp\", Result: 11, Nominal: 10, HighLimit: 11, LowLimit: 9, Pass: 1, Description: \"\", "
        "Transaction: \"amp LOGEN TESTEX:Measure(a)*11 \tPTOLEX: 10 LT 10 GT 10 \t\"}}";
    EXPECT_EQ(sortedRun(program), (Log{"-> stop", log, "Return 0"}));
}

// With execution flow shown, each transaction is highlighted as it runs and none after
// the run. The interpreted run highlights the transactions its enable check skips too.
TEST_P(SequencerRun, HighlightsEachTransactionAsItRuns) {
    RootContext* program = load("sequencer.qel");
    ASSERT_NE(program, nullptr);
    auto* s = dynamic_cast<Sequencer*>(deviceNamed(program, "Sequencer"));
    ASSERT_NE(s, nullptr);
    Owned<HeardTransactions> views(static_cast<HeardTransactions*>(HeardTransactions::new_()));
    s->addDependent(views.get());
    modelSession().execFlowEnabled = true;
    run(program);
    modelSession().execFlowEnabled = false;
    s->removeDependent(views.get());
    const std::vector<int> expected = GetParam() == COMPAT_3X ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, -1}
                                                              : std::vector<int>{0, 1, 2, 3, 6, -1};
    EXPECT_EQ(views->heard, expected);
}

// A run after an edit logs what it found itself: another measurement, a test renamed in
// its dialog, in every mode, whatever the records of the run before held.
TEST_P(SequencerRun, ARunAfterAnEditLogsItsOwnResults) {
    const char* off = "pad DSBL TESTEX:0 \t";
    RootContext* program = load("sequencer.qel");
    ASSERT_NE(program, nullptr);
    Sequencer* s = withTransactions(
        program, {"volts LOGEN TESTEX:Measure(a) \tRANGEEX: 0 LE 1 LE 2 \t",
                  "twice LOGEN TESTEX:volts.Result*2 \tLIMITEX: 0 LE 2 \tPASSOP TRTN:thisTest.Result + volts.Pass*10 \t",
                  off, off, off, off, off});
    ASSERT_NE(s, nullptr);
    // Measure(2) is 1: volts passes, twice 2 passes and returns 2 + 10.
    EXPECT_EQ(sortedRun(program), (Log{"-> stop",
                                       "Log {volts: {Name: \"volts\", Result: 1, Pass: 1}, twice: {Name: \"twice\", "
                                       "Result: 2, Pass: 1}}",
                                       "Return 12"}));
    setFormulaText(program, 0, "6");
    SeqTransBuffer buffer;
    s->getTransAt(buffer, 1);
    buffer[SeqTransBuffer::name].text = "double";
    s->putTransAt(buffer, 1);
    // Measure(6) is 3: both fail, and nothing returns.
    EXPECT_EQ(sortedRun(program), (Log{"-> stop",
                                       "Log {volts: {Name: \"volts\", Result: 3, Pass: 0}, double: {Name: \"double\", "
                                       "Result: 6, Pass: 0}}",
                                       "Return 0"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, SequencerRun, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

class SequencerCode : public KindTest {};

// Compiled, the Sequencer sets up its input and "thisTest", branches over one block per
// test (each ending with no current object and a return), starts, runs the blocks from
// one instruction and stops, then hands its Return and Log outputs on. Each transaction
// knows its block's place from that instruction back.
TEST_F(SequencerCode, EachTestIsABlockTheRunningInstructionReaches) {
    setCompatMode(COMPAT_50);
    RootContext* program = load("sequencer.qel");
    ASSERT_NE(program, nullptr);
    engineSession().debuggingEnabledForCompiler = false;
    program->inferFromTheLeaves();
    program->compile();
    auto* code = static_cast<PCode*>(program->pCode());
    ASSERT_NE(code, nullptr);
    const std::string listing = listCode(code->words(), code->refs());
    expectGolden(std::string(testDataDir()) + "/code_sequencer.txt", listing);
    auto* s = dynamic_cast<Sequencer*>(deviceNamed(program, "Sequencer"));
    ASSERT_NE(s, nullptr);
    const std::size_t runner = listing.find(": pcode_async_device <Sequencer>");
    ASSERT_NE(runner, std::string::npos);
    const int at = std::stoi(listing.substr(runner - 3, 3));
    int previous = -at;
    for (int i = 0; i < s->numTransactions(); ++i) {
        const int offset = s->transAt(i)->pcodeOffset;
        EXPECT_GT(offset, previous) << i;
        previous = offset;
        char line[16];
        std::snprintf(line, sizeof line, "\n    %03d: ", at + offset);
        EXPECT_NE(listing.find(line), std::string::npos) << i;
    }
    EXPECT_LT(previous, 0);
}

// Transactions run on demand (an Exec Trans control input or an ExecTrans data input)
// keep the Sequencer interpreted; so does an empty test expression, which raises its
// error there.
TEST(SequencerCompiled, CompilesWithoutOnDemandInputs) {
    Owned<Sequencer> s(static_cast<Sequencer*>(Sequencer::new_()));
    s->addTransStr("a LOGEN TESTEX:1 \tRANGEEX: 0 LE 1 LE 2 \t");
    EXPECT_TRUE(s->canGenOwnPCode());
    s->addControlInputNamedAt("Exec Trans", 1);
    EXPECT_FALSE(s->canGenOwnPCode());
    s->deleteControlInputs();
    EXPECT_TRUE(s->canGenOwnPCode());
    for (const bool tagged : {false, true}) {
        InputTerm* pin = s->addInputAt(1);
        if (tagged) pin->tag("ExecTrans");
        else pin->name("ExecTrans");
        EXPECT_FALSE(s->canGenOwnPCode()) << tagged;
        s->deleteInput(1);
        EXPECT_TRUE(s->canGenOwnPCode()) << tagged;
    }
    s->transAt(0)->expr(SeqTrans::procName, "");
    EXPECT_FALSE(s->canGenOwnPCode());
}

}  // namespace

}  // namespace qel
