#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/enumslider.h"
#include "editor/genfield.h"
#include "editor/listdlg.h"
#include "editor/listview.h"
#include "editor/penumconst.h"
#include "editor/propgroups.h"
#include "editor/tests/fieldfixture.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/workspacetesting.h"
#include "kinds/enumconst.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/editview.h"
#include "toolkit/menubar.h"
#include "toolkit/okbox.h"
#include "toolkit/stringview.h"
#include "values/enum.h"

namespace qel {
namespace {

struct Presentation {
    const char* label;
    int format;
    const char* widget;
};

const std::vector<Presentation> items = {
    {"&Radio Buttons", PEnumConst::buttons, "ButtonSet"},
    {"&Cyclic Button", PEnumConst::cyclic, "EnumCycField"},
    {"&List", PEnumConst::scrollList, "ListView"},
    {"&Drop-Down List", PEnumConst::dropDown, "EnumField"},
    {"&Pop-Up List", PEnumConst::popUp, "EnumCycField"},
    {"&Slider List", PEnumConst::slider, "EnumSlider"},
};

// The main window, whose Data menu places the controls; each widget chosen by the input
// a user gives it.
class PEnumConstTest : public WorkspaceFixture {
protected:
    Context* context() const { return frame->rootContext(); }
    EnumConst* deviceAt(int i) const { return dynamic_cast<EnumConst*>(context()->deviceAt(i)); }
    PEnumConst* viewAt(int i) const {
        auto* f = dynamic_cast<DevCarrier*>(context()->deviceAt(i)->viewIfExists());
        return f ? dynamic_cast<PEnumConst*>(f->openView()) : nullptr;
    }
    // The object the menu's item places, as the menu holds it.
    const char* templateOf(const char* label) const {
        return menutesting::templateAt(frame->detailMenuBar(), {"Da&ta", "&Selection Control", label});
    }
    // One object of each item, in two rows of three.
    void placeEach() {
        for (std::size_t k = 0; k < items.size(); ++k) {
            const char* text = templateOf(items[k].label);
            ASSERT_NE(text, nullptr) << items[k].label;
            const auto x = static_cast<std::int16_t>(20 + 170 * (k % 3)), y = static_cast<std::int16_t>(20 + 150 * (k / 3));
            pump.steps.push_back([&] { click(area()->origin() + PackedPoint(x, y)); });
            frame->createObject(text);
            pump.steps.clear();
            ASSERT_EQ(context()->numDevices(), static_cast<int>(k + 1));
        }
    }
    void settle() {
        while (pendingEventCount() > 0) dispatchNext();
    }
    void clickAt(PackedPoint p) {
        click(p);
        settle();
    }
    // Picks the third entry as a user does.
    void pickThird(int format, View* w) {
        switch (format) {
            case PEnumConst::buttons:
                clickAt(static_cast<ButtonSet*>(w)->buttonAt(2)->origin() + PackedPoint(4, 4));
                break;
            case PEnumConst::cyclic:
                for (int i = 0; i < 2; ++i) clickAt(w->origin() + PackedPoint(8, 6));
                break;
            case PEnumConst::scrollList:
                clickAt(static_cast<ListView*>(w)->positionOf(*driver, 2) + PackedPoint(4, 2));
                break;
            case PEnumConst::dropDown: {
                auto* field = static_cast<EnumField*>(w);
                pump.steps.push_back([this, field] {
                    ListView* list = field->dropDownList();
                    ASSERT_NE(list, nullptr);
                    click(list->positionOf(*driver, 2) + PackedPoint(4, 2));
                });
                clickAt(field->origin() + PackedPoint(5, 5));
                pump.steps.clear();
                break;
            }
            case PEnumConst::popUp:
                pump.steps.push_back([this] {
                    ASSERT_NE(dynamic_cast<ListDlg*>(DispDriver::topModalView()), nullptr);
                    press(vkDown);
                    press(vkDown);
                    type("\r");
                });
                clickAt(w->origin() + PackedPoint(8, 6));
                pump.steps.clear();
                break;
            default: {
                auto* s = static_cast<EnumSlider*>(w);
                clickAt(s->labelAt(2)->centerRight() - PackedPoint(3, 0));
            }
        }
    }
    static std::string out(EnumConst* m, int pin) {
        Container* c = m->outputAt(pin)->signal();
        return c && c->str() ? c->str() : "";
    }
    static std::int32_t ordinalOut(EnumConst* m) {
        Container* c = m->outputAt(2)->signal();
        return c ? c->longValue() : -1;
    }
};

// Each of the six items places an object whose open view shows the value in its own
// widget; the widget's choice is put out at once to a program that waits at the object,
// and the program saved and read again shows the same widget and choice.
TEST_F(PEnumConstTest, EachItemPlacesItsWidgetWhoseChoiceIsPutOutAndKept) {
    placeEach();
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Presentation& p = items[k];
        SCOPED_TRACE(p.label);
        EnumConst* m = deviceAt(static_cast<int>(k));
        PEnumConst* view = viewAt(static_cast<int>(k));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->selectionFormat(), p.format);
        View* w = view->valueField();
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->class_()->className(), p.widget);
        EXPECT_EQ(w->superView(), view);
        EXPECT_EQ(w->model(), m->dataContainer());
        EXPECT_GE(view->height(), w->outsideHeight());
        // A program waiting at the object takes the choice as it is made.
        m->waitForEvent(true);
        pickThird(p.format, w);
        EXPECT_STREQ(m->dataContainer()->str(), "Item 3");
        EXPECT_EQ(out(m, 1), "Item 3");
        EXPECT_EQ(ordinalOut(m), 2);
    }
    const std::string path = folder.path() + "/choices.qel";
    ASSERT_TRUE(frame->saveToFile(path.c_str()));
    frame->getProgramFrom(path.c_str());
    ASSERT_EQ(context()->numDevices(), static_cast<int>(items.size()));
    for (std::size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(items[k].label);
        PEnumConst* view = viewAt(static_cast<int>(k));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->selectionFormat(), items[k].format);
        EXPECT_STREQ(view->valueField()->class_()->className(), items[k].widget);
        EXPECT_STREQ(deviceAt(static_cast<int>(k))->dataContainer()->str(), "Item 3");
        EXPECT_EQ(view->valueField()->model(), deviceAt(static_cast<int>(k))->dataContainer());
    }
}

