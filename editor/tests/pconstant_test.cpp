#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/cxfield.h"
#include "editor/devcarrier.h"
#include "editor/pconstant.h"
#include "editor/propdlg.h"
#include "editor/spinfield.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/numberpage.h"
#include "editor/tests/workspacetesting.h"
#include "kinds/constant.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/menubar.h"
#include "toolkit/titledvg.h"
#include "values/container.h"

namespace qel {
namespace {

// Constants placed from the main window's Data > Constant menu, their Properties page
// opened, filled in and accepted as the dialog does.
class PConstantTest : public WorkspaceFixture {
protected:
    Context* context() const { return frame->rootContext(); }
    Constant* deviceAt(int i) const { return dynamic_cast<Constant*>(context()->deviceAt(i)); }
    DevCarrier* frameAt(int i) const { return dynamic_cast<DevCarrier*>(context()->deviceAt(i)->viewIfExists()); }
    PConstant* viewAt(int i) const {
        DevCarrier* f = frameAt(i);
        return f ? dynamic_cast<PConstant*>(f->openView()) : nullptr;
    }
    // Places the item's object where the user clicks, three to a row; answers its index.
    int place(const char* label) {
        const char* text = menutesting::templateAt(frame->detailMenuBar(), {"Da&ta", "&Constant", label});
        EXPECT_NE(text, nullptr) << label;
        if (!text) return -1;
        const int n = context()->numDevices();
        const auto x = static_cast<std::int16_t>(20 + 170 * (n % 3)), y = static_cast<std::int16_t>(20 + 110 * (n / 3));
        pump.steps.push_back([&] { click(area()->origin() + PackedPoint(x, y)); });
        frame->createObject(text);
        pump.steps.clear();
        EXPECT_EQ(context()->numDevices(), n + 1) << label;
        return n;
    }
    void settle() {
        while (pendingEventCount() > 0) dispatchNext();
    }
    // Types over the field's text and leaves it, which enters it.
    void typeInto(HomoField* field, const char* text) {
        driver->setFocus(field);
        field->killBuffer();
        type(text);
        settle();
        driver->setFocus(nullptr);
    }
    // The Properties page of the view, filled in by fill, then accepted (or cancelled).
    void properties(PConstant* v, const std::function<void(const PConstant::PageFields&)>& fill, bool ok = true) {
        Owned<PropDlg> dialog(PropDlg::new_());
        dialog->addMainTab();
        v->addPropertiesTo(dialog.get());
        ASSERT_NE(v->page().mode, nullptr);
        fill(v->page());
        if (ok)
            v->setPropertiesFrom(dialog.get());
        else
            v->cancelledPropertiesFrom(dialog.get());
    }
    // Stepping on with that detent, or off.
    void setStepping(PConstant* v, bool on, const char* detent) {
        properties(v, [&](const PConstant::PageFields& page) {
            ASSERT_NE(page.stepOn, nullptr);
            page.stepOn->setState(on);
            on ? v->spinFieldOn() : v->spinFieldOff();
            if (detent) typeInto(page.detent, detent);
        });
    }
    // One press and release on a stepping field's button, as the user gives it.
    void clickButton(SpinField* field, bool up) {
        pressDragRelease(field->origin() + PackedPoint(field->valueWidth() + 4, up ? 3 : field->height() - 4), {});
        settle();
    }
    static double valueOf(Constant* m) { return m->dataContainer()->realValue(); }
};

// Each item gives its constant what its value offers: the number kinds their number
// format, the integer and the real stepping too, the others password masking; every
// output keeps its name and type.
TEST_F(PConstantTest, EachItemOffersTheSettingsOfItsValue) {
    struct Case {
        const char* label;
        bool showsInt, showsReal, stepping;
    };
    const Case cases[] = {
        {"&Text", false, false, false},    {"&Integer", true, false, true},    {"&Real", false, true, true},
        {"&Coord", false, true, false},    {"C&omplex", false, true, false},   {"&PComplex", false, true, false},
    };  // Date/Time's value is a formula, which the formula layer, not built here, evaluates.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const int i = place(c.label);
        ASSERT_GE(i, 0);
        PConstant* v = viewAt(i);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->showsInt(), c.showsInt);
        EXPECT_EQ(v->showsReal(), c.showsReal);
        const bool number = c.showsInt || c.showsReal;
        properties(v, [&](const PConstant::PageFields& page) {
            EXPECT_EQ(page.stepping != nullptr, c.stepping);
            EXPECT_EQ(page.password != nullptr, !number) << "a number is never masked";
        }, false);
        OutputTerm* out = deviceAt(i)->outputAt(1);
        EXPECT_TRUE(out->nameLocked());
        EXPECT_TRUE(out->constraintsLocked());
    }
}

