#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/conviewutils.h"
#include "editor/panelcarrier.h"
#include "editor/panelpicture.h"
#include "editor/panelview.h"
#include "editor/popuppanel.h"
#include "editor/genfield.h"
#include "editor/listview.h"
#include "editor/propdlg.h"
#include "editor/ptoggle.h"
#include "editor/selectpixmapvg.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/workareatesting.h"
#include "editor/titlebar.h"
#include "editor/viewclasses.h"
#include "model/contextpanels.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/menuview.h"
#include "runtime/scinstall.h"
#include "runtime/scpath.h"
#include "runtime/strarray.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/inputevent.h"
#include "toolkit/pixmapview.h"
#include "toolkit/rolodex.h"
#include "toolkit/sensor.h"
#include "values/longint.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/tests/loopfixture.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/panelhost.h"
#include "values/runsession.h"

namespace qel {
namespace {

using P = PackedPoint;

TEST(PanelGrid, SnapsToTheNearestMultipleHalvesAwayFromZero) {
    struct Case {
        int d, grid, snapped;
    };
    for (const Case& c : std::vector<Case>{{5, 10, 10},
                                           {-5, 10, -10},
                                           {4, 10, 0},
                                           {-4, 10, 0},
                                           {0, 10, 0},
                                           {14, 10, 10},
                                           {15, 10, 20},
                                           {7, 4, 8},
                                           {6, 4, 8},
                                           {5, 4, 4},
                                           {33, 1, 33}})
        EXPECT_EQ(PanelView::snap(c.d, c.grid), c.snapped) << c.d << " on " << c.grid;
}

// Views standing at given places; the Tab order only reads their places.
class TabOrder : public ::testing::Test {
protected:
    void TearDown() override {
        for (View* v : views) v->free();
    }
    std::vector<View*> at(const std::vector<P>& places) {
        std::vector<View*> list;
        for (P p : places) {
            View* v = View::new_();
            v->outsideOrigin(p);
            v->outsideExtent({20, 20});
            views.push_back(v);
            list.push_back(v);
        }
        return list;
    }
    std::vector<int> order(const std::vector<P>& places) {
        const std::vector<View*> list = at(places);
        std::vector<int> positions;
        for (View* v : PanelView::tabOrderOf(list))
            positions.push_back(static_cast<int>(std::find(list.begin(), list.end(), v) - list.begin()));
        return positions;
    }
    std::vector<View*> views;
};

TEST_F(TabOrder, GoesRowByRowFromTheTopEachRowFromTheLeft) {
    struct Case {
        const char* what;
        std::vector<P> places;
        std::vector<int> order;
    };
    for (const Case& c : std::vector<Case>{
             {"a row is what starts within 30 pixels of the top", {{100, 0}, {10, 25}, {50, 40}}, {1, 0, 2}},
             {"29 pixels apart: one row", {{100, 0}, {10, 29}}, {1, 0}},
             {"30 pixels apart: two rows", {{100, 0}, {10, 30}}, {0, 1}},
             {"equal x keeps the list order", {{10, 0}, {10, 5}, {0, 10}}, {2, 0, 1}},
             {"rows below rows", {{0, 100}, {0, 50}, {0, 0}}, {2, 1, 0}},
             {"none", {}, {}},
         })
        EXPECT_EQ(order(c.places), c.order) << c.what;
}

// The user object "Controls" holds a Toggle and an AlphaNumeric that shows it; its window
// places both on its work area, open.
class Panels : public WorkAreaTest {
protected:
    void SetUp() override {
        WorkAreaTest::SetUp();
        IPFiler::unbindClasses();
        IPFiler::bindClasses(viewClassNamed);
        ContextView::frameMaker = makerBefore;
        ContextView::frameSaver = saverBefore;
    }
    void TearDown() override {
        for (RootContext* p : programs) p->free();
        WorkAreaTest::TearDown();
    }
    ContextCarrier* open(const std::string& text) {
        RootContext* program = readProgram(text);
        if (!program) return nullptr;
        programs.push_back(program);
        controls = static_cast<Context*>(program->deviceAt(0));
        return ContextCarrier::forContext(controls);
    }
    std::string saved() {
        Owned<MemStream> out(MemStream::new_());
        ProgramFile::saveContext(programs.back(), out.get(), "14-Dec-2026 09:00:00");
        return out->readBuffer();
    }
    // Both objects' open frames selected, then Add To Panel.
    PanelView* addBoth(ContextCarrier* w) {
        ContextView* work = w->detailView();
        if (!work) return nullptr;
        for (int i = 0; i < 2; ++i) {
            DevCarrier* f = work->presentationViewFor(controls->deviceAt(i));
            if (!f) return nullptr;
            i == 0 ? work->selectDevice(f) : work->addSelection(f);
        }
        w->addToUserPanel();
        return dynamic_cast<PanelView*>(w->panelView());
    }
    static std::vector<P> places(PanelView* panel) {
        std::vector<P> list;
        for (PanelCarrier* f : panel->frames()) list.push_back(f->outsideOrigin() - panel->origin());
        return list;
    }