// A copy of the view has a widget of its own, over the same value, whose choices run the
// object as the original's do.
TEST_F(PEnumConstTest, ACopyHasAWidgetOfItsOwnThatChoosesForTheObject) {
    placeEach();
    for (std::size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(items[k].label);
        EnumConst* m = deviceAt(static_cast<int>(k));
        PEnumConst* view = viewAt(static_cast<int>(k));
        Owned<PEnumConst> twin(static_cast<PEnumConst*>(view->copy()));
        View* w = twin->valueField();
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w, view->valueField());
        EXPECT_STREQ(w->class_()->className(), items[k].widget);
        EXPECT_EQ(twin->selectionFormat(), items[k].format);
        EXPECT_EQ(w->superView(), twin.get());
        EXPECT_EQ(w->model(), m->dataContainer());
        twin->outsideOrigin({560, 300});
        twin->outsideExtent(view->outsideExtent());
        twin->attachTo(driver);
        m->waitForEvent(true);
        pickThird(items[k].format, w);
        EXPECT_EQ(out(m, 1), "Item 3");
        EXPECT_EQ(ordinalOut(m), 2);
        twin->removeFromSuperView();
    }
}

// The entry editor shows the entries in an indexed list at the view's top right; the
// texts typed there are the new entries, which the widget shows, and the window's panel
// copies are told. It is not offered while a program runs.
TEST_F(PEnumConstTest, TheEntryEditorReplacesTheEntries) {
    pump.steps.push_back([&] { click(area()->origin() + PackedPoint(20, 20)); });
    frame->createObject(templateOf("&Radio Buttons"));
    pump.steps.clear();
    EnumConst* m = deviceAt(0);
    PEnumConst* view = viewAt(0);
    EXPECT_TRUE(view->editEntriesAllowed());
    auto* f = dynamic_cast<DevCarrier*>(m->viewIfExists());
    const int widthBefore = f->outsideWidth();
    Owned<FieldOwner> log(FieldOwner::new_());
    context()->addDependent(log.get());
    std::vector<std::string> shown;
    PackedPoint boxAt, topRight;
    for (bool accept : {false, true}) {
        pump.steps.push_back([&] {
            auto* box = dynamic_cast<OKBox*>(DispDriver::topModalView());
            ASSERT_NE(box, nullptr);
            auto* list = dynamic_cast<GenField*>(box->shownText());
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->isIndexed());
            boxAt = box->outsideOrigin();
            topRight = view->screenOrigin() + PackedPoint(static_cast<std::int16_t>(view->width()), 0);
            shown.clear();
            for (int i = 0; i < list->modelSize(); ++i) shown.emplace_back(list->strAt(i));
            driver->setFocus(list);
            // Each Return takes the next entry; after the last one it opens an empty one.
            for (const char* entry : {"Off", "Low", "High", "Max"}) {
                press(vkHome);
                type("\x0b");
                type(entry);
                type("\r");
            }
        });
        pump.steps.push_back([&, accept] {
            auto* box = dynamic_cast<OKBox*>(DispDriver::topModalView());
            ASSERT_NE(box, nullptr);
            click(box->buttonAt(accept ? 0 : 1)->outsideOrigin() + PackedPoint(5, 5));
        });
        view->editEnumValues();
        pump.steps.clear();
        EXPECT_EQ(shown, (std::vector<std::string>{"Item 1", "Item 2", "Item 3"})) << accept;
        EXPECT_EQ(boxAt, topRight);
    }
    auto* value = static_cast<Enum*>(m->dataContainer());
    ASSERT_EQ(value->numEnumPairs(), 4);
    EXPECT_STREQ(value->enumStrAt(2), "High");
    EXPECT_STREQ(value->enumStrAt(3), "Max");
    EXPECT_STREQ(value->str(), "Off");
    auto* buttons = static_cast<ButtonSet*>(view->valueField());
    ASSERT_EQ(buttons->size(), 4);
    EXPECT_STREQ(buttons->buttonAt(1)->label(), "Low");
    EXPECT_EQ(std::count(log->aspects.begin(), log->aspects.end(), aspectOf(Change::panelCopies)), 1);
    context()->removeDependent(log.get());
    // The frame fits the new entries and keeps its title whole.
    EXPECT_EQ(f->outsideWidth(), widthBefore);
    EXPECT_GE(view->height(), buttons->outsideHeight());
    modelSession().runState = RunState::Run;
    EXPECT_FALSE(view->editEntriesAllowed());
    modelSession().runState = RunState::Stop;
}

