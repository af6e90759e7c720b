#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "kinds/alphanumeric.h"
#include "kinds/label.h"
#include "kinds/logalpha.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/inputterm.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/record.h"

namespace qel {
namespace {

using ShownLines = std::deque<std::string>;

template <class K>
K* named(RootContext* program, const std::string& name) {
    return dynamic_cast<K*>(deviceNamed(program, name));
}

// Hands the display a value on its Data input and runs it, as the engine would.
void show(NPortDevice* display, Container* value) {
    display->inputAt(1)->signal(value);
    display->execute();
}

class DisplayRun : public KindRunTest {};

// After a run the displays hold what they received and the text they show for it; the
// log keeps the values and lines its buffer holds; the label took its new text as its
// name.
TEST_P(DisplayRun, DisplaysKeepWhatTheyReceived) {
    RootContext* program = load("displays.qel");
    ASSERT_NE(program, nullptr);
    program->clearModified();
    EXPECT_EQ(run(program).back(), "-> stop");
    struct Shown {
        const char* display;
        const char* text;
    };
    const Shown shown[] = {{"Scalar", "3.142"}, {"Array", "[0]: 10\n[1]: -20\n[2]: 30"}, {"Words", "hello"}};
    for (const Shown& s : shown) EXPECT_EQ(named<AlphaNumeric>(program, s.display)->text(), s.text) << s.display;
    // The loop that feeds the log has no run in the 3.x mode yet.
    if (GetParam() != COMPAT_3X) {
        auto* log = named<LogAlpha>(program, "Log");
        EXPECT_EQ(log->lines(), (ShownLines{"2", "3", "4"}));
        ASSERT_EQ(log->containers().size(), 3u);
        EXPECT_EQ(dataText(log->containers().front()), "2");
    }
    auto* label = named<Label>(program, "Total");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->labelStr(), "Total");
    EXPECT_FALSE(label->isModified()) << "a run renames a label without marking the program modified";
}

// A pre-run clears the displays set to clear, which keep their value object for the
// next value; one set not to clear keeps showing its last value.
TEST_P(DisplayRun, ClearAtPrerunIsHonoured) {
    RootContext* program = load("displays.qel");
    ASSERT_NE(program, nullptr);
    run(program);
    auto* scalar = named<AlphaNumeric>(program, "Scalar");
    auto* array = named<AlphaNumeric>(program, "Array");
    auto* log = named<LogAlpha>(program, "Log");
    Container* kept = scalar->container();
    program->preRun();
    EXPECT_TRUE(scalar->isCleared());
    EXPECT_EQ(scalar->text(), "");
    EXPECT_EQ(scalar->container(), kept);
    EXPECT_FALSE(array->isCleared());
    EXPECT_EQ(array->text(), "[0]: 10\n[1]: -20\n[2]: 30");
    EXPECT_TRUE(log->lines().empty());
    EXPECT_TRUE(log->containers().empty());
    run(program);
    EXPECT_EQ(scalar->text(), "3.142");
    EXPECT_EQ(scalar->container(), kept) << "a value of the same class is written in place";
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayRun, ::testing::Values(COMPAT_4X, COMPAT_50, COMPAT_3X), modeName);

class Displays : public KindTest {};

// The display formats what it holds with its number format: notations and digits for
// reals, bases for integers; complex values and records show whole.
TEST_F(Displays, AlphaNumericFormatsWhatItHolds) {
    RootContext* program = load("displays.qel");
    ASSERT_NE(program, nullptr);
    auto* display = named<AlphaNumeric>(program, "Words");
    Owned<Container> pi(static_cast<Real*>(Real::new_())->realValue(3.14159));
    Owned<Container> big(static_cast<Real*>(Real::new_())->realValue(-12345.678));
    Owned<Container> word(static_cast<LongInt*>(LongInt::new_())->longValue(255));
    Owned<Container> complex(Container::makeContainerWrapperFor(qdcCreateComplexScalar(1.5, -2)));
    Owned<Container> id(static_cast<LongInt*>(LongInt::new_())->longValue(7));
    Owned<Container> who(static_cast<CString*>(CString::new_())->strValue("probe"));
    Container* fields[] = {id.get(), who.get()};
    const char* names[] = {"Id", "Name"};
    Owned<Container> record(Record::buildRecordScalar(2, fields, names));
    struct Case {
        Container* value;
        std::int16_t notation, digits, radix, base;
        const char* text;
    };
    const Case cases[] = {
        {pi.get(), Formatter::standard, 4, 4, 0, "3.142"},
        {pi.get(), Formatter::fixed, 4, 2, 0, "3.14"},
        {big.get(), Formatter::scientific, 4, 2, 0, "-1.23E+004"},
        {big.get(), Formatter::engineering, 4, 4, 0, "-12.3457E3"},
        {word.get(), Formatter::standard, 4, 4, 3, "#Hff"},
        {word.get(), Formatter::standard, 4, 4, 1, "#B11111111"},
        {complex.get(), Formatter::standard, 4, 4, 0, "(1.5, -2)"},
        {record.get(), Formatter::standard, 4, 4, 0, "{7, \"probe\"}"},
    };
    for (const Case& c : cases) {
        auto* format = static_cast<Formatter*>(Formatter::new_());
        format->realNotation(c.notation)->realSigDigits(c.digits)->realRadixSpec(c.radix)->intBase(c.base);
        display->numberFormat().set(format);
        show(display, c.value);
        EXPECT_EQ(display->text(), c.text) << c.notation << " " << c.radix << " " << c.base;
    }
    display->inputAt(1)->signal(nullptr);
}

// The log keeps values while the elements counted from the newest are fewer than its
// buffer size, and at most that many lines; a lower size drops the oldest lines at once.
TEST_F(Displays, LoggingKeepsItsHistoryToItsBufferSize) {
    RootContext* program = load("displays.qel");
    ASSERT_NE(program, nullptr);
    auto* log = named<LogAlpha>(program, "Log");
    log->bufferSize(10);
    ShownLines expected;
    for (int k = 0; k < 5; ++k) {
        auto* four = static_cast<LongInt*>(LongInt::new_());
        four->numDims(1);
        four->curNumElements(4);
        for (std::int32_t i = 0; i < 4; ++i) {
            const std::int32_t v = 10 * k + i;
            four->scalarValueAtOffset(&v, i);
            expected.push_back(std::to_string(v));
        }
        Owned<Container> value(four);
        show(log, value.get());
    }
    log->inputAt(1)->signal(nullptr);
    EXPECT_EQ(log->containers().size(), 3u) << "three arrays of 4 hold the buffer of 10";
    EXPECT_EQ(dataText(log->containers().front()), "[ 20 21 22 23 ]");
    while (expected.size() > 10) expected.pop_front();
    EXPECT_EQ(log->lines(), expected);
    log->bufferSize(5);
    while (expected.size() > 5) expected.pop_front();
    EXPECT_EQ(log->lines(), expected);
    EXPECT_EQ(log->containers().size(), 3u) << "the values are trimmed by the next value";

    Owned<Container> matrix(static_cast<Real*>(Real::new_()));
    matrix->numDims(2);
    EXPECT_EQ(raisedCode([&] { show(log, matrix.get()); }), 303);
    log->inputAt(1)->signal(nullptr);
    EXPECT_EQ(log->containers().back()->numDims(), 2) << "the value is logged before it is refused a line";
    log->clear();
    EXPECT_TRUE(log->containers().empty());
    EXPECT_TRUE(log->lines().empty());
}

// Displays offer "Print" and, where they clear, "Clear"; a signal on "Clear" clears,
// and a name no display offers is refused.
TEST_F(Displays, ControlInputs) {
    RootContext* program = load("displays.qel");
    ASSERT_NE(program, nullptr);
    Owned<Container> pi(static_cast<Real*>(Real::new_())->realValue(3.14159));
    for (const char* display : {"Scalar", "Log"}) {
        show(named<NPortDevice>(program, display), pi.get());
        named<NPortDevice>(program, display)->inputAt(1)->signal(nullptr);
    }
    struct Case {
        const char* display;
        std::vector<std::string> names;
    };
    const Case cases[] = {{"Scalar", {"Print", "Clear"}}, {"Log", {"Print", "Clear"}}};
    for (const Case& c : cases) {
        auto* display = named<DispDevice>(program, c.display);
        Owned<StrArray> names(display->controlInputNames());
        std::vector<std::string> got;
        for (int i = 0; i < names->size(); ++i) got.emplace_back(names->strAt(i));
        EXPECT_EQ(got, c.names) << c.display;
        InputTerm* clear = display->addControlInputNamedAt("Clear", 2);
        display->perform(clear->message());
        EXPECT_EQ(raisedCode([&] { display->addControlInputNamedAt("Reset", 3); }), 999) << c.display;
    }
    EXPECT_TRUE(named<AlphaNumeric>(program, "Scalar")->isCleared());
    EXPECT_TRUE(named<LogAlpha>(program, "Log")->lines().empty());
    EXPECT_EQ(raisedCode([&] { named<DispDevice>(program, "Scalar")->printObject(); }), 405);
}

// The texts of labels: an empty text is a space, and renaming the object renames its
// text.
TEST_F(Displays, LabelsFollowTheirNames) {
    RootContext* program = load("displays.qel");
    ASSERT_NE(program, nullptr);
    auto* label = named<Label>(program, "Title");
    label->labelStr("");
    EXPECT_STREQ(label->name(), " ");
    label->name("Sum");
    EXPECT_STREQ(label->labelStr(), "Sum");
}

// Display programs write back as the user's files have them.
TEST_F(Displays, DisplaysWriteBackUnchanged) {
    for (const char* file : {"displays.qel", "timer.qel"}) {
        RootContext* program = load(file);
        ASSERT_NE(program, nullptr) << file;
        EXPECT_EQ(savedDeviceList(program), fileDeviceList(file)) << file;
    }
}

}  // namespace
}  // namespace qel
