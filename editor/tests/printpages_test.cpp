/*
 * Prints object frames through a PrintLayout onto a recording paper driver and compares the texts
 * and pictures that land on each page. The fixture swaps the usual test driver for a printing one
 * and starts with object views on and nested user objects off. Tests build a frame with shown(),
 * print it with printObjectPageUsingDriver(), free the layout, then read Paper::pages through
 * texts(). Paper::pages is static and outlives a layout, so loops that print several times clear
 * it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/ppconfig.h"
#include "editor/prefdlg.h"
#include "editor/ptabvg.h"
#include "editor/tests/frametesting.h"
#include "kinds/note.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/printlayout.h"
#include "toolkit/tests/paperdriver.h"

namespace qel {

// An open view whose kind prints its own lines after the object's page, as objects with
// transactions do.
class ListingView : public PTabVG {
    QEL_CLASS(ListingView, PTabVG)
public:
    PTabVG* printObjSpecificStuffUsing(PrintLayout* layout) override {
        layout->addTextToBottom("WRITE TEXT a EOL");
        return this;
    }
};

QEL_DEFINE_CLASS(ListingView, nullptr);

// An open view with a default size of its own, shown at another.
class NotepadSizedView : public View {
    QEL_CLASS(NotepadSizedView, View)
public:
    PackedPoint defaultExtent() override { return {50, 20}; }
};

QEL_DEFINE_CLASS(NotepadSizedView, nullptr);

namespace {

// Frames printed onto the paper of a printing screen.
class ObjectPage : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The base fixture's driver is released before the printing screen takes its place in the
        // same member, so the inherited helpers go on using driver unchanged. The new one gets its
        // owner before it is initialized.
        driver->free();
        driver = static_cast<LoopDriver*>(PrintingScreen::new_()->install({640, 480}));
        driver->owner(owner);
        driver->initializeScreenDriver();
        Paper::pages.clear();
        options = PPConfig::new_();
        options->shouldPrintObjects(true);
        options->shouldPrintSubs(false);
    }
    // The options are this fixture's own and are freed before the base takes down the driver
    // installed above.
    void TearDown() override {
        options->free();
        FrameTest::TearDown();
    }
    // An object with an open view of 80 by 40, the frame showing it.
    DevCarrier* shown(std::int32_t number, std::vector<const char*> description) {
        NPortDevice* m = object(1, 1);
        m->IDNumber(number);
        // With an empty list no description is set at all, so tests can tell a page without a
        // description from one with lines.
        if (!description.empty()) {
            StrArray* lines = StrArray::new_();
            for (const char* line : description) lines->addStr(line);
            m->description(lines);
        }
        DevCarrier* f = frame(m, {10, 10}, {100, 80});
        View* open = View::new_();
        // 80 by 40 differs from the 100 by 80 frame and from the 50 by 20 default of
        // NotepadSizedView, so a size check cannot pass by coincidence.
        open->outsideExtent({80, 40});
        f->openView(open);
        return f;
    }
    // The page's texts below the header, and "box" for each picture.
    static std::vector<std::string> texts(const Page& page) {
        std::vector<std::string> out;
        for (const std::string& item : page) {
            // Items end in their position, and those at height 0 are the header. An item ending in
            // "4,10" stays, since its last two characters are "10" and not ",0". The size test
            // keeps size() - 2 from wrapping on very short items.
            if (item.size() > 2 && item.compare(item.size() - 2, 2, ",0") == 0) continue;
            // Cutting at the last space drops just the position: "'     first' 4,30" gives "'
            // first'", with the indent intact. Texts start with a quote, so a text that says box
            // is not taken for a picture.
            out.push_back(item.rfind("box", 0) == 0 ? "box" : item.substr(0, item.rfind(' ')));
        }
        return out;
    }
    PPConfig* options = nullptr;
};

TEST_F(ObjectPage, APictureIsLabelledWithTheObjectsNumberOrElseThePageTitle) {
    struct Case {
        std::int32_t number;
        std::string label;
    };
    // An object numbered 12 is labelled "(12)"; with -1, which stands for no number, the page
    // title "Main: Sum" is used.
    for (const Case& c : {Case{12, "'(12)'"}, Case{-1, "'Main: Sum'"}}) {
        Paper::pages.clear();
        PrintLayout* l = PrintLayout::new_();
        shown(c.number, {})->printObjectPageUsingDriver("Main: Sum", options, l);
        l->free();
        ASSERT_EQ(Paper::pages.size(), 1u);
        EXPECT_EQ(texts(Paper::pages[0]), (std::vector<std::string>{c.label, "box"})) << c.number;
    }
}

TEST_F(ObjectPage, ADescriptionFollowsThePictureIndentedByFiveSpaces) {
    PrintLayout* l = PrintLayout::new_();
    shown(12, {"first", "second", "third"})->printObjectPageUsingDriver("Main: Sum", options, l);
    l->free();
    ASSERT_EQ(Paper::pages.size(), 1u);
    EXPECT_EQ(texts(Paper::pages[0]), (std::vector<std::string>{"'(12)'", "box", "'Description:'",
                                                                "'     first'", "'     second'", "'     third'"}));
}

TEST_F(ObjectPage, WithoutObjectViewsOrAnyPictureOnlyTheDescriptionIsLeft) {
    PrintLayout* l = PrintLayout::new_();
    NPortDevice* m = object(1, 1);
    StrArray* lines = StrArray::new_();
    lines->addStr("alone");
    m->description(lines);
    // This frame has no open view, so there is no picture and no label either, just the
    // description.
    frame(m, {10, 10}, {100, 80})->printObjectPageUsingDriver("Main: Sum", options, l);
    // Both frames share one layout and the option changes between them. With object views off the
    // second adds nothing, not even its description, so the single page holds "alone" and nothing
    // else.
    options->shouldPrintObjects(false);
    shown(12, {"not printed"})->printObjectPageUsingDriver("Main: Sum", options, l);
    l->free();
    ASSERT_EQ(Paper::pages.size(), 1u);
    EXPECT_EQ(texts(Paper::pages[0]), (std::vector<std::string>{"'Description:'", "'     alone'"}));
}

// A note's picture is at its default size whatever size the work area shows it at; any
// other object's is at the size shown.
TEST_F(ObjectPage, ANotePrintsAtItsDefaultSizeOtherObjectsAsShown) {
    for (bool note : {false, true}) {
        NPortDevice* m = note ? static_cast<NPortDevice*>(Note::new_()) : object(1, 1);
        // The note does not come from object(), so it has to be entered in the fixture's list by
        // hand.
        if (note) made.push_back(m);
        DevCarrier* f = frame(m, {10, 10}, {100, 80});
        NotepadSizedView* open = NotepadSizedView::new_();
        open->outsideExtent({80, 40});
        f->openView(open);
        // printPicture() hands back a carrier of its own, apart from the frame f, and the test
        // must free it; Owned does so even when an assertion returns early.
        Owned<DevCarrier> picture(f->printPicture());
        ASSERT_TRUE(picture) << note;
        if (note) {
            EXPECT_EQ(picture->outsideExtent(), picture->defaultExtent());
            EXPECT_NE(picture->clientView()->outsideExtent(), PackedPoint(80, 40));
        } else {
            EXPECT_EQ(picture->clientView()->outsideExtent(), PackedPoint(80, 40));
        }
    }
}

// The kind's own lines follow the page when object views are printed, and only then.
TEST_F(ObjectPage, AnOpenViewAddsItsKindsOwnLinesAfterThePage) {
    for (bool objects : {true, false}) {
        Paper::pages.clear();
        options->shouldPrintObjects(objects);
        DevCarrier* f = shown(12, {});
        ListingView* listing = ListingView::new_();
        listing->outsideExtent({80, 40});
        // shown() has already opened a plain view; the listing takes over from it, which is why
        // one box is expected and not two.
        f->openView(listing);
        PrintLayout* l = PrintLayout::new_();
        l->startGroup();
        // This line comes before the object's page to show the order, and it also gives the paper
        // something to hold when object views are off, so one page is expected in both cases.
        l->addTextToBottom("first");
        f->printObjectPageUsingDriver("Main: Sum", options, l);
        l->endGroup();
        l->free();
        ASSERT_EQ(Paper::pages.size(), 1u);
        const std::vector<std::string> expected =
            objects ? std::vector<std::string>{"'first'", "'(12)'", "box", "'WRITE TEXT a EOL'"}
                    : std::vector<std::string>{"'first'"};
        EXPECT_EQ(texts(Paper::pages[0]), expected) << objects;
    }
}

TEST_F(ObjectPage, PrintingLeavesSnappingToTheGridOn) {
    PrintLayout* l = PrintLayout::new_();
    shown(3, {})->printObjectPageUsingDriver("Main", options, l);
    // Checked while the layout still exists: snapping must be back on as soon as the page is
    // printed, not when the layout is freed.
    EXPECT_TRUE(DevCarrier::snapToGridEnabled());
    l->free();
}

// The dialog opens with nested user objects on and object views off; the other four show
// the preferences' print settings each time.
TEST_F(ObjectPage, PrintOptionsShowThePreferencesPrintSettings) {
    // A new dialog is needed here, because SetUp has already changed both of these settings on
    // options.
    PPConfig* dialog = PPConfig::new_();
    EXPECT_TRUE(dialog->shouldPrintSubs());
    EXPECT_FALSE(dialog->shouldPrintObjects());
    dialog->showSettings(PrintPreferences{});
    EXPECT_TRUE(dialog->shouldPrintIndexPage() && dialog->shouldPrintProgramOverView() &&
                dialog->shouldPrintSummaryPage() && dialog->shouldPrintIoConfig());
    // The four flags alternate after the leading 100, so a mix-up between neighbouring boxes would
    // fail, and two of them must go off again after the defaults turned them on.
    dialog->showSettings({100, false, true, false, true});
    EXPECT_FALSE(dialog->shouldPrintIndexPage());
    EXPECT_TRUE(dialog->shouldPrintProgramOverView());
    EXPECT_FALSE(dialog->shouldPrintSummaryPage());
    EXPECT_TRUE(dialog->shouldPrintIoConfig());
    dialog->free();
}

}  // namespace
}  // namespace qel