    Context* controls = nullptr;
    std::vector<RootContext*> programs;
};

TEST_F(Panels, AddToPanelPlacesCopiesOfTheOpenViewsOnTheGridAndShowsThePanel) {
    ContextCarrier* w = open(testFileText("panel.qel"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->hasPanelView());
    EXPECT_TRUE(w->createPanelAllowed());
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(w->clientType(), clientTypePanel);
    EXPECT_EQ(panel->superView(), w);
    EXPECT_TRUE(controls->isModified());
    EXPECT_TRUE(w->deletePanelAllowed());

    // The switch stands alone on the panel, its name beside it; the display keeps the
    // title bar it has on the work area.
    const std::vector<PanelCarrier*> frames = panel->frames();
    ASSERT_EQ(frames.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(controls->deviceAt(i)->name());
        const bool titled = i == 1;
        PanelCarrier* f = frames[static_cast<std::size_t>(i)];
        EXPECT_EQ(f->model(), controls->deviceAt(i));
        EXPECT_EQ(f->clientType(), panelClientOpen);
        ASSERT_NE(f->clientView(), nullptr);
        // A copy of the work area's view, not the view itself.
        EXPECT_NE(f->clientView(), w->detailView()->presentationViewFor(controls->deviceAt(i))->clientView());
        EXPECT_EQ(f->clientView()->model(), controls->deviceAt(i));
        // At the size it has on the work area (widened to hold a title), below a title.
        const View* original = w->detailView()->presentationViewFor(controls->deviceAt(i))->clientView();
        EXPECT_EQ(f->clientView()->outsideHeight(), original->outsideHeight());
        EXPECT_EQ(f->clientView()->outsideWidth(), std::max<int>(original->outsideWidth(), f->minimumClientWidth()));
        ASSERT_EQ(f->hasTitleBar(), titled);
        if (titled) {
            EXPECT_GT(f->clientView()->outsideTop(), f->outsideTop() + 10);
            EXPECT_STREQ(static_cast<TitleBar*>(f->titleBar())->str(), controls->deviceAt(i)->name());
        } else {
            EXPECT_EQ(f->borderWidth(), 0);
            EXPECT_EQ(f->clientView()->outsideOrigin(), f->outsideOrigin());
            EXPECT_EQ(f->outsideExtent(), f->clientView()->outsideExtent());
            auto* box = dynamic_cast<CheckBox*>(static_cast<PToggle*>(f->clientView())->switchView());
            ASSERT_NE(box, nullptr);
            EXPECT_STREQ(box->label(), "Switch");
        }
        const P at = f->outsideOrigin() - panel->origin();
        EXPECT_EQ(at.x() % panel->gridSize(), 0) << at.x();
        EXPECT_EQ(at.y() % panel->gridSize(), 0) << at.y();
    }
    // Both view buttons are in the title bar; the panel's is down.
    ASSERT_NE(w->toPanelButton(), nullptr);
    ASSERT_NE(w->toDetailButton(), nullptr);
    w->toDetail();
    EXPECT_EQ(w->clientType(), clientTypeDetail);
    EXPECT_EQ(panel->superView(), nullptr);
    w->toPanel();
    EXPECT_EQ(panel->superView(), w);
}

// The view buttons switch between a context's work area and its panel, but a secured
// context's window has none, even with both views.
TEST_F(Panels, ASecuredContextsWindowHasNoViewButtons) {
    for (const bool secured : {false, true}) {
        RootContext* program = readProgram(testFileText("panelfunc.qel"));
        ASSERT_NE(program, nullptr);
        programs.push_back(program);
        auto* dial = dynamic_cast<Context*>(program->localFunctionNamed("Dial"));
        ASSERT_NE(dial, nullptr);
        dial->isSecured(secured);
        ContextCarrier* w = ContextCarrier::forContext(dial);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->detailView(), nullptr);
        w->toDetail();
        w->toPanel();
        EXPECT_EQ(w->clientType(), clientTypePanel) << secured;
        EXPECT_EQ(w->toPanelButton() != nullptr, !secured) << secured;
        EXPECT_EQ(w->toDetailButton() != nullptr, !secured) << secured;
    }
}

// Clear empties the context: the window shows its empty work area, with no panel and no
// view buttons left; a window whose work area was never built gets an empty one at its
// own size. A context's pins stay, and the program saves.
TEST_F(Panels, ClearLeavesTheWindowOnItsEmptyWorkArea) {
    const struct Case {
        const char* what;
        const char* file;
        bool built;
    } cases[] = {{"a panel added", "panel.qel", true}, {"its work area never built", "panelfunc.qel", false}};
    for (const Case& c : cases) {
        ContextCarrier* w = nullptr;
        if (c.built) {
            w = open(testFileText(c.file));
            ASSERT_NE(w, nullptr) << c.what;
            ASSERT_NE(addBoth(w), nullptr) << c.what;
        } else {
            RootContext* program = readProgram(testFileText(c.file));
            ASSERT_NE(program, nullptr) << c.what;
            programs.push_back(program);
            controls = dynamic_cast<Context*>(program->localFunctionNamed("Dial"));
            w = ContextCarrier::forContext(controls);
            ASSERT_NE(w, nullptr) << c.what;
        }
        ASSERT_EQ(w->clientType(), clientTypePanel) << c.what;
        ASSERT_EQ(w->detailViewIfExists() != nullptr, c.built) << c.what;
        // Sized as an open window would be.
        w->outsideExtent(P(320, 240));
        const P size = w->outsideExtent();
        w->clear();
        EXPECT_EQ(controls->numDevices(), 0) << c.what;
        EXPECT_FALSE(w->hasPanelView()) << c.what;
        EXPECT_EQ(w->toPanelButton(), nullptr) << c.what;
        EXPECT_EQ(w->toDetailButton(), nullptr) << c.what;
        EXPECT_EQ(w->clientType(), clientTypeDetail) << c.what;
        auto* shown = dynamic_cast<ContextView*>(w->detailViewIfExists());
        ASSERT_NE(shown, nullptr) << c.what;
        EXPECT_EQ(shown->superView(), w) << c.what;
        EXPECT_EQ(shown->numDevices(), 0) << c.what;
        EXPECT_TRUE(!shown->lineList() || shown->lineList()->isEmpty()) << c.what;
        if (!c.built) {
            EXPECT_EQ(w->outsideExtent(), size) << c.what;
        }
        // What is saved now holds no panel; the function keeps its output pin, unwired.
        const std::string text = saved();
        EXPECT_EQ(text.find("(panel"), std::string::npos) << c.what;
        EXPECT_EQ(text.find("(connect"), std::string::npos) << c.what;
        if (!c.built) {
            EXPECT_NE(text.find("(name \"X\")"), std::string::npos) << c.what;
        }
    }
}

TEST_F(Panels, APanelSavedReadsBackWithItsFramesInPlace) {
    ContextCarrier* w = open(testFileText("panel.qel"));
    ASSERT_NE(w, nullptr);
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    // The switch has no title bar on a panel; the display keeps its own.
    PanelCarrier* display = panel->frames()[1];
    display->outsideOrigin(panel->origin() + P(200, 30));
    PanelCarrier* toggle = panel->frames()[0];
    ASSERT_FALSE(toggle->hasTitleBar());
    toggle->borderStyle(BorderStyle::concave);
    // Colours and a font of the frame and its title bar, each a block of its own.
    const ColorIndex yellow = driver->allocColorByName("Yellow");
    const ColorIndex red = driver->allocColorByName("Red");
    const FontIndex bold = driver->allocFontByNamePointSizeBoldItalic("Sans", 14, true, false);
    display->backgroundColorIndex(red);
    static_cast<TitleBar*>(display->titleBar())->backgroundColorIndex(yellow);
    static_cast<TitleBar*>(display->titleBar())->font(bold);
    panel->gridSize(5);
    const std::vector<P> before = places(panel);
    const std::string text = saved();
    EXPECT_NE(text.find("(widget 0 detail"), std::string::npos) << text;
    EXPECT_NE(text.find("(widget 1 detail"), std::string::npos) << text;
    EXPECT_NE(text.find("(gridSize 5)"), std::string::npos) << text;
    EXPECT_NE(text.find("(title off)"), std::string::npos) << text;
    EXPECT_NE(text.find("(borderStyle concave)"), std::string::npos) << text;

    ContextCarrier* again = open(text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->clientType(), clientTypePanel);
    auto* reread = dynamic_cast<PanelView*>(again->panelView());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->gridSize(), 5);
    const std::vector<PanelCarrier*> frames = reread->frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(places(reread), before);
    ASSERT_TRUE(frames[1]->hasTitleBar());
    EXPECT_EQ(frames[1]->backgroundColorIndex(), red);
    EXPECT_EQ(static_cast<TitleBar*>(frames[1]->titleBar())->backgroundColorIndex(), yellow);
    EXPECT_EQ(static_cast<TitleBar*>(frames[1]->titleBar())->font(), bold);
    EXPECT_FALSE(frames[0]->hasTitleBar());
    EXPECT_EQ(frames[0]->borderStyle(), BorderStyle::concave);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(frames[static_cast<std::size_t>(i)]->model(), controls->deviceAt(i));
        EXPECT_EQ(frames[static_cast<std::size_t>(i)]->clientType(), panelClientDetail);
    }
    // Read and written again, the program text is the same.
    EXPECT_EQ(saved(), text);
}

