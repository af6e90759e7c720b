#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/mstitlebar.h"
#include "editor/popuppanel.h"
#include "editor/termattred.h"
#include "editor/tests/workspacetesting.h"
#include "editor/titlebar.h"
#include "editor/viewglobalsdlg.h"
#include "model/contextmessages.h"
#include "model/declglobs.h"
#include "model/locuflib.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/userfunc.h"
#include "runtime/owned.h"
#include "toolkit/errorview.h"
#include "toolkit/okbox.h"
#include "toolkit/treeview.h"
#include "values/hal.h"

namespace qel {
namespace {

class WorkspaceViewTest : public WorkspaceFixture {
protected:
    void TearDown() override {
        DeclGlobs::reset();
        Hal::resetGlobalSymbolTable();
        WorkspaceFixture::TearDown();
    }
    RootContext* root() const { return frame->rootContext(); }
    static void declareIn(Context* c, const char* name, double v) {
        c->declareVariableScope(namedReal(name, v), ContextMessages::contextScope);
    }
    UserFunc* localFunction(const char* name) {
        UserFunc* f = UserFunc::new_();
        f->name(name);
        root()->addLocalUF(f);
        return f;
    }
    // One line per item, indented by depth; "+" marks an open item.
    static void dump(TreeNode* n, int depth, std::string& out) {
        for (; n; n = n->next) {
            out += std::string(2 * depth, ' ') + n->item->text + (n->expanded() ? " +" : "") + "\n";
            dump(n->firstChild, depth + 1, out);
        }
    }
    static std::string dump(TreeView* tree) {
        std::string out;
        dump(tree->getChildItem(tree->getRootItem()), 0, out);
        return out;
    }
    static TreeNode* find(TreeNode* n, const std::string& text) {
        for (; n; n = n->next) {
            if (text == n->item->text) return n;
            if (TreeNode* inner = find(n->firstChild, text)) return inner;
        }
        return nullptr;
    }
    static std::string titleOf(DlgBox* box) {
        auto* bar = dynamic_cast<TitleBar*>(box->titleBar());
        return bar && bar->str() ? bar->str() : "";
    }
};

// The globals come first (declared, then undeclared, each by name), then the program and
// its user objects, then the local and the imported user functions.
TEST_F(WorkspaceViewTest, TheTreeHoldsEveryVariableOfTheProgramWhereItLives) {
    DeclGlobs::declareVariableScope(namedReal("zeta", 1), DeclGlobs::globalScope);
    DeclGlobs::declareVariableScope(namedReal("alpha", 2), DeclGlobs::globalScope);
    Owned<Container> three(realScalar(3));
    Hal::atGlobalSymbolPutValue("loose", three.get());
    declareIn(root(), "count", 0);
    Context* box = Context::new_();
    box->name("Box");
    root()->addDevice(box);
    declareIn(box, "inner", 0);
    Context* quiet = Context::new_();
    quiet->name("Quiet");
    root()->addDevice(quiet);
    declareIn(localFunction("Scale"), "gain", 0);
    localFunction("Plain");
    localFunction("apex");
    auto* library = ExtUFLib::new_();
    library->name("lib");
    UserFunc* twice = UserFunc::new_();
    twice->name("Twice");
    library->add(twice);
    root()->addLibrary(library, Library::importedUserFunctions);
    declareIn(twice, "k", 0);
    library->declareVariableScope(namedReal("shared", 0), LocUFLib::libraryScope);

    Owned<ViewGlobalsDlg> dialog(ViewGlobalsDlg::new_());
    dialog->fill(root());
    EXPECT_EQ(dump(dialog->tree()),
              "Globals +\n"
              "  alpha\n"
              "  zeta\n"
              "  loose (undeclared)\n"
              "Main +\n"
              "  count\n"
              "  Box +\n"
              "    inner\n"
              "Local UserFunctions +\n"
              "  Scale\n"
              "    gain\n"
              "Imported Libraries +\n"
              "  lib +\n"
              "    Library Globals +\n"
              "      shared\n"
              "    Twice\n"
              "      k\n");
    // The listing leaves a library's functions in its order: by name, case aside.
    std::string order;
    Library* local = root()->localFunctions();
    for (int i = 0; i < local->size(); ++i) order += std::string(local->at(i)->name()) + " ";
    EXPECT_EQ(order, "apex Plain Scale ");
}

// A double click on a variable shows its value, or that it has none yet, read-only and
// with OK alone; one on a folder or a context opens nothing.
TEST_F(WorkspaceViewTest, ADoubleClickOnAVariableShowsItsValue) {
    DeclGlobs::declareVariableScope(namedReal("unset", 0), DeclGlobs::globalScope);
    DeclGlobs::declareVariableScope(namedReal("set", 0), DeclGlobs::globalScope);
    DeclGlobs::setDeclaredVariableValue("set", realScalar(4));
    Owned<ViewGlobalsDlg> dialog(ViewGlobalsDlg::new_());
    dialog->fill(root());
    struct Case {
        const char* item;
        bool opens;
        bool hasValue;
    };
    for (const Case& c : {Case{"set", true, true}, Case{"unset", true, false}, Case{"Globals", false, false}}) {
        SCOPED_TRACE(c.item);
        TreeNode* node = find(dialog->tree()->getChildItem(dialog->tree()->getRootItem()), c.item);
        ASSERT_NE(node, nullptr);
        bool opened = false;
        pump.steps.push_back([&] {
            auto* shown = dynamic_cast<TermAttrEd*>(DispDriver::topModalView());
            if (!shown) return;
            opened = true;
            EXPECT_EQ(titleOf(shown), c.item);
            EXPECT_TRUE(shown->nameLocked() && shown->constraintsLocked());
            EXPECT_EQ(shown->dataView() != nullptr, c.hasValue);
            EXPECT_EQ(shown->note() == nullptr, c.hasValue);
            EXPECT_EQ(shown->buttonNamed("Cancel"), nullptr);
            type("\r");
        });
        pump.steps.push_back([this] { type("\x1b"); });
        dialog->viewGlobalsCallbackWithParam(TreeView::dblClick, node->item);
        pump.steps.clear();
        EXPECT_EQ(opened, c.opens);
    }
}

TEST_F(WorkspaceViewTest, TheCommandIsOfferedWhenTheProgramHasAVariable) {
    struct Case {
        const char* what;
        std::function<void()> make;
        bool offered;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"an undeclared global only",
         [] {
             Owned<Container> v(realScalar(1));
             Hal::atGlobalSymbolPutValue("g", v.get());
         },
         true},
        {"a declared global", [] { DeclGlobs::declareVariableScope(namedReal("g"), DeclGlobs::globalScope); }, true},
        {"a variable of a local function", [this] { declareIn(localFunction("F"), "v", 0); }, true},
        {"a secured program with a variable",
         [this] {
             declareIn(root(), "v", 0);
             root()->isSecured(true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->fileNew();
        c.make();
        EXPECT_EQ(frame->hasGlobalVars(), c.offered);
        DeclGlobs::reset();
        Hal::resetGlobalSymbolTable();
    }
}

TEST_F(WorkspaceViewTest, TheDialogFitsWithinTheMainWindow) {
    EXPECT_EQ(ViewGlobalsDlg::sizeWithin({1024, 768}), PackedPoint(400, 440));
    EXPECT_EQ(ViewGlobalsDlg::sizeWithin({480, 520}), PackedPoint(380, 420));
    declareIn(root(), "count", 0);
    std::string title;
    PackedPoint size;
    pump.steps.push_back([&] {
        auto* shown = dynamic_cast<ViewGlobalsDlg*>(DispDriver::topModalView());
        if (!shown) return;
        title = titleOf(shown);
        size = shown->outsideExtent();
        type("\x1b");
    });
    frame->viewGlobals();
    pump.steps.clear();
    EXPECT_EQ(title, "View Variables");
    EXPECT_EQ(size, ViewGlobalsDlg::sizeWithin(driver->extent()));
}

// A run's error dialog, once closed, is offered again under its own title.
TEST_F(WorkspaceViewTest, TheLastErrorIsShownAgain) {
    EXPECT_FALSE(frame->haveLastError());
    ErrorView::setLastErrorDlgBox(ErrorView::errorDialog(700, false));
    ASSERT_TRUE(frame->haveLastError());
    frame->showLastError();
    OKBox* box = ErrorView::getLastErrorDlgBox();
    EXPECT_EQ(box->superView(), driver);
    EXPECT_EQ(titleOf(box), "Last Run Time Error");
    EXPECT_FALSE(frame->haveLastError());
    ErrorView::clearLastError();
}

// The main program's pop-up panel, while it is up, is brought forward and restored.
TEST_F(WorkspaceViewTest, TheExecutionWindowIsBroughtForwardWhileItIsUp) {
    frame->getProgramFrom(program("mainpanel.qel").c_str());
    frame->openExecutionWindow();
    EXPECT_FALSE(frame->popupPanelVisible());
    root()->showPopupPanel();
    auto* panel = dynamic_cast<Window*>(root()->popupPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(frame->popupPanelVisible());
    panel->minimize();
    frame->openRootCarrier();
    frame->openExecutionWindow();
    EXPECT_EQ(frame->activeWindow(), panel);
    EXPECT_FALSE(panel->isMinimized());
    root()->hidePopupPanel();
    EXPECT_FALSE(frame->popupPanelVisible());
}

// Run after run the main program's pop-up comes back where it first came up, in front
// of the program's edit window, which a run started from it leaves in front.
TEST_F(WorkspaceViewTest, TheMainPopUpComesBackInItsPlaceInFrontOfTheEditWindow) {
    frame->getProgramFrom(program("mainpanel.qel").c_str());
    root()->showOnExec(true);
    PackedPoint first;
    for (int run = 1; run <= 3; ++run) {
        frame->openRootCarrier();
        Window* edit = frame->activeWindow();
        ASSERT_NE(edit, nullptr);
        root()->showShowOnExecPanel();
        auto* panel = dynamic_cast<Window*>(root()->popupPanel());
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(frame->popupPanelVisible()) << "run " << run;
        if (run == 1) first = panel->outsideOrigin();
        EXPECT_EQ(panel->outsideOrigin(), first) << "run " << run;
        EXPECT_EQ(frame->activeWindow(), panel) << "run " << run;
        Collection* windows = frame->mdiWindowList();
        EXPECT_GT(windows->offsetOf(panel), windows->offsetOf(edit)) << "run " << run;
        root()->postRun(false);
        EXPECT_FALSE(frame->popupPanelVisible()) << "run " << run;
    }
}

// Only the program takes its pop-up down: its bar has no close box, and a press at the
// bar's right end, where a window's close box is, leaves it on the main window. The bar
// is in the main window's title font.
TEST_F(WorkspaceViewTest, NothingOnTheMainPopUpsTitleBarTakesItDown) {
    frame->getProgramFrom(program("mainpanel.qel").c_str());
    root()->showPopupPanel();
    auto* panel = dynamic_cast<Window*>(root()->popupPanel());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(frame->popupPanelVisible());
    auto* bar = dynamic_cast<MSTitleBar*>(panel->titleBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->hasCloseBox());
    EXPECT_EQ(bar->font(), currentDispDriver->allocFontByPropertyName("Window Title Bar Text"));
    // A new bar, before the pop-up is first activated, has the dialog title colour already.
    const ColorIndex titleBar = currentDispDriver->allocColorByName("Dialog Box Title Bar");
    ASSERT_NE(titleBar, currentDispDriver->allocColorByName("Black"));
    Owned<View> fresh(panel->defaultTitleBar());
    EXPECT_EQ(fresh->backgroundColorIndex(), titleBar);
    currentEvent.position = {bar->left() + bar->width() - 3, bar->top() + bar->height() / 2};
    bar->leftButtonDown();
    EXPECT_TRUE(frame->popupPanelVisible());
    EXPECT_NE(frame->mdiWindowList()->offsetOf(panel), -1);
    panel->restore();
    root()->hidePopupPanel();
}

// Print... on the main program's pop-up asks for the printer, then prints the pop-up as
// it stands on a page of its own and leaves it up where it was.
TEST_F(WorkspaceViewTest, ThePopUpPrintsAsItStandsAndStaysUpWithItsFocus) {
    frame->getProgramFrom(program("mainpanel.qel").c_str());
    root()->showPopupPanel();
    auto* panel = dynamic_cast<PopUpPanel*>(root()->popupPanel());
    ASSERT_NE(panel, nullptr);
    View* area = panel->superView();
    const PackedPoint at = panel->outsideOrigin();
    const PackedPoint size = panel->outsideExtent();
    PanelView* shown = panel->panelView();
    currentDispDriver->setFocus(shown);  // the panel hands it on to its first field
    View* focused = currentDispDriver->getFocus();
    ASSERT_TRUE(focused && focused->isDescendentOf(panel));
    Paper::pages.clear();
    std::string asked;
    pump.steps.push_back([&] {
        asked = titleOf(dynamic_cast<DlgBox*>(DispDriver::topModalView()));
        type("\r");
    });
    panel->print();
    pump.steps.clear();
    EXPECT_EQ(asked, "Print Screen");
    ASSERT_EQ(Paper::pages.size(), 1u);
    EXPECT_EQ(Paper::pages[0].back(),
              "box " + std::to_string(size.x()) + "x" + std::to_string(size.y()) + " 0,33");
    EXPECT_EQ(panel->superView(), area);
    EXPECT_EQ(panel->outsideOrigin(), at);
    EXPECT_EQ(panel->panelView(), shown);
    EXPECT_EQ(currentDispDriver->getFocus(), focused);
    EXPECT_TRUE(frame->popupPanelVisible());
    root()->hidePopupPanel();
}

}  // namespace
}  // namespace qel
