#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/explorer.h"
#include "editor/objecttree.h"
#include "editor/panelview.h"
#include "editor/ppconfig.h"
#include "editor/prefdlg.h"
#include "editor/tests/workspacetesting.h"
#include "instio/iodevcreat.h"
#include "instio/sysconfig.h"
#include "model/context.h"
#include "model/locuflib.h"
#include "model/nportdev.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/printlayout.h"
#include "toolkit/treeview.h"

namespace qel {
namespace {

// A program with a user object "Controls" (a toggle placed twice on its panel and a
// display) and a user function "Dial" with a panel, printed onto paper.
class PrintTreeTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        SysConfig::configFilePath(folder.file("qel.io"));
        frame->getProgramFrom(program("printtree.qel").c_str());
        controls = ContextCarrier::forContext(static_cast<Context*>(frame->rootContext()->deviceAt(0)));
        Paper::pages.clear();
    }
    void TearDown() override {
        IODevCreat::dropManager();
        SysConfig::configFilePath("");
        WorkspaceFixture::TearDown();
    }
    // Each item's text on a line, indented by its depth.
    static void outline(TreeNode* n, int depth, std::string& out) {
        for (; n; n = n->next) {
            out += std::string(std::size_t(depth * 2), ' ') + n->item->text + "\n";
            outline(n->firstChild, depth + 1, out);
        }
    }
    static std::string outline(TreeView* tree) {
        std::string out;
        outline(tree->getRootItem() ? tree->getRootItem()->firstChild : nullptr, 0, out);
        return out;
    }
    // The pages' titles and texts below the page header, and "box" for each picture; the
    // index page left out.
    static std::vector<std::string> printed() {
        std::vector<std::string> out;
        for (const Page& page : Paper::pages) {
            if (std::any_of(page.begin(), page.end(), [](const std::string& i) { return i.rfind("'Index Page'", 0) == 0; }))
                continue;
            for (const std::string& item : page) {
                if (item.size() > 2 && item.compare(item.size() - 2, 2, ",0") == 0) continue;
                if (item.rfind("box", 0) == 0) {
                    out.emplace_back("box");
                } else if (item.front() == '\'') {
                    const std::string text = item.substr(1, item.rfind('\'') - 1);
                    // The grid's letters and numbers are left out.
                    if (text.size() > 1 && text.find_first_not_of("0123456789") != std::string::npos)
                        out.push_back(text);
                }
            }
        }
        return out;
    }
    // The titles the front pages give, in order.
    static std::vector<std::string> titlesAmong(const std::vector<std::string>& texts) {
        std::vector<std::string> out;
        for (const std::string& t : texts)
            if (t == "Program Explorer Overview" || t == "I/O Configuration" || t == "No Save File Name." ||
                t.rfind("Save File Name: ", 0) == 0)
                out.push_back(t.rfind("Save File Name: ", 0) == 0 ? "Save File Name" : t);
        return out;
    }
    ContextCarrier* controls = nullptr;
};

TEST(ObjectTreeTest, ACellIsNamedByTheRowLetterAndColumnOfItsCentre) {
    struct Case {
        PackedPoint origin, size;
        const char* cell;
    };
    for (const Case& c : {Case{{200, 100}, {100, 40}, "B3"}, Case{{0, 0}, {100, 100}, "A1"},
                          Case{{0, 0}, {200, 200}, "B2"}, Case{{40, 250}, {20, 20}, "C1"}})
        EXPECT_EQ(ContextView::mapLocation(c.origin, c.size), c.cell) << c.cell;
}

TEST_F(PrintTreeTest, AWorkAreaListsItsObjectsWithTheirCellsAndPanelCounts) {
    ASSERT_NE(controls, nullptr);
    Owned<TreeView> tree(newObjectTree());
    controls->detailView()->showObjectHierarchyOnTreeView(tree.get(), nullptr, false, false, controls->panelView());
    EXPECT_EQ(outline(tree.get()), "UserObject  \"Controls\"\n"
                                   "  1 at: A1  Toggle Control \"Switch\" is added to panel 2 times\n"
                                   "  2 at: A3  AlphaNumeric \"Reading\" \n");
}