// The properties page switches the presentation: the slider's layout group is open only
// while "Slider List" is chosen; OK shows the value in the chosen widget, laid out as
// chosen, with the initial entry chosen, and the program keeps them.
TEST_F(PEnumConstTest, ThePropertiesPageSwitchesThePresentation) {
    pump.steps.push_back([&] { click(area()->origin() + PackedPoint(20, 20)); });
    frame->createObject(templateOf("&Radio Buttons"));
    pump.steps.clear();
    EnumConst* m = deviceAt(0);
    PEnumConst* view = viewAt(0);
    auto* f = dynamic_cast<DevCarrier*>(m->viewIfExists());
    bool layoutOpenAtFirst = true, layoutOpenForSlider = false, waitShown = true;
    std::string initialShown;
    pump.steps.push_back([&] {
        ButtonSet* formats = view->formatButtons();
        ASSERT_NE(formats, nullptr);
        ASSERT_EQ(formats->size(), 6);
        EXPECT_STREQ(formats->buttonAt(5)->label(), "Slider List");
        EXPECT_EQ(formats->activeButton(), PEnumConst::buttons);
        layoutOpenAtFirst = view->layoutButtons()->editEnabled();
        initialShown = view->initialValueField()->str();
        waitShown = view->executionGroup()->isWaitForEventCBActive();
        click(formats->buttonAt(PEnumConst::slider)->origin() + PackedPoint(4, 4));
    });
    pump.steps.push_back([&] {
        layoutOpenForSlider = view->layoutButtons()->editEnabled();
        click(view->layoutButtons()->buttonAt(0)->origin() + PackedPoint(4, 4));
        view->initialValueField()->str("Item 2");
        click(view->executionGroup()->waitBox()->origin() + PackedPoint(4, 4));
    });
    pump.steps.push_back([&] { type("\r"); });
    ASSERT_TRUE(f->setProperties());
    pump.steps.clear();
    EXPECT_FALSE(layoutOpenAtFirst);
    EXPECT_TRUE(layoutOpenForSlider);
    EXPECT_EQ(initialShown, "Item 1");
    EXPECT_FALSE(waitShown);
    EXPECT_EQ(view->selectionFormat(), PEnumConst::slider);
    auto* s = dynamic_cast<EnumSlider*>(view->valueField());
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isVertical());
    EXPECT_EQ(s->model(), m->dataContainer());
    EXPECT_GE(view->width(), s->outsideWidth());
    EXPECT_STREQ(m->initialValue()->str(), "Item 2");
    EXPECT_TRUE(m->waitForEvent());
    EXPECT_EQ(view->formatButtons(), nullptr);
    // The slider chooses for the object as the buttons did.
    clickAt(s->labelAt(2)->centerRight() - PackedPoint(3, 0));
    EXPECT_EQ(ordinalOut(m), 2);
    const std::string path = folder.path() + "/slider.qel";
    ASSERT_TRUE(frame->saveToFile(path.c_str()));
    frame->getProgramFrom(path.c_str());
    view = viewAt(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectionFormat(), PEnumConst::slider);
    EXPECT_FALSE(static_cast<EnumSlider*>(view->valueField())->isVertical());
    EXPECT_STREQ(deviceAt(0)->initialValue()->str(), "Item 2");
}

