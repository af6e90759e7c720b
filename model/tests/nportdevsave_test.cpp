/*
 * Checks that an object saved to text can be read back whole, and what the reader does with old,
 * odd or damaged blocks. Objects are written to a memory stream with saveToLevel; on the way back
 * getFrom works through the keys, and awake is called when all of them are read. The component
 * kind shows which names reach a kind from its implementation block. Properties, interface and
 * implementation have blocks of their own, written in that order. The load revision and the
 * angular unit are session state, which a test sets before the step that depends on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ipfiler.h"
#include "model/tests/modeltesting.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/runsession.h"

namespace qel {

// A kind that notes the components it is handed and writes one in its implementation.
class ComponentKind : public FakeKind {
    QEL_CLASS(ComponentKind, FakeKind)
public:
    const char* defaultName() const override { return "Unknown"; }
    // Notes each name before deciding. Rate is accepted here; other names go directly to the base
    // class, past FakeKind, and end in a caution about an unknown component.
    void getComponentFrom(const char* name, Stream* reader) override {
        components.emplace_back(name);
        if (std::string(name) != "Rate") NPortDevice::getComponentFrom(name, reader);
    }
    // Writes a fixed value, so a test can look for the line without setting anything up.
    void saveImplementationToLevel(Stream* writer, int level) override {
        writer->atPutNameValue(static_cast<std::int16_t>(level), "Rate", "5");
    }
    std::vector<std::string> components;
};
QEL_DEFINE_CLASS(ComponentKind, nullptr);

namespace {

class SavedObjects : public KindTableTest {
protected:
    void SetUp() override {
        KindTableTest::SetUp();
        errorState.errorReporter = &recorder;
    }
    void TearDown() override {
        // The recorder goes away with the fixture, so the global reporter has to be set back
        // before that.
        errorState.errorReporter = Object::classRecord();
        KindTableTest::TearDown();
    }
    static std::string saved(NPortDevice* d) {
        Owned<MemStream> out(MemStream::new_());
        d->saveToLevel(out.get(), 1);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    // Hands every key of the block to the object, as the program-file reader does.
    static void read(NPortDevice* d, const std::string& block) {
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(block.c_str()));
        d->getFrom(in.get());
        // Runs after the last key, when pins, properties and components are all in place.
        d->awake();
    }
    FakeKind* formula() {
        // Made by looking up the kind's name in the filer's table and not with make, so the object
        // has to be entered in the made list by hand.
        auto* d = static_cast<FakeKind*>(IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("FORMULA")));
        made.push_back(d);
        return d;
    }
    CautionRecorder recorder;
};

TEST_F(SavedObjects, APlainObjectWritesOnlyAnEmptyImplementationBlock) {
    // The implementation block is written even when it is empty. Properties and interface appear
    // when they have something to say.
    EXPECT_EQ(saved(formula()), " (implementation\n )\n");
    FakeKind* d = formula();
    d->addOutput()->name("X");
    EXPECT_EQ(saved(d), " (interface\n"
                        "  (output 1\n"
                        "   (name \"X\")\n"
                        "  )\n"
                        " )\n"
                        " (implementation\n"
                        " )\n");
    NPortDevice* userObject = IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("CONTEXT"));
    made.push_back(userObject);
    // A context's angular unit and object counter have no default: they are always written.
    EXPECT_EQ(saved(userObject), " (properties\n  (trigMode deg)\n  (nextID 0)\n )\n"
                                 " (deviceList\n  (configuration\n  )\n )\n");
}

TEST_F(SavedObjects, AnObjectReadBackFromItsBlockWritesTheSameBlock) {
    FakeKind* d = formula();
    d->name("Scale");
    auto* lines = StrArray::new_();
    lines->addStr("multiplies");
    d->description(lines);
    // Covers the things that might get lost between writing and reading: a tag, the optional mark,
    // a control input and the error output, which becomes output 2 behind X.
    InputTerm* a = d->addInput();
    a->name("A");
    a->tag("Level");
    a->optional(true);
    d->addControlInputNamedAt("Reset", 2);
    d->addOutput()->name("X");
    d->addExceptionHandler();
    const std::string text = saved(d);

    FakeKind* back = formula();
    read(back, text);
    EXPECT_STREQ(back->name(), "Scale");
    ASSERT_EQ(back->numInputs(), 2);
    ASSERT_EQ(back->numOutputs(), 2);
    EXPECT_STREQ(back->inputAt(1)->tag(), "Level");
    EXPECT_TRUE(back->inputAt(2)->isControlPin());
    // Reading the control input back restores the pin without delivering its message.
    EXPECT_EQ(back->hits, 0);
    EXPECT_NE(back->inputAt(2)->message(), 0u) << "the kind bound its control input";
    EXPECT_TRUE(back->outputAt(2)->isExceptionPin());
    // Comparing the whole text also catches what the single checks above do not look at, such as
    // the optional mark and the description.
    EXPECT_EQ(saved(back), text);
    // The first caution is fetched when the check fails, and then there is one; the test library
    // does not evaluate the message otherwise.
    EXPECT_TRUE(recorder.cautions.empty()) << recorder.cautions.front();
}

TEST_F(SavedObjects, PinsAreAppendedInTheOrderReadWhateverTheirNumbers) {
    const std::string numbered[] = {"1", "2", "3"};
    const std::string repeated[] = {"1", "1", "1"};
    std::vector<std::string> names[2];
    int which = 0;
    // The two arrays are taken as pointers to their first elements, so the same block can be built
    // once with rising numbers and once with 1 throughout.
    for (const auto* numbers : {numbered, repeated}) {
        FakeKind* d = formula();
        // An input numbered 0 is passed over together with its contents. The other numbers do not
        // place a pin: with 1 and 1 the inputs still become pins 1 and 2, in the order read.
        read(d, "(interface (input " + numbers[0] + " (name \"A\")) (input 0 (name \"Skipped\"))"
                " (input " + numbers[1] + " (name \"B\")) (output " + numbers[2] + " (name \"X\")))");
        for (std::int16_t n = 1; n <= d->numInputs(); ++n) names[which].emplace_back(d->inputAt(n)->name());
        names[which].emplace_back(d->outputAt(1)->name());
        ++which;
    }
    EXPECT_EQ(names[0], (std::vector<std::string>{"A", "B", "X"}));
    EXPECT_EQ(names[1], names[0]);
}

TEST_F(SavedObjects, AControlInputTheKindDoesNotOfferIsRefused) {
    auto* d = make<ConstantKind>();
    // The constant kind has no control input called Clear, so there is nothing the pin could be
    // bound to. The error names both the pin and its number.
    const Raised r = raised([&] { read(d, "(interface (input 1 (type control) (name \"Clear\")))"); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Unrecognized control input \"Clear\" at pin 1"), std::string::npos) << r.message;
    EXPECT_EQ(d->numInputs(), 0) << "the refused pin is not kept";

    // A pin whose own block fails is not kept either; the pins before it are.
    FakeKind* f = formula();
    // The name key of the output has no text, which raises an error in the middle of that pin.
    // Input A was complete by then and stays.
    EXPECT_NE(raisedCode([&] { read(f, "(interface (input 1 (name \"A\")) (output 1 (name)))"); }), 0);
    EXPECT_EQ(f->numInputs(), 1);
    EXPECT_EQ(f->numOutputs(), 0);
}

TEST_F(SavedObjects, TheImplementationBlockReachesComponentsAttributesAndProperties) {
    auto* d = make<ComponentKind>();
    read(d, "(implementation\n"
            "(comp Rate 5)\n"
            "(Rate 6)\n"
            "(attribute breakpoint)\n"
            "(attribute hidden)\n"
            "(procedure main)\n"
            "(name \"Inside\")\n"
            "(Width 3))");
    EXPECT_EQ(d->components, (std::vector<std::string>{"Rate", "Rate", "Width"}));
    EXPECT_TRUE(d->breakpoint());
    EXPECT_STREQ(d->name(), "Inside");
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"line 5: ignoring unknown attribute 'hidden'",
                                                           "line 6: ignoring unknown procedure 'procedure'",
                                                           "line 8: ignoring unknown comp 'Width'"}));
}

// The unit in force is the running context's, never the one of an object written.
TEST_F(SavedObjects, SavingKeepsTheAngularUnitInForce) {
    auto* context = make<FakeContext>();
    auto* d = make<ComponentKind>();
    d->context(context);
    // Set after the object has joined its context, so nothing before the save can have replaced
    // it. Were the context's unit to be taken over while writing, the 3 would be gone afterwards.
    runSession().angleUnit = 3;
    EXPECT_NE(saved(d).find("(Rate 5)"), std::string::npos);
    EXPECT_EQ(runSession().angleUnit, 3);
}

TEST_F(SavedObjects, KeysOfOlderFilesAreStillRead) {
    FakeKind* d = formula();
    // The buffers list refers to the input by its tag, Level, so it has to come after the input.
    // Keys such as subType, data in and sequence out are read past without a caution.
    read(d, "(name \"Old\")(helpLink \"topic\")(subType 3)(description2 2 \"x\" \"y\")"
            "(interface (data in 1)(sequence out)(input 1 (name \"A\")(tag \"Level\"))(buffers in (buffer \"Level\")))");
    EXPECT_STREQ(d->name(), "Old");
    EXPECT_STREQ(d->helpLink(), "topic");
    EXPECT_EQ(d->description()->size(), 2);
    EXPECT_TRUE(d->inputAt(1)->isBuffered());
    EXPECT_TRUE(recorder.cautions.empty());

    modelSession().loadRevision = 12000;
    // At this revision the two numbers are the line count and the indent, and the lines are not
    // quoted. The indent of 4 is cut from each line: first has four blanks and loses them all,
    // second has six and keeps two.
    read(d, "(description 2 4\n    first\n      second\n)");
    ASSERT_EQ(d->description()->size(), 2);
    EXPECT_STREQ(d->description()->strAt(0), "first");
    EXPECT_STREQ(d->description()->strAt(1), "  second");
    // At this later revision the same key is followed by a count and quoted strings, so the
    // session's revision and not the text decides how it is read.
    modelSession().loadRevision = 23000;
    read(d, "(description 1\n \"quoted\")");
    EXPECT_STREQ(d->description()->strAt(0), "quoted");
}

TEST_F(SavedObjects, DamagedBlocksRaiseTheirErrorsAndUnknownKeysGiveCautions) {
    const struct {
        std::string block;
        int code;
        std::string text;
    } cases[] = {
        {"(interface (data sideways 1))", 641, "Unknown parameter: data sideways"},
        {"(interface (buffers out))", 640, "Expected 'in', got out"},
        {"(interface (buffers in (pin \"x\")))", 640, "Expected 'buffer', got pin"},
        {"(interface (buffers in (buffer \"nothing\")))", 999, "saved image out of order"},
    };
    for (const auto& c : cases) {
        // Each row reads into a new object, as a block that fails may leave its object partly
        // filled.
        const Raised r = raised([&] { read(formula(), c.block); });
        EXPECT_EQ(r.code, c.code) << c.block;
        EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
    }
    // Selects the older layout, in which an indent is read; the -2 below is refused instead of
    // being used to cut the line.
    modelSession().loadRevision = 12000;
    const Raised r = raised([&] { read(formula(), "(description 1 -2\nline)"); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("illegal indent value, cannot read NotePad"), std::string::npos);

    read(formula(), "(colour red)\n(interface\n(pins 3))");
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"ignoring unknown keyword 'colour'",
                                                           "line 3: ignoring unknown keyword 'pins'"}));
}

}  // namespace
}  // namespace qel