// Folded, the main program lists the user object as one of its objects; expanded, the
// user object's own objects take its place.
TEST_F(PrintTreeTest, AnExpandedTreeListsAUserObjectsObjectsInItsPlace) {
    ContextView* main = frame->rootCarrier()->detailView();
    Owned<TreeView> folded(newObjectTree()), expanded(newObjectTree());
    main->showObjectHierarchyOnTreeView(folded.get(), nullptr, false, false, nullptr);
    main->showObjectHierarchyOnTreeView(expanded.get(), nullptr, true, false, nullptr);
    EXPECT_EQ(outline(folded.get()), "Main  \"Main\"\n  1 at: A1  UserObject \"Controls\" \n");
    EXPECT_EQ(outline(expanded.get()), "Main  \"Main\"\n"
                                       "  UserObject  \"Controls\"\n"
                                       "    1 at: A1  Toggle Control \"Switch\" \n"
                                       "    2 at: A3  AlphaNumeric \"Reading\" \n");
}

// With the objects expanded, each object's properties that differ from their defaults
// stand under its item, a description of several lines one line each; a user object's
// are not listed, nor an object's name.
TEST_F(PrintTreeTest, ExpandedObjectsListTheirPropertiesUnderTheirItems) {
    ASSERT_NE(controls, nullptr);
    const auto describe = [](NPortDevice* d, std::initializer_list<const char*> text) {
        StrArray* lines = StrArray::new_();
        for (const char* line : text) lines->addStr(line);
        d->description(lines);
    };
    Context* inner = controls->contextModel();
    describe(inner, {"the bench's controls"});
    describe(inner->deviceAt(0), {"first line", "second line"});
    describe(inner->deviceAt(1), {"volts"});
    Owned<TreeView> main(newObjectTree()), area(newObjectTree()), panel(newObjectTree());
    frame->rootCarrier()->detailView()->showObjectHierarchyOnTreeView(main.get(), nullptr, false, true, nullptr);
    controls->detailView()->showObjectHierarchyOnTreeView(area.get(), nullptr, false, true, controls->panelView());
    dynamic_cast<PanelView*>(controls->panelView())->showObjectHierarchyOnTreeView(panel.get(), nullptr, false, true);
    EXPECT_EQ(outline(main.get()), "Main  \"Main\"\n  1 at: A1  UserObject \"Controls\" \n");
    EXPECT_EQ(outline(area.get()), "UserObject  \"Controls\"\n"
                                   "  1 at: A1  Toggle Control \"Switch\" is added to panel 2 times\n"
                                   "    Description: 2 lines.\n"
                                   "      first line\n"
                                   "      second line\n"
                                   "  2 at: A3  AlphaNumeric \"Reading\" \n"
                                   "    Description: volts\n");
    EXPECT_EQ(outline(panel.get()), "PanelView \"Controls\"  (w=200, h=120)\n"
                                    "  1:  Toggle Control \"Switch\"  (x=20, y=10) (w=64, h=62)\n"
                                    "    Description: 2 lines.\n"
                                    "      first line\n"
                                    "      second line\n"
                                    "  1:  Toggle Control \"Switch\"  (x=100, y=60) (w=64, h=62)\n"
                                    "    Description: 2 lines.\n"
                                    "      first line\n"
                                    "      second line\n");
}