// Each frame's view and the views inside it lie where they lay before the save.
TEST_F(Panels, AFrameAddedLaysOutItsViewAsTheFrameReadBack) {
    ContextCarrier* w = open(testFileText("panel.qel"));
    ASSERT_NE(w, nullptr);
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    auto layout = [](PanelView* p) {
        std::vector<std::string> out;
        for (PanelCarrier* f : p->frames()) {
            std::function<void(View*, int)> walk = [&](View* v, int depth) {
                const P at = v->outsideOrigin() - f->outsideOrigin();
                out.push_back(std::string(static_cast<std::size_t>(depth), ' ') + v->class_()->className() + " " + std::to_string(at.x()) + "," +
                              std::to_string(at.y()) + " " + std::to_string(v->outsideWidth()) + "x" +
                              std::to_string(v->outsideHeight()) + (dynamic_cast<View3d*>(v) ? " b" + std::to_string(static_cast<View3d*>(v)->borderWidth()) : ""));
                if (Collection* subs = v->subViews())
                    for (int i = 0; i < subs->size(); ++i) walk(static_cast<View*>(subs->at(i)), depth + 1);
            };
            walk(f, 0);
        }
        return out;
    };
    const std::vector<std::string> built = layout(panel);
    ContextCarrier* again = open(saved());
    ASSERT_NE(again, nullptr);
    auto* reread = dynamic_cast<PanelView*>(again->panelView());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(layout(reread), built);
}

// A work-area frame without its title bar gives a panel frame without one, no taller than
// its view and border, as built and as read back.
TEST_F(Panels, AFrameWithoutTitleIsOnlyItsViewAndBorder) {
    std::string text = testFileText("panel.qel");
    const std::string switchView = "(extent 60 40)\n\t   )\n";
    text.replace(text.find(switchView), switchView.size(), switchView + "\t   (title off)\n");
    ContextCarrier* w = open(text);
    ASSERT_NE(w, nullptr);
    const View* original = w->detailView()->presentationViewFor(controls->deviceAt(0))->clientView();
    const P size = original->outsideExtent();
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    ContextCarrier* again = open(saved());
    ASSERT_NE(again, nullptr);
    auto* reread = dynamic_cast<PanelView*>(again->panelView());
    ASSERT_NE(reread, nullptr);
    for (PanelView* p : {panel, reread}) {
        PanelCarrier* f = p->frames()[0];
        EXPECT_FALSE(f->hasTitleBar());
        EXPECT_EQ(f->clientView()->outsideExtent(), size);
        EXPECT_EQ(f->outsideExtent(), size + P(2 * f->borderWidth(), 2 * f->borderWidth()));
        EXPECT_EQ(f->clientView()->outsideOrigin(), f->outsideOrigin() + P(f->borderWidth(), f->borderWidth()));
    }
}

// The user object's window block with a panel holding the given blocks.
std::string withPanel(const std::string& blocks) {
    std::string text = testFileText("panel.qel");
    const std::string anchor = "\t(detail\n";
    text.replace(text.find("(active detail)"), 15, "(active panel)");
    text.insert(text.find(anchor), "\t(panel\n\t (extent 300 200)\n" + blocks + "\n\t)\n");
    return text;
}

TEST_F(Panels, ABadPanelBlockIsRefusedWithItsReason) {
    struct Case {
        const char* blocks;
        int code;
        const char* reason;
    };
    for (const Case& c : std::vector<Case>{
             {"(widget 0 sideways\n(relativeOrigin 0 0)\n)", 999, "Unknown widget type"},
             {"(widget 0 detail\n(borderStyle wavy)\n)", 999, "unknown borderStyle specification"},
             {"(pictureMode stretched)", 999, "unknown display mode specification"},
             {"(widget 9 detail\n)", 401, ""},
         }) {
        ContextCarrier* w = open(withPanel(c.blocks));
        ASSERT_NE(w, nullptr);
        const Raised r = raised([&] { w->panelView(); });
        EXPECT_EQ(r.code, c.code) << c.blocks;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.blocks << ": " << r.message;
    }
}

