#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/cxfield.h"
#include "editor/devcarrier.h"
#include "editor/pconstant.h"
#include "editor/propdlg.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/workspacetesting.h"
#include "kinds/constant.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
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
