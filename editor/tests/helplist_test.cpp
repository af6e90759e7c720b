/*
 * Checks the help windows as a cascade: a list of topics opens either a viewer with the topic's
 * text or, for an index entry with several topics, a sub-list that opens viewers in turn. Some
 * tests build a root list with showList and open topics by line; others go through Help and look
 * at the window it made. Windows are closed by taking them off the screen, not by freeing them, so
 * the tests keep their pointers and ask shown about them. The fixture frees both kinds of window
 * at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/helplist.h"
#include "editor/helpndvw.h"
#include "editor/helpwindows.h"
#include "editor/listview.h"
#include "runtime/errors.h"
#include "runtime/helpfile.h"
#include "runtime/helpindex.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/help.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

std::string helpData(const char* name) { return std::string(testDataDir()) + "/help/" + name; }

class HelpListTest : public WidgetTest {
protected:
    // A screen wide enough for a list and a viewer of 48 columns side by side.
    void SetUp() override {
        // The base fixture has to run first, because it makes the owner and the driver that is
        // replaced here. The wider driver is given the same owner before its screen is
        // initialised.
        WidgetTest::SetUp();
        driver->free();
        driver = static_cast<LoopDriver*>(WidgetDriver::new_()->install({1600, 1000}));
        driver->owner(owner);
        driver->initializeScreenDriver();
    }
    void TearDown() override {
        // The focus is let go before any window is freed, and the base fixture is torn down last,
        // so the windows go while the driver they are attached to is still there. The list is null
        // in tests that use only the Help functions.
        driver->setFocus(nullptr);
        if (list) list->free();
        freeHelpWindows();
        WidgetTest::TearDown();
    }
    // A root list of the file (or index) at origin, shown on the driver.
    HelpList* showList(const char* name, PackedPoint origin, bool index = false) {
        // The fixture holds the list so that TearDown frees it even when an ASSERT leaves the test
        // early. A second call in one test would overwrite the pointer and lose the first list.
        list = HelpList::new_();
        if (index)
            list->model(HelpIndex::new_()->open(helpData(name).c_str()));
        else
            list->helpFile(helpData(name).c_str());
        list->setDefaultExtent();
        list->outsideOrigin(origin);
        list->attachTo(driver);
        list->show();
        return list;
    }
    // openTopic takes no line number and opens what is highlighted, so the highlight has to be set
    // first.
    static HelpList* open(HelpList* l, int topic) {
        l->topicList()->highlightAndShow(topic);
        return l->openTopic();
    }
    // A closed window may still exist as an object, so a pointer that isn't null proves nothing;
    // the view must also have a superview and not be erased.
    static bool shown(View* v) { return v && v->superView() && !v->isErased(); }
    static bool enabled(HelpNdVw* v, const char* label) { return v->buttonNamed(label)->editEnabled(); }
    static std::vector<std::string> textOf(HelpNdVw* v) {
        std::vector<std::string> lines;
        EditView* t = v->textView();
        for (int i = 0; i < t->modelSize(); ++i) lines.emplace_back(t->formattedStrAt(i));
        return lines;
    }
    HelpList* list = nullptr;
};

TEST_F(HelpListTest, OpeningATopicShowsItsTextBesideTheListCentredOnIt) {
    showList("guide.hlp", {20, 300});
    EXPECT_EQ(list->topicList()->modelSize(), 3);
    open(list, 1);
    HelpNdVw* viewer = list->topicViewer();
    ASSERT_TRUE(shown(viewer));
    EXPECT_STREQ(viewer->titleBar() ? viewer->titleBar()->str() : nullptr, "Wiring");
    EXPECT_EQ(textOf(viewer).size(), 1u);
    EXPECT_EQ(textOf(viewer)[0].rfind("A data line", 0), 0u);
    const PackedPoint o = list->visualOrigin(), e = list->visualExtent(), w = viewer->visualExtent();
    // The viewer starts at the list's right edge, with the two middles level. With a list 200 high
    // and a viewer 300 high, say, its top would be 300 + 100 - 150 = 250.
    EXPECT_EQ(viewer->outsideOrigin(), PackedPoint(o.x() + e.x(), o.y() + e.y() / 2 - w.y() / 2));
    EXPECT_EQ(list->visualOrigin(), PackedPoint(20, 300)) << "room enough: the list stays";
}

TEST_F(HelpListTest, AViewerIsAtLeast48ColumnsWideAndAlways18LinesHigh) {
    // A bare viewer set to 48 by 18 supplies the expected size, so the test needs no pixel counts
    // of its own.
    Owned<HelpNdVw> least(HelpNdVw::new_());
    least->textSize(48, 18);
    showList("guide.hlp", {0, 0});
    open(list, 0);
    HelpNdVw* viewer = list->topicViewer();
    EXPECT_EQ(viewer->outsideExtent(), least->outsideExtent()) << "a short topic";
    // The same viewer takes the second topic and is resized for it, so the pointer fetched above
    // still serves.
    open(list, 1);
    EXPECT_GT(viewer->outsideExtent().x(), least->outsideExtent().x()) << "the long line of Wiring";
    EXPECT_EQ(viewer->outsideExtent().y(), least->outsideExtent().y());
}

// Shown, the box hands its own font to its contents; the text keeps the help font its
// width was counted in, or it is drawn narrower than its box.
TEST_F(HelpListTest, AShownViewerDrawsItsTextInTheHelpFont) {
    showList("guide.hlp", {0, 0});
    open(list, 1);
    HelpNdVw* viewer = list->topicViewer();
    ASSERT_TRUE(shown(viewer));
    const FontIndex help = driver->allocFontByPropertyName("Instrument Driver Help Text");
    // If both fonts were the same, the next check would pass even for text that had taken the
    // box's font.
    ASSERT_NE(viewer->font(), help);
    EXPECT_EQ(viewer->textView()->font(), help);
}

TEST_F(HelpListTest, NextAndPrevPageThroughTheTopicsAndStopAtTheEnds) {
    showList("guide.hlp", {0, 0});
    open(list, 0);
    HelpNdVw* viewer = list->topicViewer();
    EXPECT_FALSE(enabled(viewer, "Prev"));
    EXPECT_TRUE(enabled(viewer, "Next"));
    // Two pages from topic 0 reach topic 2, the last of three, and the list's highlight follows.
    viewer->nextPage();
    viewer->nextPage();
    EXPECT_EQ(list->topicList()->highlightedLine(), 2);
    EXPECT_STREQ(viewer->titleBar()->str(), "Printing");
    EXPECT_FALSE(enabled(viewer, "Next"));
    EXPECT_TRUE(enabled(viewer, "Prev"));
    // Called directly, past the disabled button, so the method itself has to stop at the end.
    viewer->nextPage();
    EXPECT_EQ(list->topicList()->highlightedLine(), 2) << "Next on the last topic does nothing";
    viewer->prevPage();
    EXPECT_STREQ(viewer->titleBar()->str(), "Wiring");
    EXPECT_TRUE(enabled(viewer, "Next"));
}

// An index entry whose file holds several topics opens a sub-list; near the right edge
// the cascade moves left so the new window fits.
TEST_F(HelpListTest, ASubListOpensBesideAndTheCascadeMovesLeftToFitIt) {
    showList("drivers.idx", {0, 40}, true);
    // Only 10 pixels remain to the right of the list, so nothing can open beside it until the root
    // moves.
    list->outsideOrigin({1600 - list->outsideExtent().x() - 10, 40});
    const int rootLeft = list->outsideOrigin().x();
    open(list, 0);
    HelpList* sub = list->subList();
    ASSERT_TRUE(shown(sub));
    EXPECT_EQ(sub->parent(), list);
    EXPECT_STREQ(sub->titleBar()->str(), "Meter driver");
    EXPECT_EQ(sub->topicList()->modelSize(), 3);
    EXPECT_LE(sub->outsideRight(), driver->outsideRight());
    EXPECT_EQ(sub->outsideOrigin().x(), list->visualOrigin().x() + list->visualExtent().x());
    const int moved = rootLeft - list->outsideOrigin().x();
    EXPECT_GT(moved, 0);
    // A viewer beside the sub-list moves the sub-list and the root together.
    const int subLeft = sub->outsideOrigin().x();
    open(sub, 1);
    ASSERT_TRUE(shown(sub->topicViewer()));
    EXPECT_LE(sub->topicViewer()->outsideRight(), driver->outsideRight());
    // rootLeft - moved is where the root stood after the first shift, so both sides measure the
    // second shift alone. If the root went from 1300 to 1000 and then to 800, the right side is
    // 1300 - 300 - 800 = 200, and the sub-list must have moved 200 too.
    EXPECT_EQ(subLeft - sub->outsideOrigin().x(), rootLeft - moved - list->outsideOrigin().x());
    // Without this, the equality above would also hold if neither window had moved.
    EXPECT_GT(subLeft - sub->outsideOrigin().x(), 0);
}

TEST_F(HelpListTest, DoneClosesASubListAndItsViewerEndHelpClosesTheCascade) {
    showList("drivers.idx", {0, 0}, true);
    open(list, 0);
    HelpList* sub = list->subList();
    open(sub, 0);
    HelpNdVw* viewer = sub->topicViewer();
    sub->done();
    EXPECT_FALSE(shown(sub));
    EXPECT_FALSE(shown(viewer));
    EXPECT_TRUE(shown(list));

    open(list, 0);
    open(list->subList(), 2);
    // The viewer belongs to the sub-list, two levels below the root, yet ending help there closes
    // every level.
    list->subList()->topicViewer()->endHelp();
    EXPECT_FALSE(shown(list->subList()));
    EXPECT_FALSE(shown(list));
    EXPECT_EQ(list->currentNode(), nullptr);
}

TEST_F(HelpListTest, AnIndexTopicOfOneNodeShowsItsViewerAndClosesTheSubList) {
    showList("drivers.idx", {0, 0}, true);
    // The sub-list is opened first so that the one-node topic has something to close.
    open(list, 0);
    open(list, 1);
    EXPECT_FALSE(shown(list->subList()));
    ASSERT_TRUE(shown(list->topicViewer()));
    EXPECT_STREQ(list->topicViewer()->titleBar()->str(), "Notes") << "an unnamed node takes the topic's name";
    EXPECT_EQ(textOf(list->topicViewer()).size(), 2u);
}

TEST_F(HelpListTest, AnUnreadableFileRaises703AndLeavesAnEmptyList) {
    list = HelpList::new_();
    // A good file is loaded first, so the empty list below shows that the failed load dropped the
    // old topics.
    list->helpFile(helpData("guide.hlp").c_str());
    EXPECT_EQ(raisedCode([&] { list->helpFile(helpData("missing.hlp").c_str()); }), 703);
    errClear();
    EXPECT_EQ(list->topicList()->modelSize(), 0);
    EXPECT_FALSE(list->hasNextNode());
    EXPECT_FALSE(list->hasPrevNode());
}

// The access path: one topic shows only its viewer, centred; several, the list alone.
TEST_F(HelpListTest, AnInstrumentFileOfOneTopicShowsOnlyTheViewerCentred) {
    Help::helpInstrFile("Notes", helpData("single.hlp").c_str());
    HelpList* w = instrumentHelpWindow();
    ASSERT_NE(w, nullptr);
    // The list window exists and owns the viewer, but stays off the screen.
    EXPECT_FALSE(shown(w));
    HelpNdVw* viewer = w->topicViewer();
    ASSERT_TRUE(shown(viewer));
    // Centred to the pixel an odd width allows.
    EXPECT_LE(std::abs(viewer->outsideCenter().x() - driver->outsideCenter().x()), 1);
    EXPECT_LE(std::abs(viewer->outsideCenter().y() - driver->outsideCenter().y()), 1);
    EXPECT_FALSE(enabled(viewer, "Next"));
    viewer->done();
    EXPECT_FALSE(shown(viewer));

    Help::helpInstrFile("Guide", helpData("guide.hlp").c_str());
    EXPECT_EQ(instrumentHelpWindow(), w) << "the one window is reused";
    EXPECT_TRUE(shown(w));
    EXPECT_STREQ(w->titleBar()->str(), "Guide");
    // The viewer closed above must not come back when its list is shown for another file.
    EXPECT_FALSE(shown(w->topicViewer()));
}

TEST_F(HelpListTest, AFailedLoadFreesANewWindowAndKeepsAReusedOne) {
    const std::string missing = helpData("missing.ih");
    // No window exists yet, so the one made for this load has to go when the load fails.
    EXPECT_EQ(raisedCode([&] { Help::helpInstrFile("Missing", missing.c_str()); }), 703);
    errClear();
    EXPECT_EQ(instrumentHelpWindow(), nullptr);
    Help::helpInstrFile("Guide", helpData("guide.hlp").c_str());
    HelpList* w = instrumentHelpWindow();
    // Now the window was there before the failure, so the same one must remain.
    EXPECT_EQ(raisedCode([&] { Help::helpInstrFile("Missing", missing.c_str()); }), 703);
    errClear();
    EXPECT_EQ(instrumentHelpWindow(), w);
}

// A dialog's key opens its topic beside the list; an unknown key leaves the list; quit
// closes the help.
TEST_F(HelpListTest, AKeyOpensItsTopicOfTheHelpFileAndQuitClosesIt) {
    const std::string file = helpData("guide.hlp");
    // The topic's key comes before the @ and the file's path after it.
    Help::help(("Printing@" + file).c_str());
    HelpList* w = programHelpWindow();
    ASSERT_TRUE(shown(w));
    EXPECT_EQ(w->topicList()->highlightedLine(), 2);
    ASSERT_TRUE(shown(w->topicViewer()));
    EXPECT_STREQ(w->topicViewer()->titleBar()->str(), "Printing");

    Help::help(("Nowhere@" + file).c_str());
    EXPECT_TRUE(shown(w));
    EXPECT_FALSE(shown(w->topicViewer()));

    Help::help("quit");
    EXPECT_FALSE(shown(w));
}

// The platform's help on help is the environment's own file in the install folder: its
// list of topics; an install folder without it raises 703 and shows nothing.
TEST_F(HelpListTest, HelpOnHelpShowsTheEnvironmentsOwnFileInTheInstallFolder) {
    const std::string shipped = std::string(testDataDir()) + "/../../help";
    // The file is also opened directly, so the expected count and first name follow its contents.
    Owned<HelpFile> own(HelpFile::new_()->open((shipped + "/helponhelp.hlp").c_str()));
    ASSERT_GT(own->numberOfNodes(), 1);
    {
        // The first folder is the install folder. The braces end this setting before the empty
        // folder takes its place.
        ScopedDirs dirs{shipped.c_str(), "/home/u", "/work"};
        EXPECT_EQ(raisedCode([] { Help::help("qel-helponhelp"); }), 0);
        HelpList* w = programHelpWindow();
        ASSERT_TRUE(shown(w));
        EXPECT_FALSE(shown(w->topicViewer()));
        ASSERT_EQ(w->topicList()->modelSize(), own->numberOfNodes());
        EXPECT_STREQ(w->topicList()->formattedStrAt(0), own->helpNameAt(0));
        // Freed here so that the null window expected at the end can't be confused with one left
        // over from this half.
        freeHelpWindows();
    }
    TempFolder empty;
    ScopedDirs dirs{empty.path().c_str(), "/home/u", "/work"};
    EXPECT_EQ(raisedCode([] { Help::help("qel-helponhelp"); }), 703);
    errClear();
    EXPECT_EQ(programHelpWindow(), nullptr);
}

}  // namespace
}  // namespace qel