// The install folder's bitmaps hold a 10 x 2 picture and one of a format that cannot be
// read.
class PanelPictures : public Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        std::filesystem::create_directories(install.file("bitmaps/sub"));
        install.write("bitmaps/mark.xbm", "#define mark_width 10\n#define mark_height 2\n"
                                          "static unsigned char mark_bits[] = {\n 0x01, 0x02, 0xff, 0x03 };\n");
        install.write("bitmaps/new.gif", std::string("GIF89a\1\0\1\0\0\0\0", 13));
        savedInstall = installDir;
        installDir = sc_strdup(install.path().c_str());
    }
    void TearDown() override {
        sc_free(installDir);
        installDir = savedInstall;
        Panels::TearDown();
    }
    // The panel's page as the properties dialog holds it; set, then applied.
    void applyPage(PanelView* panel, const std::function<void()>& set) {
        Owned<PropDlg> d(PropDlg::new_());
        panel->addPropertiesTo(d.get());
        ASSERT_NE(d->roloDex()->vgAtLabel("Panel"), nullptr);
        set();
        panel->setPropertiesFrom(d.get());
    }
    std::string bitmap(const char* name) const { return install.file(std::string("bitmaps/") + name); }

    TempFolder install;
    char* savedInstall = nullptr;
};

TEST_F(PanelPictures, ThePanelPageKeepsTheGridAtLeastOne) {
    ContextCarrier* w = open(testFileText("panel.qel"));
    ASSERT_NE(w, nullptr);
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    for (auto [typed, kept] : std::vector<std::pair<int, int>>{{0, 1}, {-4, 1}, {1, 1}, {7, 7}, {25, 25}}) {
        const int grid = typed;
        applyPage(panel, [&] {
            auto* field = static_cast<LongInt*>(panel->gridField()->model());
            EXPECT_EQ(field->longValue(), panel->gridSize());
            field->longValue(grid);
        });
        EXPECT_EQ(panel->gridSize(), kept) << typed;
    }
}

TEST_F(PanelPictures, APictureChosenOnThePageLiesBehindTheFramesAndIsSavedAndReadBack) {
    ContextCarrier* w = open(testFileText("panel.qel"));
    ASSERT_NE(w, nullptr);
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    panel->extent({300, 200});
    controls->clearModified();
    applyPage(panel, [&] {
        EXPECT_EQ(panel->pictureSelector()->displayMode(), pictureCentered);
        EXPECT_STREQ(panel->pictureSelector()->nameField()->str(), SelectPixmapVG::noneLine);
        panel->pictureSelector()->fileSelectedFromBrowse(bitmap("mark.xbm").c_str());
    });
    PixmapView* picture = panel->pictureView();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->superView(), panel);
    EXPECT_EQ(panel->subViews()->at(0), static_cast<Object*>(picture));
    EXPECT_EQ(picture->outsideOrigin(), panel->origin());
    EXPECT_EQ(picture->outsideExtent(), P(300, 200));
    EXPECT_EQ(picture->width(), 10);
    EXPECT_EQ(panel->frames().size(), 2u);
    EXPECT_TRUE(controls->isModified());
    // The frames keep their Tab order: the picture is no field.
    EXPECT_EQ(panel->fields()->size(), 2);

    const std::string text = saved();
    EXPECT_NE(text.find("(pictureMode centered)"), std::string::npos) << text;
    EXPECT_NE(text.find("(pictureImage \"mark.xbm\")"), std::string::npos) << text;
    EXPECT_LT(text.find("(pictureImage"), text.find("(widget 0"));
    ContextCarrier* again = open(text);
    ASSERT_NE(again, nullptr);
    auto* reread = dynamic_cast<PanelView*>(again->panelView());
    ASSERT_NE(reread, nullptr);
    ASSERT_NE(reread->pictureView(), nullptr);
    EXPECT_EQ(reread->pictureView()->fileName(), bitmap("mark.xbm"));
    EXPECT_EQ(reread->pictureView()->outsideExtent(), reread->extent());
    EXPECT_EQ(reread->frames().size(), 2u);
    EXPECT_EQ(saved(), text);

    // Actual size makes the panel the picture's size; no picture leaves the panel bare.
    applyPage(reread, [&] { reread->pictureSelector()->displayMode(pictureActual); });
    ASSERT_NE(reread->pictureView(), nullptr);
    EXPECT_EQ(reread->pictureView()->pictureMode(), pictureActual);
    EXPECT_EQ(reread->extent(), reread->pictureView()->defaultExtent());
    applyPage(reread, [&] {
        ListView* list = reread->pictureSelector()->fileList();
        EXPECT_STREQ(list->lines()->strAt(list->highlightedLine()), "mark.xbm");
        list->highlight(0);
        list->performChangeAction();
        EXPECT_EQ(reread->pictureSelector()->fileName(), "");
    });
    EXPECT_EQ(reread->pictureView(), nullptr);
    EXPECT_EQ(saved().find("picture"), std::string::npos);
}