// A name past 20 characters keeps 17 of them.
TEST_F(PrintTreeTest, APanelListsItsSizeAndEachFrameWithItsPlace) {
    ASSERT_NE(controls, nullptr);
    controls->contextModel()->name("Controls of the bench");
    auto* panel = dynamic_cast<PanelView*>(controls->panelView());
    ASSERT_NE(panel, nullptr);
    Owned<TreeView> tree(newObjectTree());
    panel->showObjectHierarchyOnTreeView(tree.get(), nullptr, false, false);
    EXPECT_EQ(outline(tree.get()), "PanelView \"Controls of the b...\"  (w=200, h=120)\n"
                                   "  1:  Toggle Control \"Switch\"  (x=20, y=10) (w=64, h=62)\n"
                                   "  1:  Toggle Control \"Switch\"  (x=100, y=60) (w=64, h=62)\n");
}

TEST_F(PrintTreeTest, AContextWindowPrintsItsWorkAreaAndItsPanelEachBesideItsTree) {
    ASSERT_NE(controls, nullptr);
    Owned<PPConfig> options(PPConfig::new_());
    {
        Owned<PrintLayout> layout(PrintLayout::new_());
        controls->printObjectPageUsingDriver("Controls", options.get(), layout.get());
    }
    EXPECT_EQ(printed(), (std::vector<std::string>{"Controls (M.1): Detail View, Total Objects: 2", "box", "box",
                                                   "Controls: Panel View", "box", "box"}));
}

// Each front page has its option.
TEST_F(PrintTreeTest, ThePrintOptionsChooseTheFrontPages) {
    struct Case {
        PrintPreferences options;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {{100, true, true, true, true}, {"Save File Name", "Program Explorer Overview", "I/O Configuration"}},
        {{100, true, false, true, false}, {"Save File Name"}},
        {{100, true, true, false, false}, {"Program Explorer Overview"}},
        {{100, true, false, false, true}, {"I/O Configuration"}},
        {{100, true, false, false, false}, {}},
    };
    for (const Case& c : cases) {
        Paper::pages.clear();
        PPConfig* options = frame->printOptions();
        options->showSettings(c.options);
        {
            Owned<PrintLayout> layout(PrintLayout::new_());
            frame->printInitStuffUsingDriver(options, layout.get());
        }
        EXPECT_EQ(titlesAmong(printed()), c.titles) << c.options.programExplorer << c.options.overviewPage
                                                    << c.options.ioConfiguration;
    }
}

// The logo heads the cover page, above its lines, at its default extent (the 240 x 96
// drawing in its bevel); an install folder without it, or with it outside the bitmaps
// folder, gives none.
TEST_F(PrintTreeTest, TheCoverPageShowsTheInstalledLogoAboveItsLines) {
    const std::string drawn = std::string(testDataDir()) + "/../../bitmaps/ridavir3.iri";
    struct Case {
        const char* where;  // where the logo is put, nil for nowhere
        bool shown;
    } cases[] = {{"bitmaps/ridavir3.iri", true}, {nullptr, false}, {"ridavir3.iri", false}};
    for (const Case& c : cases) {
        TempFolder install;
        std::filesystem::create_directories(install.file("bitmaps"));
        if (c.where) std::filesystem::copy_file(drawn, install.file(c.where));
        ScopedDirs dirs{install.path().c_str(), install.path().c_str(), install.path().c_str()};
        Paper::pages.clear();
        {
            Owned<PrintLayout> layout(PrintLayout::new_());
            frame->printSummaryPageUsing(layout.get());
        }
        // Pictures by their size, and the first line of the cover, in order.
        std::vector<std::string> front;
        for (const std::string& item : Paper::pages.at(0)) {
            if (item.rfind("box", 0) == 0) front.push_back(item.substr(0, item.find(' ', 4)));
            if (item.rfind("'Save File Name: ", 0) == 0) front.emplace_back("Save File Name");
        }
        const std::vector<std::string> logo{"box 244x100", "Save File Name"}, none{"Save File Name"};
        EXPECT_EQ(front, c.shown ? logo : none) << (c.where ? c.where : "nowhere");
    }
}