// With stepping on, a scalar integer or real shows a stepping field in the text field's
// place, whose buttons add or take one detent (whole for an integer) and mark the
// program changed; saved and read again it steps as before; stepping off, or an array,
// shows the text field again.
TEST_F(PConstantTest, SteppingShowsAFieldWhoseButtonsStepByTheDetent) {
    struct Case {
        const char* label;
        const char* detent;
        double step;
    };
    for (const Case& c : {Case{"&Integer", "2.5", 3}, Case{"&Real", "0.25", 0.25}}) {
        SCOPED_TRACE(c.label);
        const int i = place(c.label);
        ASSERT_GE(i, 0);
        PConstant* v = viewAt(i);
        Constant* m = deviceAt(i);
        GenField* text = v->valueField();
        const PackedPoint at = text->outsideOrigin(), size = text->outsideExtent();
        setStepping(v, true, c.detent);
        auto* spin = dynamic_cast<SpinField*>(v->valueField());
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->superView(), v);
        EXPECT_EQ(text->superView(), nullptr);
        // Across the same line, at the stepping field's own height.
        EXPECT_EQ(spin->outsideOrigin().x(), at.x());
        EXPECT_EQ(spin->outsideExtent().x(), size.x());
        EXPECT_LE(spin->outsideOrigin().y(), at.y());
        EXPECT_GE(spin->outsideOrigin().y() + spin->outsideHeight(), at.y() + size.y());
        EXPECT_EQ(spin->model(), m->dataContainer());
        m->clearModified();
        clickButton(spin, true);
        EXPECT_DOUBLE_EQ(valueOf(m), c.step);
        EXPECT_TRUE(m->isModified());
        clickButton(spin, false);
        clickButton(spin, false);
        EXPECT_DOUBLE_EQ(valueOf(m), -c.step);

        const std::string path = folder.path() + "/stepping.qel";
        ASSERT_TRUE(frame->saveToFile(path.c_str()));
        frame->getProgramFrom(path.c_str());
        v = viewAt(i);
        m = deviceAt(i);
        ASSERT_NE(v, nullptr);
        spin = dynamic_cast<SpinField*>(v->valueField());
        ASSERT_NE(spin, nullptr) << "read back stepping";
        EXPECT_DOUBLE_EQ(valueOf(m), -c.step);
        clickButton(spin, true);
        EXPECT_DOUBLE_EQ(valueOf(m), 0);

        properties(v, [&](const PConstant::PageFields& page) {
            page.mode->activateButton(1);
            v->configModeChanged();
            typeInto(page.size, "3");
        });
        EXPECT_FALSE(m->showSpinField()) << "an array is not stepped";
        EXPECT_EQ(dynamic_cast<SpinField*>(v->valueField()), nullptr);
        EXPECT_TRUE(v->valueField()->isIndexed());
        properties(v, [&](const PConstant::PageFields& page) {
            page.mode->activateButton(0);
            v->configModeChanged();
        });
        setStepping(v, true, nullptr);
        ASSERT_NE(dynamic_cast<SpinField*>(v->valueField()), nullptr);
        setStepping(v, false, nullptr);
        EXPECT_EQ(dynamic_cast<SpinField*>(v->valueField()), nullptr);
        EXPECT_EQ(v->valueField()->superView(), v);
        EXPECT_EQ(v->subViews()->size(), 1);
    }
}

// The page edits a copy of the initial value, evaluated as the value field evaluates:
// OK gives it to the object, Cancel leaves the object's; the value itself is untouched
// until an initialisation takes the new one.
TEST_F(PConstantTest, TheInitialValueIsEditedOnThePage) {
    struct Case {
        const char* label;
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{"&Integer", "2*3", "6"}, Case{"&Text", "a+b", "a+b"}}) {
        SCOPED_TRACE(c.label);
        const int i = place(c.label);
        ASSERT_GE(i, 0);
        PConstant* v = viewAt(i);
        Constant* m = deviceAt(i);
        const std::string before = m->initialValue()->str();
        properties(v, [&](const PConstant::PageFields& page) {
            ASSERT_NE(page.initial, nullptr);
            typeInto(page.initial, "99");
        }, false);
        EXPECT_EQ(m->initialValue()->str(), before) << "cancelled";
        properties(v, [&](const PConstant::PageFields& page) {
            ASSERT_NE(page.initial, nullptr);
            EXPECT_NE(page.initial->model(), m->initialValue()) << "a copy";
            EXPECT_EQ(page.initial->str(), before);
            typeInto(page.initial, c.typed);
        });
        EXPECT_STREQ(m->initialValue()->str(), c.stored);
        EXPECT_EQ(m->dataContainer()->str(), before);
        m->initializeAtPrerun(true);
        m->preRun();
        EXPECT_STREQ(m->dataContainer()->str(), c.stored);
    }
}