// The window's own dialog carries the panel's page, and OK applies it with the rest.
TEST_F(PanelPictures, TheWindowsPropertiesDialogHasThePanelPage) {
    ContextCarrier* w = open(testFileText("panel.qel"));
    ASSERT_NE(w, nullptr);
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    ScriptedPump pump;
    EventPump* pumpBefore = DispDriver::eventPump();
    DispDriver::eventPump(&pump);
    bool shown = false;
    pump.steps.push_back([&] {
        auto* dialog = dynamic_cast<PropDlg*>(DispDriver::topModalView());
        ASSERT_NE(dialog, nullptr);
        RoloDex* tabs = dialog->roloDex();
        View* page = tabs->vgAtLabel("Panel");
        ASSERT_NE(page, nullptr);
        tabs->activeOffset(tabs->tabCount() - 1);
        // The Grid Size row keeps a margin from the page's edge, as the picture's group does.
        View* row = panel->gridField()->superView();
        EXPECT_GT(row->outsideOrigin().x(), page->origin().x());
        EXPECT_GT(row->outsideOrigin().y(), page->origin().y());
        EXPECT_EQ(row->outsideOrigin().x(), panel->pictureSelector()->outsideOrigin().x());
        shown = true;
        static_cast<LongInt*>(panel->gridField()->model())->longValue(0);
        panel->pictureSelector()->fileSelectedFromBrowse(bitmap("mark.xbm").c_str());
    });
    pump.steps.push_back([&] { windowInputMessage(driver, InputMessage::character, {.text = "\r"}); });
    w->setProperties();
    DispDriver::eventPump(pumpBefore);
    EXPECT_TRUE(shown);
    EXPECT_EQ(panel->gridSize(), 1);
    ASSERT_NE(panel->pictureView(), nullptr);
    EXPECT_EQ(panel->pictureView()->fileName(), bitmap("mark.xbm"));
    // The page went with the dialog.
    EXPECT_EQ(panel->pictureSelector(), nullptr);
}

TEST_F(PanelPictures, APictureThatCannotBeReadLeavesThePanelWithoutOne) {
    ContextCarrier* w = open(testFileText("panel.qel"));
    ASSERT_NE(w, nullptr);
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    const Raised r = raised([&] {
        applyPage(panel, [&] { panel->pictureSelector()->fileName(bitmap("new.gif").c_str()); });
    });
    EXPECT_EQ(r.code, 729);
    EXPECT_EQ(panel->pictureView(), nullptr);
    EXPECT_EQ(panel->subViews()->size(), 2);
}

TEST_F(PanelPictures, OlderPictureBlocksReadWithTheirModes) {
    struct Case {
        const char* format;
        const char* blocks;
        int code;
        int mode;  // -1: no picture
        const char* file;
    };
    for (const Case& c : std::vector<Case>{
             {"2.3", "(pictureMode tiled)\n(pictureImage \"mark.xbm\")", 0, pictureTiled, "mark.xbm"},
             {"2.3", "(pixmapImage \"mark.xbm\")", 0, pictureCentered, "mark.xbm"},
             {"2.3", "(newPixmapImage \"mark.xbm\" 30 40)", 0, pictureActual, "mark.xbm"},
             // A picture that is not there leaves a caution and keeps its name.
             {"2.3", "(newPixmapImage \"gone.gif\" 0 0)", 0, pictureActual, "gone.gif"},
             {"1.2", "(pixmapImage \"new.gif\")", 0, -1, ""},
             {"2.3", "(pixmapImage \"new.gif\")", 729, -1, ""},
             {"1.2", "(pictureImage \"new.gif\")", 729, -1, ""},
         }) {
        std::string text = withPanel(c.blocks);
        text.replace(text.find("\"2.3\""), 5, std::string("\"") + c.format + "\"");
        ContextCarrier* w = open(text);
        ASSERT_NE(w, nullptr) << c.blocks;
        PanelView* panel = nullptr;
        const Raised r = raised([&] { panel = dynamic_cast<PanelView*>(w->panelView()); });
        EXPECT_EQ(r.code, c.code) << c.format << " " << c.blocks;
        if (c.code) continue;
        ASSERT_NE(panel, nullptr) << c.blocks;
        if (c.mode < 0) {
            EXPECT_EQ(panel->pictureView(), nullptr) << c.blocks;
            continue;
        }
        ASSERT_NE(panel->pictureView(), nullptr) << c.blocks;
        EXPECT_EQ(panel->pictureMode(), c.mode) << c.blocks;
        EXPECT_EQ(panel->pictureView()->pictureMode(), c.mode) << c.blocks;
        EXPECT_EQ(sc_basename(panel->pictureView()->fileName()), std::string(c.file)) << c.blocks;
        const P e = c.mode == pictureActual ? panel->pictureView()->defaultExtent() : panel->extent();
        EXPECT_EQ(panel->pictureView()->outsideExtent(), e) << c.blocks;
    }
}

TEST_F(PanelPictures, ACarbonCopyHasNoPageAndKeepsItsColour) {
    ContextCarrier* w = open(testFileText("panel.qel"));
    ASSERT_NE(w, nullptr);
    PanelView* panel = addBoth(w);
    ASSERT_NE(panel, nullptr);
    panel->attachImage("mark.xbm");
    Owned<PanelView> twin(static_cast<PanelView*>(panel->copy()));
    ASSERT_TRUE(twin->carbonCopy());
    // The copy has a picture of its own.
    ASSERT_NE(twin->pictureView(), nullptr);
    EXPECT_NE(twin->pictureView(), panel->pictureView());
    EXPECT_EQ(twin->frames().size(), 2u);
    Owned<PropDlg> d(PropDlg::new_());
    twin->addPropertiesTo(d.get());
    EXPECT_EQ(d->roloDex()->vgAtLabel("Panel"), nullptr);
    const ColorIndex before = twin->backgroundColorIndex();
    twin->backgroundColorIndex(before + 1);
    EXPECT_EQ(twin->backgroundColorIndex(), before);
}

// The user function "Dial" has a panel with its Toggle; the panel functions reach its
// pop-up by the function's name while the program is the running one.
class PopUps : public Panels {
protected:
    void SetUp() override {
        Panels::SetUp();
        installContextPanels();
        program = readProgram(testFileText("panelfunc.qel"));
        ASSERT_NE(program, nullptr);
        programs.push_back(program);
        dial = dynamic_cast<Context*>(program->localFunctionNamed("Dial"));
        ASSERT_NE(dial, nullptr);
        runSession().program = program;
    }
    void TearDown() override {
        runSession().program = nullptr;
        panelHost = nullptr;
        Panels::TearDown();
    }
    PopUpPanel* popUp() const { return dynamic_cast<PopUpPanel*>(dial->popupPanel()); }

    RootContext* program = nullptr;
    Context* dial = nullptr;
};