// The explorer's Print Explorer and the Instrument Manager's Print: the tree alone, as
// wide as the page allows, after the printer dialog only.
TEST_F(PrintTreeTest, ATreePrintedAloneIsTheOnlyPageAndFillsItsWidth) {
    const auto explorerOnly = [](WorkspaceFrame* f) { f->printExplorerOnly(); };
    const auto managerOnly = [](WorkspaceFrame* f) { f->printInstrManagerOnly(); };
    for (auto [command, title] : {std::pair<void (*)(WorkspaceFrame*), const char*>{explorerOnly, "Program Explorer Overview"},
                                  {managerOnly, "I/O Configuration"}}) {
        Paper::pages.clear();
        pump.steps.push_back([this] { type("\r"); });
        command(frame);
        pump.steps.clear();
        ASSERT_EQ(Paper::pages.size(), 1u) << title;
        EXPECT_EQ(printed(), (std::vector<std::string>{title, "box"}));
        const std::string& tree = Paper::pages[0].back();
        EXPECT_EQ(tree.rfind("box 590x", 0), 0u) << tree;
    }
}

// The explorer's Print on the local user functions: the front pages the preferences ask
// for, then each function's window.
TEST_F(PrintTreeTest, PrintOnTheLocalFunctionsPrintsEachFunctionAfterTheFrontPages) {
    pump.steps.push_back([this] { type("\r"); });
    pump.steps.push_back([this] { type("\r"); });
    frame->printFromContext(ExplorerNode::localFunctions, nullptr);
    pump.steps.clear();
    const std::vector<std::string> texts = printed();
    std::vector<std::string> titles;
    for (const std::string& t : texts)
        if (t == "Program Explorer Overview" || t == "I/O Configuration" || t.rfind("Dial", 0) == 0)
            titles.push_back(t);
    EXPECT_EQ(titles, (std::vector<std::string>{"Program Explorer Overview", "I/O Configuration",
                                                "Dial (F1): Detail View, Total Objects: 1", "Dial: Panel View"}));
}

// printtree.qel with two imported libraries: "Calls" (callstack.qel's Half) and "Refs".
class PrintImportedTest : public PrintTreeTest {
protected:
    void SetUp() override {
        PrintTreeTest::SetUp();
        importLibrary("Calls", "callstack.qel");
        refs = importRefsLibrary();
    }
    // The title each work-area page was printed under, its object number left out, in order.
    static std::vector<std::string> printedWorkAreas() {
        std::vector<std::string> names;
        for (const std::string& t : printed()) {
            const std::size_t end = t.find(": Detail View");
            if (end == std::string::npos) continue;
            std::string name = t.substr(0, end);
            if (!name.empty() && name.back() == ')') name.erase(name.rfind(" ("));
            names.push_back(name);
        }
        return names;
    }
    // Runs the command with its print options and printer dialogs accepted.
    std::vector<std::string> printing(const std::function<void()>& command) {
        Paper::pages.clear();
        pump.steps.push_back([this] { type("\r"); });
        pump.steps.push_back([this] { type("\r"); });
        command();
        pump.steps.clear();
        return printedWorkAreas();
    }
    ExtUFLib* refs = nullptr;
};

// Print Program prints the imported functions after the local ones, library by library in
// import order, each library's sorted by name; the explorer's imported functions' node
// prints them all, a library's node that library's alone.
TEST_F(PrintImportedTest, ImportedFunctionsPrintAfterTheLocalOnesSortedWithinTheirLibrary) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(printing([&] { frame->printProgram(); }),
              (Names{"Main", "Main: Controls", "Dial", "Half", "Averaged", "Scaled"}));
    EXPECT_EQ(printing([&] { frame->printFromContext(ExplorerNode::importedFunctions, nullptr); }),
              (Names{"Half", "Averaged", "Scaled"}));
    EXPECT_EQ(printing([&] { frame->printFromContext(ExplorerNode::importedLibrary, refs); }),
              (Names{"Averaged", "Scaled"}));
}

}  // namespace
}  // namespace qel
