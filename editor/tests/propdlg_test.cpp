/*
 * Drives the properties dialog of object frames, both in a work area and on a panel, and checks
 * what reaches the frame, its object, its icon and its saved text. The dialog blocks inside
 * setProperties, so a test first queues steps on the pump: one that inspects or edits the open
 * dialog, then one that types Enter or Escape to close it. Only after that does the test call
 * setProperties, and what it expects of the frame is checked once the call has returned. The
 * fixture builds the frames and takes them out of their views again before the base class cleans
 * up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/appearancevg.h"
#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/cxfield.h"
#include "editor/devcarrier.h"
#include "editor/fontfield.h"
#include "editor/framecolors.h"
#include "editor/iconview.h"
#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "editor/linedialog.h"
#include "editor/propdlg.h"
#include "editor/pslider.h"
#include "editor/ptabvg.h"
#include "editor/tests/frametesting.h"
#include "editor/titlebar.h"
#include "runtime/editmodel.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/rolodex.h"
#include "values/longint.h"
#include "values/real.h"
#include "kinds/slider.h"

namespace qel {
namespace {

// The dialog runs modally: each step acts on the dialog that is up.
class PropertiesTest : public FrameTest {
protected:
    // With a detail view that has colours and a font of its own, else one without.
    DevCarrier* openFrame(const char* name, bool ownLooks = false) {
        // The title bar and the icon take their text from the object's name, so the object is
        // named before the frame is built.
        NPortDevice* m = object(1, 1);
        m->name(name);
        DevCarrier* f = frame(m, {50, 50}, {100, 80});
        f->iconView(IconView::new_());
        // The kind of detail view decides which fields the dialog offers: PTabVG brings colours
        // and a font, PTabVGnf brings neither.
        f->openView(ownLooks ? PTabVG::new_() : PTabVGnf::new_());
        f->setClientView(clientOpen);
        f->clientViewExtent({80, 60});
        f->attachTo(driver);
        return f;
    }
    // m's frame at (40, 40) on a panel of 300 by 200 at (20, 20), its client 80 by 40.
    PanelCarrier* panelFrame(NPortDevice* m) {
        auto* panel = static_cast<PanelView*>(PanelView::new_());
        // Only the panel is recorded in made; the frame is handed to it through addDevice below.
        made.push_back(panel);
        panel->outsideOrigin({20, 20});
        panel->outsideExtent({300, 200});
        panel->attachTo(driver);
        PanelCarrier* f = PanelCarrier::new_();
        f->model(m);
        f->clientType(panelClientDetail);
        View* client = PTabVGnf::new_();
        // The client gets its size before the frame receives it; tests later compare against this
        // 80 by 40.
        client->outsideExtent({80, 40});
        f->clientView(client);
        f->outsideOrigin({40, 40});
        panel->addDevice(f);
        return f;
    }
    void whileUp(const std::function<void(PropDlg*)>& step) {
        // The step is copied into the queued closure because it runs later, from inside
        // setProperties, when whileUp has long returned. The cast assumes that the topmost modal
        // view is the properties dialog, so queue these steps only ahead of a call that opens one.
        pump.steps.push_back([step] { step(static_cast<PropDlg*>(DispDriver::topModalView())); });
    }
    void TearDown() override {
        // Focus is dropped and the frames leave their parent views first, while the driver and the
        // views are still there; the base class tears down only afterwards.
        driver->setFocus(nullptr);
        for (Object* o : made)
            if (o->isKindOf(DevCarrier::classRecord())) static_cast<View*>(o)->removeFromSuperView();
        FrameTest::TearDown();
    }
};

TEST_F(PropertiesTest, RenamingTheObjectRetitlesItsFrameAndIcon) {
    DevCarrier* f = openFrame("Counter");
    ASSERT_NE(f->titleBarIfExists(), nullptr);
    EXPECT_STREQ(f->titleBarIfExists()->str(), "Counter");
    whileUp([](PropDlg* dialog) {
        ASSERT_NE(dialog->titleField(), nullptr);
        EXPECT_STREQ(dialog->titleField()->editModel()->strAt(0), "Counter");
        dialog->titleField()->editModel()->readFromStr("Tally");
    });
    // Steps run in the order they were queued, so Enter has to come after the edit, or the dialog
    // would close before the new name is entered.
    pump.steps.push_back([this] { type("\r"); });
    EXPECT_TRUE(f->setProperties());
    EXPECT_STREQ(f->device()->name(), "Tally");
    EXPECT_STREQ(f->titleBarIfExists()->str(), "Tally");
    EXPECT_STREQ(static_cast<IconView*>(f->iconViewIfExists())->labelText(), "Tally");
}

// A page that refuses an entry raises its error once the dialog is down, and the frame,
// hidden while the pages apply, shows again.
TEST_F(PropertiesTest, AFrameShowsAgainWhenAPageRefusesAnEntry) {
    auto* m = static_cast<Slider*>(Slider::new_());
    made.push_back(m);
    m->addOutput()->name("Int32");
    m->dataContainer(static_cast<LongInt*>(LongInt::new_())->longValue(40));
    DevCarrier* f = frame(m, {50, 50}, {100, 260});
    f->iconView(IconView::new_());
    auto* view = static_cast<PSlider*>(PSlider::new_());
    f->openView(view);
    f->setClientView(clientOpen);
    f->clientViewExtent({80, 220});
    f->attachTo(driver);
    whileUp([view](PropDlg*) {
        ASSERT_NE(view->detentField(), nullptr);
        // The slider holds a LongInt, while 3e10 is far above 2,147,483,647, the largest signed
        // 32-bit integer. The value goes straight into the field's container, so it is first
        // judged when the page applies.
        static_cast<Real*>(view->detentField()->container())->realValue(3e10);
    });
    pump.steps.push_back([this] { type("\r"); });
    // The error comes out of setProperties itself, so the call is wrapped to catch it and compare
    // its code; the frame can then still be examined.
    EXPECT_EQ(raisedCode([&] { f->setProperties(); }), 401);
    EXPECT_FALSE(f->erased());
}

TEST_F(PropertiesTest, CancellingChangesNothing) {
    DevCarrier* f = openFrame("Counter");
    whileUp([](PropDlg* dialog) { dialog->titleField()->editModel()->readFromStr("Tally"); });
    // Escape closes the dialog instead of Enter, and setProperties reports false. The edit made in
    // the step before must not reach the object.
    pump.steps.push_back([this] { type("\x1b"); });
    EXPECT_FALSE(f->setProperties());
    EXPECT_STREQ(f->device()->name(), "Counter");
}

TEST_F(PropertiesTest, TheBoxesSwitchTitleBarStripsAndBreakpoint) {
    DevCarrier* f = openFrame("Counter");
    whileUp([](PropDlg* dialog) {
        for (CheckBox* box : {dialog->showTitleBarBox(), dialog->showTerminalsBox(), dialog->breakpointBox()}) {
            ASSERT_NE(box, nullptr);
            // Each box is flipped from whatever it shows, so the expectations below also tell the
            // starting state: title bar on, terminals hidden, no breakpoint.
            box->setState(!box->isActive());
        }
    });
    pump.steps.push_back([this] { type("\r"); });
    EXPECT_TRUE(f->setProperties());
    EXPECT_FALSE(f->hasTitleBar());
    EXPECT_TRUE(f->terminalsDisplayed());
    EXPECT_TRUE(f->isBreakpointSet());
}

// An object's frame on a panel: its dialog renames the object, which retitles the frame,
// and its box takes the title bar off with the client staying where it was.
TEST_F(PropertiesTest, APanelFrameRenamesItsObjectAndDropsItsTitleBar) {
    NPortDevice* m = object(1, 1);
    m->name("Counter");
    PanelCarrier* f = panelFrame(m);
    View* client = f->clientView();
    ASSERT_TRUE(f->hasTitleBar());
    // Taken before the dialog opens, because removing the title bar changes the frame around the
    // client and the client must not move with it.
    const PackedPoint clientAt = client->outsideOrigin();
    whileUp([](PropDlg* dialog) {
        ASSERT_NE(dialog->titleField(), nullptr);
        EXPECT_STREQ(dialog->titleField()->editModel()->strAt(0), "Counter");
        dialog->titleField()->editModel()->readFromStr("Tally");
        ASSERT_NE(dialog->showTitleBarBox(), nullptr);
        EXPECT_TRUE(dialog->showTitleBarBox()->isActive());
        dialog->showTitleBarBox()->setState(false);
        // A panel frame's dialog has no box for terminals, so code shared with work-area frames
        // must allow for a null pointer here.
        EXPECT_EQ(dialog->showTerminalsBox(), nullptr);
    });
    pump.steps.push_back([this] { type("\r"); });
    EXPECT_TRUE(f->setProperties());
    EXPECT_STREQ(m->name(), "Tally");
    EXPECT_FALSE(f->hasTitleBar());
    EXPECT_EQ(client->outsideOrigin(), clientAt);
    EXPECT_EQ(client->outsideExtent(), PackedPoint(80, 40));
}

// The Colors and Fonts tabs show the frame's own colours and fonts, and OK applies each
// one changed, to the title bar and icon as well as to the detail view.
TEST_F(PropertiesTest, TheColorsAndFontsTabsSetTheFramesLooks) {
    DevCarrier* f = openFrame("Counter", true);
    const FrameColors& fc = frameColors();
    const ColorIndex red = driver->allocColorByName("Red");
    const ColorIndex blue = driver->allocColorByName("Blue");
    // The new font has to differ from the text font, or the change could not be seen; when the
    // title font is the same as the text font, the description font is used instead.
    const FontIndex bigger = fc.titleFont == fc.textFont ? fc.descriptionFont : fc.titleFont;
    // Capturing by reference works because the step runs within setProperties below, while these
    // locals are still alive.
    whileUp([&](PropDlg* dialog) {
        ASSERT_NE(dialog->titleBgColorField(), nullptr);
        ASSERT_NE(dialog->objectTextColorField(), nullptr);
        EXPECT_EQ(dialog->titleBgColorField()->enumValue(), f->titleBarBackgroundColorIndex());
        EXPECT_EQ(dialog->titleTextColorField()->enumValue(), f->titleBarForegroundColorIndex());
        EXPECT_EQ(dialog->objectBgColorField()->enumValue(), f->backgroundColorIndex());
        EXPECT_EQ(dialog->objectTextColorField()->enumValue(), f->foregroundColorIndex());
        EXPECT_EQ(dialog->objectFontField()->fontValue(), f->font());
        EXPECT_EQ(dialog->titleFontField()->fontValue(), f->titleBarFont());
        // Three of the six fields are changed and the rest left alone, so the checks after the
        // dialog can tell applied values from untouched ones.
        dialog->titleBgColorField()->enumValue(red);
        dialog->objectTextColorField()->enumValue(blue);
        dialog->objectFontField()->fontValue(bigger);
    });
    pump.steps.push_back([this] { type("\r"); });
    ASSERT_TRUE(f->setProperties());
    EXPECT_EQ(f->titleBarBackgroundColorIndex(), red);
    // The icon has no colour field of its own in this test; it follows the title bar's background.
    EXPECT_EQ(f->iconViewIfExists()->backgroundColorIndex(), red);
    EXPECT_EQ(f->foregroundColorIndex(), blue);
    EXPECT_EQ(static_cast<PTabVG*>(f->openViewIfExists())->foregroundColorIndex(), blue);
    EXPECT_EQ(f->font(), bigger);
    // These two were not edited, so they must still be the shared defaults from frameColors.
    EXPECT_EQ(f->titleBarForegroundColorIndex(), fc.titleText);
    EXPECT_EQ(f->backgroundColorIndex(), fc.object);
}

// A font change keeps the frame's size unless the resize box is ticked.
TEST_F(PropertiesTest, AFontChangeResizesOnlyWithTheBoxTicked) {
    // Each round opens a new frame, so the font and size set in the first cannot affect the
    // second.
    for (bool resize : {false, true}) {
        SCOPED_TRACE(resize);
        DevCarrier* f = openFrame("Counter", true);
        const PackedPoint before = f->outsideExtent();
        const FontIndex other = frameColors().descriptionFont;
        whileUp([resize, other](PropDlg* dialog) {
            ASSERT_NE(dialog->autoResizeBox(), nullptr);
            dialog->autoResizeBox()->setState(resize);
            dialog->objectFontField()->fontValue(other);
        });
        pump.steps.push_back([this] { type("\r"); });
        ASSERT_TRUE(f->setProperties());
        EXPECT_EQ(f->autoResizeOnFontChange(), resize);
        const PackedPoint after = f->outsideExtent();
        // With the box clear the size must equal the earlier one, and with it ticked it must
        // differ.
        EXPECT_EQ(after == before, !resize);
        // Shows which size the ticked box led to. If the frame was resized it already has its
        // default extent and this call changes nothing; if it was not, the call must change the
        // size, which proves that the new font really needed another one.
        f->setDefaultExtent();
        EXPECT_EQ(f->outsideExtent() == after, resize);
    }
}

// A panel frame without a title bar and a client without colours or fonts: no groups
// for them, and OK leaves the frame as it was.
TEST_F(PropertiesTest, NoFieldsForLooksTheFrameDoesNotHave) {
    NPortDevice* m = object(1, 1);
    PanelCarrier* f = panelFrame(m);
    f->disableTitleBar();
    // Measured after the title bar is gone, so that a later difference could only come from the
    // dialog.
    const PackedPoint before = f->outsideExtent();
    whileUp([](PropDlg* dialog) {
        EXPECT_EQ(dialog->titleFontField(), nullptr);
        EXPECT_EQ(dialog->titleBgColorField(), nullptr);
        EXPECT_EQ(dialog->titleTextColorField(), nullptr);
        EXPECT_EQ(dialog->objectFontField(), nullptr);
        EXPECT_EQ(dialog->objectTextColorField(), nullptr);
        EXPECT_EQ(dialog->autoResizeBox(), nullptr);
        // The object's background is the exception: its field is offered even though the client
        // has no colours of its own.
        EXPECT_NE(dialog->objectBgColorField(), nullptr);
    });
    pump.steps.push_back([this] { type("\r"); });
    EXPECT_TRUE(f->setProperties());
    EXPECT_EQ(f->outsideExtent(), before);
}

// The Appearance card of a panel frame moves, sizes and re-borders the frame, and the
// panel's block keeps the border.
TEST_F(PropertiesTest, ThePanelFramesAppearanceCardPlacesAndBordersIt) {
    NPortDevice* m = object(1, 1);
    PanelCarrier* f = panelFrame(m);
    // The card's positions count from the panel's inner origin, not from the window, so this
    // offset is needed to work out where the frame should land.
    const PackedPoint inside = f->panel()->origin();
    whileUp([](PropDlg* dialog) {
        auto* page = static_cast<AppearanceVG*>(dialog->roloDex()->vgAtLabel("Appearance"));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->border(), 1);
        // The values are put straight into the fields' models, without typing: 70 across from the
        // panel's inner origin and a total width of 120.
        static_cast<LongInt*>(page->xField()->model())->longValue(70);
        static_cast<LongInt*>(page->widthField()->model())->longValue(120);
        // The card opens with border 1 chosen; choosing box 2 is what gives the concave style
        // checked below.
        page->borderBox(2)->selectEdit();
    });
    pump.steps.push_back([this] { type("\r"); });
    EXPECT_TRUE(f->setProperties());
    EXPECT_EQ(f->outsideOrigin().x(), inside.x() + 70);
    EXPECT_EQ(f->outsideExtent().x(), 120);
    EXPECT_EQ(f->borderStyle(), BorderStyle::concave);
    Owned<MemStream> out(MemStream::new_());
    f->saveToLevel(out.get(), 1);
    // Building a std::string from a null pointer is undefined, so an empty result stands in for it
    // and the search below fails cleanly.
    const std::string saved = out->readBuffer() ? out->readBuffer() : "";
    EXPECT_NE(saved.find("(borderStyle concave)"), std::string::npos) << saved;
}

}  // namespace
}  // namespace qel