TEST_F(PopUps, ShowPanelPopsUpACopyOfTheFunctionsPanelAndHidePanelTakesItDown) {
    panelHost->showPanelNamed("Dial", nullptr);
    PopUpPanel* w = popUp();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isShowing());
    EXPECT_NE(w->superView(), nullptr);
    PanelView* shown = w->panelView();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->carbonCopy());
    EXPECT_EQ(shown->superView(), w);
    // The window fits the panel as its context's window has it.
    EXPECT_EQ(shown->outsideExtent(), P(200, 120));
    auto* source = dynamic_cast<PanelView*>(ContextCarrier::forContext(dial)->panelView());
    ASSERT_NE(source, nullptr);
    EXPECT_NE(shown, source);
    ASSERT_EQ(shown->frames().size(), 1u);
    // The operator's control on the pop-up is the function's own Toggle.
    EXPECT_EQ(shown->frames()[0]->model(), dial->deviceAt(0));
    EXPECT_EQ(shown->frames()[0]->outsideOrigin() - shown->origin(), P(20, 10));
    EXPECT_FALSE(shown->frames()[0]->moveAllowed());
    // Titled as the function asks, without the boxes of an edit window.
    ASSERT_NE(w->titleBar(), nullptr);
    EXPECT_STREQ(static_cast<TitleBar*>(w->titleBar())->str(), "Dial");
    EXPECT_FALSE(static_cast<TitleBar*>(w->titleBar())->hasSysMenu());
    EXPECT_FALSE(static_cast<TitleBar*>(w->titleBar())->hasMaximizeRestoreBox());

    // A second show puts up the same window with a fresh copy; a hide takes it down.
    panelHost->showPanelNamed("Dial", nullptr);
    EXPECT_EQ(popUp(), w);
    EXPECT_TRUE(w->isShowing());
    ASSERT_NE(w->panelView(), nullptr);
    EXPECT_EQ(w->panelView()->frames().size(), 1u);
    panelHost->hidePanelNamed("Dial");
    EXPECT_FALSE(w->isShowing());
    EXPECT_EQ(w->superView(), nullptr);
    EXPECT_EQ(w->panelView(), nullptr);
    panelHost->hidePanelNamed("Dial");

    // Shown at a place of the program's choosing, it stays there and says so.
    const std::int32_t at = 100 | (50 << 16);
    panelHost->showPanelNamedOriginExtent("Dial", at, 0, nullptr);
    EXPECT_EQ(w->outsideOrigin(), P(100, 50));
    EXPECT_EQ(panelHost->originOfPopupPanel("Dial"), at);
    // The end of the run takes every panel down.
    dial->postRun(false);
    EXPECT_FALSE(w->isShowing());
}

TEST_F(PopUps, AFunctionThatIsNotThereIsUnknown) {
    const Raised r = raised([&] { panelHost->showPanelNamed("Knob", nullptr); });
    EXPECT_EQ(r.code, 517);
    EXPECT_NE(r.message.find("'Knob'"), std::string::npos) << r.message;
    EXPECT_EQ(raisedCode([&] { panelHost->hidePanelNamed("Knob"); }), 517);
}

TEST_F(PopUps, AContextThatShowsItsPanelOnExecuteShowsItWhileItRuns) {
    dial->showOnExec(true);
    dial->activate();
    ASSERT_NE(popUp(), nullptr);
    EXPECT_TRUE(popUp()->isShowing());
    EXPECT_TRUE(popUp()->showOnExec());
    dial->terminate();
    EXPECT_FALSE(popUp()->isShowing());
    // The main program keeps its own up until the run ends.
    program->showOnExec(true);
    program->hideShowOnExecPanel();
    dial->showOnExec(false);
    dial->activate();
    EXPECT_FALSE(popUp()->isShowing());
}

// savePanelImage pictures a copy of the function's window showing its panel, or of the
// execution window, and writes it with the colours asked; the windows themselves stay as
// they are. A window without a panel and a file that cannot be written are refused.
TEST_F(PopUps, SavePanelImageWritesAPictureOfTheWindowsPanel) {
    TempFolder folder;
    RootContext* main = readProgram(testFileText("mainpanel.qel"));
    ASSERT_NE(main, nullptr);
    programs.push_back(main);
    ContextCarrier* noPanel = open(testFileText("panel.qel"));
    ASSERT_NE(noPanel, nullptr);
    ASSERT_FALSE(noPanel->hasPanelView());
    ContextCarrier* dialWindow = ContextCarrier::forContext(dial);
    // The picture's size as "WxH", and the colours, as the test driver writes them.
    auto written = [](const std::string& path) {
        std::ifstream in(path);
        std::string size;
        int colours = 0;
        in >> size >> colours;
        return size + " " + std::to_string(colours);
    };
    auto sizeOf = [](View* v) {
        return std::to_string(v->outsideExtent().x()) + "x" + std::to_string(v->outsideExtent().y());
    };
    const std::string there = folder.path() + "/dial.bmp", nowhere = folder.path() + "/none/dial.bmp";
    const std::int32_t clientBefore = dialWindow->clientType();
    // The first picture builds the window's panel and loads the title bars' bitmaps, which
    // stay.
    panelHost->savePanelImage(dialWindow, there.c_str(), 256);
    // Every picture made is freed, also when the file cannot be written.
    auto save = [&](Object* window, const std::string& path, int colours) {
        const int imagesBefore = driver->imagesAlive;
        const Raised r = raised([&] { panelHost->savePanelImage(window, path.c_str(), colours); });
        EXPECT_EQ(driver->imagesAlive, imagesBefore) << path;
        return r;
    };

    EXPECT_EQ(save(panelHost->windowOfUserFunction("Dial"), there, 16).code, 0);
    const std::string dial = written(there);
    EXPECT_EQ(dial.substr(dial.find(' ')), " 16");
    // The copy shows the 200 x 120 panel under its title bar.
    const int w = std::stoi(dial), h = std::stoi(dial.substr(dial.find('x') + 1));
    EXPECT_GE(w, 200) << dial;
    EXPECT_GT(h, 120) << dial;
    EXPECT_EQ(dialWindow->superView(), nullptr);
    EXPECT_EQ(dialWindow->clientType(), clientBefore);

    runSession().program = main;
    main->showPopupPanel();
    View* exec = dynamic_cast<View*>(panelHost->executionWindow());
    ASSERT_NE(exec, nullptr);
    const std::string execFile = folder.path() + "/exec.jpeg";
    EXPECT_EQ(save(exec, execFile, 256).code, 0);
    EXPECT_EQ(written(execFile), sizeOf(exec) + " 256");
    EXPECT_TRUE(main->popupPanelVisible());
    main->hidePopupPanel();

    const struct Case {
        const char* what;
        Object* window;
        std::string path;
        int code;
        std::string named;
    } refused[] = {
        {"no panel", noPanel, there, 318, controls->name()},
        {"no such folder", dialWindow, nowhere, 704, nowhere},
    };
    for (const Case& c : refused) {
        const Raised r = save(c.window, c.path, 256);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_NE(r.message.find(c.named), std::string::npos) << c.what << ": " << r.message;
    }
    // A picture that could not be made is a file not written, not a save passed over.
    const std::string none = there + ".none";
    EXPECT_EQ(raised([&] { savePictureTo(nullptr, none.c_str(), 16); }).code, 704);
    EXPECT_FALSE(std::filesystem::exists(none));
}