// The number kinds' "Number" page offers the formats of their value: integer ones for
// the Integer, real ones for the Real. OK shows the value in the chosen format at once,
// in the stepping field and in the text field; Cancel leaves it; the format is saved
// and read back with the program.
TEST_F(PConstantTest, TheNumberPageFormatsTheShownValue) {
    struct Case {
        const char* label;
        bool integer;
        const char* shown;  // 200 in hexadecimal, or in scientific notation with one fractional digit
    };
    for (const Case& c : {Case{"&Integer", true, "#Hc8"}, Case{"&Real", false, "2.0E+002"}}) {
        SCOPED_TRACE(c.label);
        const int i = place(c.label);
        ASSERT_GE(i, 0);
        PConstant* v = viewAt(i);
        typeInto(v->valueField(), "200");
        const std::string before = v->valueField()->str();
        setStepping(v, true, "1");
        ASSERT_NE(dynamic_cast<SpinField*>(v->valueField()), nullptr);
        for (const bool ok : {false, true}) {
            Owned<PropDlg> dialog(PropDlg::new_());
            NumFormatVG* page = numberpage::chooseOwnFormat(v, dialog.get(), c.integer);
            ASSERT_NE(page, nullptr);
            if (!c.integer) typeInto(page->fracDigitsField(), "1");
            if (ok) {
                v->setPropertiesFrom(dialog.get());
                EXPECT_EQ(v->valueField()->str(), std::string(c.shown));
            } else {
                v->cancelledPropertiesFrom(dialog.get());
                EXPECT_EQ(v->valueField()->str(), before) << "cancelled";
                EXPECT_EQ(v->ownNumberFormat(), nullptr);
            }
        }
        setStepping(v, false, nullptr);
        EXPECT_EQ(v->valueField()->str(), std::string(c.shown)) << "the text field too";
        // Written with indents, the block closes at its own level.
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), 1);
        const std::string keys = out->readBuffer() ? out->readBuffer() : "";
        const std::size_t key = keys.find("(formatter");
        ASSERT_NE(key, std::string::npos) << keys;
        const std::size_t lineStart = keys.rfind('\n', key) + 1;
        const std::string closing = "\n" + keys.substr(lineStart, key - lineStart) + ")\n";
        EXPECT_NE(keys.find(closing, key), std::string::npos) << keys;

        const std::string path = folder.path() + "/format.qel";
        ASSERT_TRUE(frame->saveToFile(path.c_str()));
        frame->getProgramFrom(path.c_str());
        v = viewAt(i);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->valueField()->str(), std::string(c.shown)) << "read back";
        ASSERT_NE(v->ownNumberFormat(), nullptr);
    }
}

// A new shape gives the object's frame the size that shows it: an array as many lines as
// it has elements, ten at most, a scalar one.
TEST_F(PConstantTest, AReshapedConstantsFrameFitsItsLines) {
    const int i = place("&Real");
    ASSERT_GE(i, 0);
    PConstant* v = viewAt(i);
    DevCarrier* f = frameAt(i);
    struct Case {
        const char* size;  // nil: scalar
        int lines;
    };
    for (const Case& c : {Case{"5", 5}, Case{"25", 10}, Case{"2", 2}, Case{nullptr, 1}}) {
        SCOPED_TRACE(c.size ? c.size : "scalar");
        properties(v, [&](const PConstant::PageFields& page) {
            page.mode->activateButton(c.size ? 1 : 0);
            v->configModeChanged();
            if (c.size) typeInto(page.size, c.size);
        });
        GenField* field = v->valueField();
        const int line = field->lineHeight();
        EXPECT_GE(field->height(), line * c.lines);
        EXPECT_LT(field->height(), line * (c.lines + 1));
        EXPECT_EQ(f->clientView(), v);
        EXPECT_LE(v->outsideOrigin().y() + v->outsideHeight(), f->outsideOrigin().y() + f->outsideHeight())
            << "the frame holds the view";
        EXPECT_GE(f->outsideHeight(), v->outsideHeight());
        EXPECT_LT(f->outsideHeight(), v->outsideHeight() + 3 * line) << "and no more than its bars";
    }
}

}  // namespace
}  // namespace qel