// A switch to the presentation in force keeps its widget; another makes a new one over
// the same value.
TEST_F(PEnumConstTest, TheModeSwitchesMakeANewWidgetOnlyForAnotherPresentation) {
    pump.steps.push_back([&] { click(area()->origin() + PackedPoint(20, 20)); });
    frame->createObject(templateOf("&List"));
    pump.steps.clear();
    PEnumConst* view = viewAt(0);
    View* before = view->valueField();
    view->perform(Selector("setScrollListMode"));
    EXPECT_EQ(view->valueField(), before);
    view->perform(Selector("setPopupMode"));
    EXPECT_STREQ(view->valueField()->class_()->className(), "EnumCycField");
    EXPECT_EQ(view->valueField()->model(), deviceAt(0)->dataContainer());
    EXPECT_EQ(view->selectionFormat(), PEnumConst::popUp);
}

// The saved settings choose the widget; a slider is vertical unless "horizontal" was read
// for its layout before its format, and writes its layout back before the format.
class PEnumConstSettings : public FieldTest {};

TEST_F(PEnumConstSettings, TheFormatAndLayoutWordsChooseTheWidget) {
    struct Case {
        const char* text;
        const char* widget;
        bool vertical;  // for the slider
        const char* written;
    };
    const Case cases[] = {
        {"(layout horizontal)\n(format slider)\n", "EnumSlider", false, "(layout horizontal)\n (format slider)"},
        {"(layout vertical)\n(format slider)\n", "EnumSlider", true, "(layout vertical)\n (format slider)"},
        {"(format slider)\n(layout horizontal)\n", "EnumSlider", true, "(layout vertical)\n (format slider)"},
        {"(format list)\n", "EnumCycField", true, "(format list)"},
        {"(format scrollList)\n", "ListView", true, "(format scrollList)"},
        {"(format dropDown)\n", "EnumField", true, "(format dropDown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Owned<PEnumConst> v(static_cast<PEnumConst*>(PEnumConst::new_()));
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(c.text)));
        v->getFrom(in.get());
        EXPECT_STREQ(v->valueField()->class_()->className(), c.widget);
        if (auto* s = dynamic_cast<EnumSlider*>(v->valueField())) {
            EXPECT_EQ(s->isVertical(), c.vertical);
        }
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), 1);
        const std::string written = out->readBuffer() ? out->readBuffer() : "";
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
    }
    Owned<PEnumConst> v(static_cast<PEnumConst*>(PEnumConst::new_()));
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup("(format radio)\n")));
    EXPECT_EQ(raisedCode([&] { v->getFrom(in.get()); }), 999);
    EXPECT_STREQ(v->valueField()->class_()->className(), "ButtonSet");
}

}  // namespace
}  // namespace qel