// The copy on a pop-up offers the way back: to the function's own panel, and to the
// object that showed the panel or called the function; its title says which context it
// is. The panel in the function's own window leaves a right click to its frames.
TEST_F(PopUps, ACopysMenuLeadsToTheFunctionsPanelAndToWhatShowedIt) {
    NPortDevice* shower = dial->deviceAt(0);
    panelHost->showPanelNamed("Dial", shower);
    ASSERT_NE(popUp(), nullptr);
    PanelView* shown = popUp()->panelView();
    ASSERT_NE(shown, nullptr);
    const struct Case {
        const char* what;
        const char* name;
        bool onExecute;
        const char* title;
        const char* items;
    } cases[] = {
        {"shown by ShowPanel", "Dial", false, "Dial (Shown UserFunction)", "Edit UserFunction|Go To ShowPanel Call"},
        {"shown on execute", "Dial", true, "Dial (UserFunction)", "Edit UserFunction|Go To Call"},
        {"its kind's name", "UserFunction", true, "UserFunction", "Edit UserFunction|Go To Call"},
        {"25 characters", "AnAlarmPanelWithALongName", true, "AnAlarmPanelWithALongName (UserFunction)",
         "Edit UserFunction|Go To Call"},
        {"26 or more cut", "AnAlarmPanelWithAVeryLongName", true, "AnAlarmPanelWithAVeryL... (UserFunction)",
         "Edit UserFunction|Go To Call"},
    };
    for (const Case& c : cases) {
        dial->name(c.name);
        dial->showOnExec(c.onExecute);
        Owned<MenuView> menu(shown->accessMenu());
        EXPECT_STREQ(menu->title(), c.title) << c.what;
        EXPECT_EQ(menutesting::labels(menu.get()), c.items) << c.what;
    }
    dial->name("Dial");
    dial->showOnExec(false);

    shown->openSource();
    EXPECT_EQ(ConViewUtils::lastFoundObject(), shower);
    ConViewUtils::unHighlightLastFoundObject();
    auto* caller = dynamic_cast<UserFunc*>(dial);
    ASSERT_NE(caller, nullptr);
    caller->callingDevice(shower);
    shown->openCallerSource();
    EXPECT_EQ(ConViewUtils::lastFoundObject(), shower);
    ConViewUtils::unHighlightLastFoundObject();
    caller->callingDevice(nullptr);

    ContextCarrier* window = ContextCarrier::forContext(dial);
    shown->openPanel();
    EXPECT_EQ(window->clientType(), clientTypePanel);
    auto* own = dynamic_cast<PanelView*>(window->panelViewIfExists());
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->rightButtonUp());
    panelHost->hidePanelNamed("Dial");
}

// A right press on a pop-up outlines what the menu of the release will be about: the
// function's whole pop-up, or on the main program's the frame pressed. The outline lasts
// until the next event, which stays for the handler of the release. A secured context's
// pop-up and the run-only edition draw none.
TEST_F(PopUps, ARightPressOutlinesThePopUpUntilTheRelease) {
    RootContext* main = readProgram(testFileText("mainpanel.qel"));
    ASSERT_NE(main, nullptr);
    programs.push_back(main);
    panelHost->showPanelNamed("Dial", nullptr);
    PopUpPanel* dialUp = popUp();
    ASSERT_NE(dialUp, nullptr);
    main->showPopupPanel();
    auto* mainUp = dynamic_cast<PopUpPanel*>(main->popupPanel());
    ASSERT_NE(mainUp, nullptr);
    ASSERT_NE(mainUp->panelView(), nullptr);
    ASSERT_EQ(mainUp->panelView()->frames().size(), 1u);
    View* frame = mainUp->panelView()->frames()[0];
    // The press and the release as the window system queues them.
    ScriptedPump pump;
    DispDriver::eventPump(&pump);
    clearPendingEvents();
    // The outline's edges drawn: each twice (shown, then erased), its first at its origin.
    auto pressAt = [&](View* w, P at, bool& handled) {
        windowInputMessage(driver, InputMessage::rightButtonDown, {.point = at});
        windowInputMessage(driver, InputMessage::rightButtonUp, {.point = at});
        Sensor::readEvent();
        driver->takeLog();
        handled = w->processEvent();
        std::vector<std::string> xored;
        for (const std::string& line : driver->takeLog())
            if (line.rfind("fill", 0) == 0 && line.find(" r" + std::to_string(ruleXor)) != std::string::npos)
                xored.push_back(line);
        const bool releaseLeft = Sensor::eventReady() && currentEvent.kind == EventKind::rightButtonUp;
        Sensor::flush();
        EXPECT_TRUE(releaseLeft);
        return xored;
    };
    const P offFrames = mainUp->panelView()->outsideCorner() - P(5, 5);
    // The function's own panel, in its window: the frame pressed.
    dialUp->panelView()->openPanel();
    auto* own = dynamic_cast<PanelView*>(ContextCarrier::forContext(dial)->panelViewIfExists());
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->frames().size(), 1u);
    View* ownFrame = own->frames()[0];
    const struct Case {
        const char* what;
        View* window;
        P at;
        bool secured;
        bool runOnly;
        bool securedSaving;
        View* outlined;
    } cases[] = {
        {"function's pop-up", dialUp, dialUp->panelView()->center(), false, false, false, dialUp},
        {"main's, on its frame", mainUp, frame->center(), false, false, false, frame},
        // The copy on it outlines itself.
        {"main's, off its frames", mainUp, offFrames, false, false, false, mainUp->panelView()},
        {"its own panel's frame", own, ownFrame->center(), false, false, false, ownFrame},
        {"secured", dialUp, dialUp->panelView()->center(), true, false, false, nullptr},
        {"run-only", dialUp, dialUp->panelView()->center(), false, true, false, nullptr},
        // Only the context's own lock counts, not the one every context shows while a
        // secured copy is written.
        {"while a secured copy is written", dialUp, dialUp->panelView()->center(), false, false, true, dialUp},
    };
    for (const Case& c : cases) {
        dial->isSecured(c.secured);
        main->isSecured(c.secured);
        runOnly = c.runOnly;
        modelSession().securedSaving = c.securedSaving;
        bool handled = false;
        const std::vector<std::string> xored = pressAt(c.window, c.at, handled);
        runOnly = false;
        modelSession().securedSaving = false;
        dial->isSecured(false);
        main->isSecured(false);
        if (!c.outlined) {
            EXPECT_TRUE(xored.empty()) << c.what;
            continue;
        }
        EXPECT_TRUE(handled) << c.what;
        ASSERT_FALSE(xored.empty()) << c.what;
        EXPECT_EQ(xored.size() % 2, 0u) << c.what;
        EXPECT_NE(xored.front().find(" " + RecordingDriver::text(c.outlined->outsideOrigin()) + "+"), std::string::npos)
            << c.what << ": " << xored.front();
    }
    DispDriver::eventPump(nullptr);
    main->hidePopupPanel();
    panelHost->hidePanelNamed("Dial");
}

