/*
 * Opens the dialog that shows and edits one pin of a device, then compares its fields, or the pin
 * after a write, with expected values. A test prepares the pin first, calls open() to create the
 * dialog and bind it, and may then set fields and call putChanges(), which carries the edits to
 * the pin. A pin's value reaches the dialog by way of a model hook that hands out one file-level
 * register pointer, so a test that needs a value sets the pointer before opening. The hook, the
 * run state and the programs that were read outlive a test body and are undone in TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "editor/contview.h"
#include "editor/enumfield.h"
#include "editor/linedialog.h"
#include "editor/termattred.h"
#include "editor/tests/workareatesting.h"
#include "editor/contextview.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/modelhooks.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/editmodel.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/stringview.h"
#include "toolkit/window.h"
#include "values/compatmode.h"
#include "values/enum.h"
#include "values/real.h"

namespace qel {

// A kind that refuses pin names holding a blank.
class NamingKind : public FakeKind {
    QEL_CLASS(NamingKind, FakeKind)
public:
    // strchr gives null when it finds no blank, so "Volts" passes and "Level Two" is refused. An
    // empty text holds no blank and passes as well.
    bool isValidName(const char* text) const override { return !std::strchr(text, ' '); }
};
QEL_DEFINE_CLASS(NamingKind, nullptr);

namespace {

// The compiled register every pin of the table test reads.
QDC* attributePinRegister = nullptr;

// Holds the dialog and the programs a test reads, so that TearDown releases them even when a
// failed assertion leaves the test body early.
class PinInfo : public WorkAreaTest {
protected:
    // Dialogs get their title bars.
    void SetUp() override {
        WorkAreaTest::SetUp();
        // The lambda ignores the device and the register number and reads the global when it is
        // called, not when it is installed. A test may therefore set or change the register at a
        // later point, and the default of null means a pin without a value.
        modelHooks().compiledRegisterValue = [](NPortDevice*, std::int32_t) { return attributePinRegister; };
    }
    void TearDown() override {
        // The hook, the register pointer and the run state are global. Left as they are, they
        // would reach into the next test, and the register would point at a container that has
        // been released.
        modelHooks().compiledRegisterValue = nullptr;
        attributePinRegister = nullptr;
        modelSession().runState = RunState::Stop;
        // The dialog goes before the programs, because it may be bound to a pin of a device that
        // belongs to one of them.
        dialog.reset();
        for (RootContext* p : programs) p->free();
        WorkAreaTest::TearDown();
    }
    TermAttrEd* open(Terminal* pin, bool input, NPortDevice* owner) {
        // The fixture takes ownership before the dialog is bound, so a dialog whose binding raises
        // an error is still released. The pointer returned is borrowed and ends with the next
        // open() or dialog.reset().
        dialog.reset(TermAttrEd::new_());
        dialog->modelIsInputNport(pin, input, owner);
        return dialog.get();
    }
    // Changes the text in the name field's edit model and nothing else; the pin keeps its old name
    // until putChanges() accepts the new one.
    static void rename(TermAttrEd* d, const char* text) { d->nameField()->editModel()->readFromStr(text); }
    // The texts an enumeration field offers, blank-separated.
    static std::string choices(EnumField* f) {
        std::string out;
        const Enum* e = f->enumModel();
        // Without an enumeration the loop does not run and the result is empty. Entries may hold
        // blanks themselves, so "Scalar" and "Array 1D" come out as "Scalar Array 1D", and the
        // expected texts are written in the same way.
        for (int i = 0; e && i < e->numEnumPairs(); ++i) out += (i ? " " : "") + std::string(e->enumStrAt(i));
        return out;
    }
    Owned<TermAttrEd> dialog;
    std::vector<RootContext*> programs;
};

// Each row builds a fresh object, binds a dialog to one of its pins and checks what is shown. The
// rows pair type code 21 with Real, 0 with Any, 40 with Coord and 50 with Waveform, and shape code
// 0 with Scalar, 1 with Array 1D and 5 with Any.
TEST_F(PinInfo, EachKindOfPinShowsItsTitleModeRequirementsAndValue) {
    struct Case {
        const char* what;
        bool input;
        std::int16_t pinType, type, shape;
        bool withValue;
        const char* title;
        const char* mode;
        const char* typeText;   // null: no type field
        const char* shapeText;
        const char* shapes;     // the shapes offered
        bool shapeEditable;
        const char* note;       // null: the value is shown
    };
    const Case cases[] = {
        {"data input, no value", true, 0, 21, 0, false, "Input Terminal Information", "Data", "Real", "Scalar",
         "Scalar Array 1D Array 2D Array 3D Array Any", true, "No data on input pin"},
        {"data input with a value", true, 0, 0, 5, true, "Input Terminal Information", "Data", "Any", "Any",
         "Scalar Array 1D Array 2D Array 3D Array Any", true, nullptr},
        {"control input", true, 1, 0, 5, false, "Input Terminal Information", "Control", "Any", "Any",
         "Scalar Array 1D Array 2D Array 3D Array Any", true, "No data on input pin"},
        {"Coord input", true, 0, 40, 1, false, "Input Terminal Information", "Data", "Coord", "Array 1D",
         "Scalar Array 1D Any", true, "No data on input pin"},
        {"Waveform input", true, 0, 50, 1, false, "Input Terminal Information", "Data", "Waveform", "Array 1D",
         "Scalar Array 1D Array 2D Array 3D Array Any", false, "No data on input pin"},
        {"data output, no value", false, 0, 0, 5, false, "Output Terminal Information", "Data", nullptr, nullptr,
         nullptr, false, "No output container created"},
        {"data output with a value", false, 0, 0, 5, true, "Output Terminal Information", "Data", nullptr, nullptr,
         nullptr, false, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TestFrame* f = object({10, 10}, 1, 1);
        NPortDevice* m = f->device();
        Owned<Container> value(Real::new_()->realValue(2.5));
        attributePinRegister = k.withValue ? value->writableQdp() : nullptr;
        Terminal* pin = nullptr;
        if (k.input) {
            // The setters return the pin, so they chain. Pins are counted from 1, unlike the
            // devices of a program, which are counted from 0.
            pin = m->inputAt(1)->pinType(k.pinType)->requireType(k.type)->requireShape(k.shape);
        } else {
            pin = m->outputAt(1);
        }
        TermAttrEd* d = open(pin, k.input, m);
        EXPECT_STREQ(d->titleBar() ? d->titleBar()->str() : "", k.title);
        EXPECT_STREQ(d->nameText(), pin->name());
        EXPECT_STREQ(d->modeField()->str(), k.mode);
        EXPECT_FALSE(d->modeField()->canTakeFocus());
        // Both sides are turned into "is there a field" before they are compared. A mismatch ends
        // the test here, since the lines below dereference the field.
        ASSERT_EQ(d->typeField() != nullptr, k.typeText != nullptr);
        if (k.typeText) {
            EXPECT_STREQ(d->typeField()->str(), k.typeText);
            EXPECT_STREQ(d->shapeField()->str(), k.shapeText);
            EXPECT_EQ(choices(d->shapeField()), k.shapes);
            EXPECT_EQ(d->shapeField()->canTakeFocus(), k.shapeEditable);
            // None of the rows requires Int16, so the type list must leave it out; find() answers
            // npos when the text is absent.
            EXPECT_EQ(choices(d->typeField()).find("Int16"), std::string::npos);
        }
        // EXPECT_STREQ takes two null pointers as equal, so a null note in the row demands that
        // the dialog has no note. The next line then demands a value view in just that case.
        EXPECT_STREQ(d->note(), k.note);
        EXPECT_EQ(d->dataView() != nullptr, k.note == nullptr);
        if (d->dataView()) {
            EXPECT_DOUBLE_EQ(d->dataView()->container()->realValue(), 2.5);
        }
        dialog.reset();
        EXPECT_DOUBLE_EQ(value->realValue(), 2.5) << "the value outlives the dialog";
    }
}

// The Debug Info group shows only to those debugging a compiling mode: the pin's
// register, and the reference count of the value it holds.
TEST_F(PinInfo, TheDebugGroupShowsWithADebugLevelWhenProgramsCompile) {
    struct Case {
        signed char debugLevel;
        std::int16_t mode;
        bool withValue, shown;
    } cases[] = {
        {1, COMPAT_50, true, true},
        {1, COMPAT_50, false, true},
        {0, COMPAT_50, true, false},
        {1, COMPAT_3X, true, false},
    };
    // TearDown does not restore these two global settings, so they are saved here and put back
    // after the loop.
    const signed char levelBefore = errorState.debugLevel;
    const std::int16_t modeBefore = currentCompatMode();
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.debugLevel) + " " + std::to_string(k.mode) + " " + std::to_string(k.withValue));
        errorState.debugLevel = k.debugLevel;
        setCompatMode(k.mode);
        TestFrame* f = object({10, 10}, 1, 1);
        Owned<Container> value(Real::new_()->realValue(2.5));
        attributePinRegister = k.withValue ? value->writableQdp() : nullptr;
        Terminal* pin = f->device()->outputAt(1);
        pin->qdcReg(7);
        TermAttrEd* d = open(pin, false, f->device());
        ASSERT_EQ(d->registerField() != nullptr, k.shown);
        if (k.shown) {
            EXPECT_STREQ(d->registerField()->str(), "7");
            // The count is taken while the dialog is open, so a reference held by the dialog is
            // part of both numbers. Without a value the field reads -1.
            const std::string count = k.withValue ? std::to_string(value->qdp()->refCount) : "-1";
            EXPECT_EQ(std::string(d->refCountField()->str()), count);
            EXPECT_STREQ(d->inferredTypesText()->str(), "NOT INFERRED   ");
        }
        dialog.reset();
    }
    errorState.debugLevel = levelBefore;
    setCompatMode(modeBefore);
}

TEST_F(PinInfo, AnInputThatRequiresInt16OffersIt) {
    TestFrame* f = object({10, 10}, 1, 0);
    f->device()->inputAt(1)->requireType(14);
    TermAttrEd* d = open(f->device()->inputAt(1), true, f->device());
    EXPECT_STREQ(d->typeField()->str(), "Int16");
    // Int16 comes last, after the eleven entries of the usual list. Code 14 set above stands for
    // it, and the field can show the pin's present type because the entry was added.
    EXPECT_EQ(choices(d->typeField()), "Int32 Real PComplex Complex Waveform Spectrum Coord Text Record Object Any Int16");
}

// Follows one shape through three types. Real with Array 2D becomes Coord, which lacks that shape,
// so it falls to Any; Waveform forces Array 1D and fixes it; back on Real, Array 1D is allowed and
// stays, and the field can be edited again. Setting enumValue() alone does not refit the shape, so
// typeChanged() follows it.
TEST_F(PinInfo, ChangingTheTypeKeepsTheShapeOneTheTypeAllows) {
    TestFrame* f = object({10, 10}, 1, 0);
    f->device()->inputAt(1)->requireType(21)->requireShape(2);
    TermAttrEd* d = open(f->device()->inputAt(1), true, f->device());
    d->typeField()->enumValue(40);
    d->typeChanged();
    EXPECT_STREQ(d->shapeField()->str(), "Any") << "Coord takes no Array 2D";
    EXPECT_EQ(choices(d->shapeField()), "Scalar Array 1D Any");
    d->typeField()->enumValue(50);
    d->typeChanged();
    EXPECT_STREQ(d->shapeField()->str(), "Array 1D");
    EXPECT_FALSE(d->shapeField()->canTakeFocus());
    d->typeField()->enumValue(21);
    d->typeChanged();
    EXPECT_STREQ(d->shapeField()->str(), "Array 1D");
    EXPECT_TRUE(d->shapeField()->canTakeFocus());
}

TEST_F(PinInfo, WritingBackChangesOnlyWhatTheUserChanged) {
    TestFrame* f = frameOf(NamingKind::new_(), {10, 10}, 1, 0);
    NPortDevice* m = f->device();
    InputTerm* in = m->inputAt(1);
    in->requireType(21)->requireShape(0);
    Owned<Container> present(Real::new_()->realValue(1.0));
    in->rawSignal(present.get());
    const std::string before = in->name();

    TermAttrEd* d = open(in, true, m);
    // putChanges() answers null when it found nothing to write and the dialog itself when it wrote
    // something.
    EXPECT_EQ(d->putChanges(), nullptr) << "nothing changed, nothing written";

    rename(d, "Level Two");
    // The refusal leaves the pin untouched: after error 622 it still has its old name and its
    // present value.
    Raised refused = raised([&] { d->putChanges(); });
    EXPECT_EQ(refused.code, 622);
    EXPECT_NE(refused.message.find("Level Two"), std::string::npos);
    EXPECT_EQ(in->name(), before);
    EXPECT_NE(in->rawSignal(), nullptr);

    // With the old name back in the field, the shape is the one difference left. It goes from 0 to
    // 1, which is enough to drop the value, while the name stays.
    rename(d, before.c_str());
    d->shapeField()->enumValue(1);
    EXPECT_EQ(d->putChanges(), d);
    EXPECT_EQ(in->requiredShape(), 1);
    EXPECT_EQ(in->rawSignal(), nullptr) << "a new requirement drops the present value";
    EXPECT_EQ(in->name(), before);
}

TEST_F(PinInfo, AnOutputWithFreeRequirementsIsRefusedAndARunLocksEverything) {
    TestFrame* f = object({10, 10}, 1, 1);
    NPortDevice* m = f->device();
    m->outputAt(1)->lockConstraints(false);
    // The error is raised while the dialog is being bound, inside open(), so there is no dialog to
    // work with afterwards.
    Raised unlocked = raised([&] { open(m->outputAt(1), false, m); });
    EXPECT_EQ(unlocked.code, 999);
    EXPECT_NE(unlocked.message.find("Unlocked output term is no longer allowed."), std::string::npos);

    modelSession().runState = RunState::Run;
    TermAttrEd* d = open(m->inputAt(1), true, m);
    EXPECT_TRUE(d->nameLocked());
    EXPECT_TRUE(d->constraintsLocked());
    EXPECT_FALSE(d->typeField()->canTakeFocus());
}

TEST_F(PinInfo, ARenameIsSavedAndReadBack) {
    IPFiler::unbindClasses();
    IPFiler::bindClasses(windowClassNamed);
    RootContext* program = readProgram(testFileText("drawn.qel"));
    ASSERT_NE(program, nullptr);
    // Handed to the fixture at once, so the program is freed even if a later assertion ends the
    // test.
    programs.push_back(program);
    auto* formula = static_cast<NPortDevice*>(program->deviceAt(1));
    TermAttrEd* d = open(formula->inputAt(1), true, formula);
    rename(d, "Volts");
    ASSERT_EQ(d->putChanges(), d);
    dialog.reset();
    Owned<MemStream> out(MemStream::new_());
    ProgramFile::saveContext(program, out.get(), "14-Dec-2026 09:00:00");
    RootContext* again = readProgram(out->readBuffer());
    ASSERT_NE(again, nullptr);
    programs.push_back(again);
    auto* read = static_cast<NPortDevice*>(again->deviceAt(1));
    EXPECT_STREQ(read->inputAt(1)->name(), "Volts");
    // deviceAt(0) is looked up in the program read back, not in the first one, so this shows that
    // the connection was rebuilt from the saved text.
    EXPECT_EQ(read->inputAt(1)->sourceDevice(), again->deviceAt(0)) << "the line into the pin is kept";
}

}  // namespace
}  // namespace qel