// The main program's pop-up is a window of the main window with the system menu its
// title bar's menu icon opens. It keeps its panel's size and goes only when the program
// takes it down: Size and Close never show, and Close leaves it up. Restore, Minimize
// and Maximize follow the window's state, and do what they say.
TEST_F(PopUps, TheMainPopUpsSystemMenuFollowsTheWindowsState) {
    RootContext* main = readProgram(testFileText("mainpanel.qel"));
    ASSERT_NE(main, nullptr);
    programs.push_back(main);
    runSession().program = main;
    main->showPopupPanel();
    auto* w = dynamic_cast<PopUpPanel*>(main->popupPanel());
    ASSERT_NE(w, nullptr);
    auto* bar = dynamic_cast<TitleBar*>(w->titleBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->hasSysMenu());
    // The menu as the title bar asks its window for it.
    auto menu = [&] {
        MenuView* m = w->respondsTo("defaultMenu") ? reinterpret_cast<MenuView*>(msgSend(w, "defaultMenu")) : nullptr;
        return Owned<MenuView>(m);
    };
    auto shownItems = [](MenuView* m) {
        std::string out;
        for (int i = 0; i < m->size(); ++i)
            if (m->itemAt(i)->str() && m->itemAt(i)->isVisible()) out += std::string(out.empty() ? "" : "|") + m->itemAt(i)->str();
        return out;
    };
    {
        Owned<MenuView> m = menu();
        ASSERT_NE(m.get(), nullptr);
        EXPECT_EQ(menutesting::labels(m.get()), "&Restore|&Move|&Size|Mi&nimize|Ma&ximize|-|&Print...|Close");
        EXPECT_STREQ(m->title(), main->defaultName());
        EXPECT_EQ(shownItems(m.get()), "&Move|Mi&nimize|Ma&ximize|&Print...");
    }
    const struct Case {
        const char* chosen;
        std::int32_t state;
        const char* shown;
    } steps[] = {
        {"Mi&nimize", windowMinimized, "&Restore|&Move|Ma&ximize|&Print..."},
        {"&Restore", windowRestored, "&Move|Mi&nimize|Ma&ximize|&Print..."},
        {"Ma&ximize", windowMaximized, "&Restore|Mi&nimize|&Print..."},
        {"&Restore", windowRestored, "&Move|Mi&nimize|Ma&ximize|&Print..."},
        {"Close", windowRestored, "&Move|Mi&nimize|Ma&ximize|&Print..."},
    };
    for (const Case& c : steps) {
        {
            Owned<MenuView> m = menu();
            MenuItem* item = menutesting::itemLabelled(m.get(), c.chosen);
            ASSERT_NE(item, nullptr) << c.chosen;
            item->execute();
        }
        EXPECT_EQ(w->windowState(), c.state) << c.chosen;
        EXPECT_TRUE(w->isShowing()) << c.chosen;
        EXPECT_TRUE(main->popupPanelVisible()) << c.chosen;
        Owned<MenuView> m = menu();
        EXPECT_EQ(shownItems(m.get()), c.shown) << "after " << c.chosen;
    }
    main->hidePopupPanel();
}

// "Main", in any case, names the program's own pop-up panel, which shows only while it
// is up.
TEST_F(PopUps, MainNamesTheProgramsOwnPanel) {
    RootContext* main = readProgram(testFileText("mainpanel.qel"));
    ASSERT_NE(main, nullptr);
    programs.push_back(main);
    runSession().program = main;
    EXPECT_FALSE(main->popupPanelVisible());
    main->showPopupPanel();
    auto* w = dynamic_cast<PopUpPanel*>(main->popupPanel());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(main->popupPanelVisible());
    EXPECT_EQ(panelHost->extentOfPopupPanel("mAIN"), w->packedExtent());
    EXPECT_NE(w->packedExtent(), 0);
    main->hidePopupPanel();
    EXPECT_FALSE(main->popupPanelVisible());
}

}  // namespace
}  // namespace qel
