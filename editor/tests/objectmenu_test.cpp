/*
 * Puts objects into a work area, asks their frames for the menu and checks its items against the
 * kind of object, the run state, the imported flag and the lines between objects. Menus are
 * compared either as one string with all their items or as the list of those visible. Later tests
 * run Cut through its menu item and compare the description texts. The run state belongs to the
 * session, not to a frame, so the fixture sets it back to Stop after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tests/menulabels.h"
#include "editor/tests/workareatesting.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/container.h"

namespace qel {

// A kind seen as a user function: its menu offers data pins only.
class FunctionLikeKind : public FakeKind {
    QEL_CLASS(FunctionLikeKind, FakeKind)
public:
    // Leaves the control input and the error output out of the expected "Add Terminal" sub-menu.
    bool isUserFunction() const override { return true; }
};
QEL_DEFINE_CLASS(FunctionLikeKind, nullptr);

// A kind whose menu offers neither pins nor cloning, replacing or cutting.
class FixedKind : public FakeKind {
    QEL_CLASS(FixedKind, FakeKind)
public:
    // Each answer governs its own item or sub-menu; the frame items and the information items stay
    // whatever the kind says.
    bool wantCloneMenuSelection() const override { return false; }
    bool wantReplaceMenuSelection() const override { return false; }
    bool wantAddTerminalMenuSelection() const override { return false; }
    bool wantDeleteTerminalMenuSelection() const override { return false; }
    bool wantCutMenuSelection() const override { return false; }
};
QEL_DEFINE_CLASS(FixedKind, nullptr);

namespace {

using menutesting::itemLabelled;
using menutesting::labels;

// The visible items, sub-menus walked, by label.
std::vector<std::string> visible(MenuView* menu) {
    std::vector<std::string> out;
    for (int i = 0; i < menu->size(); ++i) {
        MenuItem* item = menu->itemAt(i);
        // Items without text have no label to compare and are passed over.
        if (!item->str()) continue;
        // A sub-menu adds its items to the same flat list. Its own label is not listed, nor is its
        // own visibility asked, so an item inside counts by its own state alone.
        if (item->subMenu()) {
            for (const std::string& s : visible(item->subMenu())) out.push_back(s);
        } else if (item->isVisible()) {
            out.push_back(item->str());
        }
    }
    return out;
}

// The whole label must match, with its ampersand and shortcut text.
bool has(const std::vector<std::string>& list, const std::string& s) {
    for (const std::string& x : list)
        if (x == s) return true;
    return false;
}

class ObjectMenu : public WorkAreaTest {
protected:
    void TearDown() override {
        // Done here and not at the end of a test, so that a test left early by an ASSERT does not
        // leave the session running for the next.
        modelSession().runState = RunState::Stop;
        WorkAreaTest::TearDown();
    }
    template <class Kind>
    TestFrame* frameOfKind(PackedPoint o, int inputs, int outputs) {
        return frameOf(Kind::new_(), o, inputs, outputs);
    }
};

TEST_F(ObjectMenu, TheMenuFollowsWhatTheKindWants) {
    // In these strings a bar parts the items, a dash stands for a separator and brackets hold a
    // sub-menu. The doubled backslash is one backslash in the label, followed by the letter a.
    const std::string frameItems = "&Restore|&Move|&Size|Mi&nimize|-|";
    // Ends in a bar because more items usually follow; the kind that wants none has nothing after
    // it, so its case cuts that last character off and ends with the separator.
    const std::string info = "&Help|-|Prop&erties|&Description|-|";
    const std::string deleteItems = "De&lete Terminal[&Input...\\aCtrl+D|&Output...\\aCtrl+D]";
    struct Case {
        const char* what;
        TestFrame* frame;
        std::string menu;
    } cases[] = {
        {"a plain object", object({10, 10}, 1, 1),
         frameItems + "Cl&one|Re&place|" + info +
             "Add &Terminal[&Data Input...\\aCtrl+A|&Control Input...|-|Data &Output...\\aCtrl+A|&Error Output]|" +
             deleteItems + "|-|&Cut"},
        {"a user function", frameOfKind<FunctionLikeKind>({100, 10}, 1, 1),
         frameItems + "Cl&one|Re&place|" + info + "Add &Terminal[&Data Input...\\aCtrl+A|Data &Output...\\aCtrl+A]|" +
             deleteItems + "|-|&Cut"},
        {"a kind that wants none", frameOfKind<FixedKind>({200, 10}, 1, 1), frameItems + info.substr(0, info.size() - 1)},
    };
    for (const Case& c : cases) {
        Owned<MenuView> menu(c.frame->defaultMenu());
        EXPECT_EQ(labels(menu.get()), c.menu) << c.what;
        EXPECT_STREQ(menu->title(), c.frame->device()->defaultName()) << c.what;
    }
}

TEST_F(ObjectMenu, RunningOrImportedHidesTheEditsButNotTheInformation) {
    TestFrame* a = object({10, 10}, 0, 1);
    TestFrame* b = object({100, 10}, 1, 0);
    // The object starts without inputs, and room for four lets "Data Input" be offered while
    // stopped.
    a->device()->maxNumInputs(4);
    // "Replace" is shown only for an object with a line to another one, so without this line the
    // stopped case would fail.
    join(a, 1, b, 1);
    const std::vector<std::string> edits = {"Re&place", "&Data Input...\\aCtrl+A", "&Error Output", "&Cut"};
    struct Case {
        const char* what;
        bool running, imported, editsShown;
    } cases[] = {{"stopped", false, false, true}, {"running", true, false, false}, {"imported", false, true, false}};
    for (const Case& c : cases) {
        // Both conditions are set on every pass, so nothing carries over from the case before, and
        // the menu is made only afterwards.
        modelSession().runState = c.running ? RunState::Run : RunState::Stop;
        ctx->isImported(c.imported);
        Owned<MenuView> menu(a->defaultMenu());
        const std::vector<std::string> shown = visible(menu.get());
        for (const std::string& e : edits) EXPECT_EQ(has(shown, e), c.editsShown) << c.what << ": " << e;
        EXPECT_TRUE(has(shown, "&Help")) << c.what;
        EXPECT_TRUE(has(shown, "Prop&erties")) << c.what;
    }
    // The last case leaves the flag set, and the fixture's own TearDown() resets only the run
    // state.
    ctx->isImported(false);
}

TEST_F(ObjectMenu, RestoreOnAnIconMinimizeOnAnOpenViewReplaceOnlyWithLinesToOthers) {
    TestFrame* a = object({10, 10}, 1, 1);
    // Made while the object has no lines; the checks after the joins ask the work area itself and
    // not this menu.
    Owned<MenuView> menu(a->defaultMenu());
    const std::vector<std::string> shown = visible(menu.get());
    EXPECT_EQ(has(shown, "&Restore"), a->restoreAllowed());
    // Exactly one of the two is offered, whichever state the frame is in.
    EXPECT_NE(has(shown, "&Restore"), has(shown, "Mi&nimize"));
    EXPECT_FALSE(has(shown, "Re&place"));
    // A line from the object to itself is no line to another object.
    join(a, 1, a, 1);
    EXPECT_FALSE(area->hasConn(a));
    TestFrame* b = object({100, 10}, 1, 0);
    join(a, 1, b, 1);
    EXPECT_TRUE(area->hasConn(a));
    // The line counts from both ends, for the object it enters as well as the one it leaves.
    EXPECT_TRUE(area->hasConn(b));
}

TEST_F(ObjectMenu, CutTakesTheObjectAndItsLinesAndIsRefusedWhileRunning) {
    TestFrame* a = object({10, 10}, 0, 1);
    TestFrame* b = object({100, 10}, 1, 1);
    TestFrame* c = object({200, 10}, 1, 0);
    // The object to be cut stands in the middle, so the cut has to take away a line on its input
    // and one on its output.
    join(a, 1, b, 1);
    join(b, 1, c, 1);
    // Building the objects may have marked the context as modified; cleared here, the mark found
    // at the end comes from the cut.
    ctx->clearModified();
    Owned<MenuView> menu(b->defaultMenu());
    MenuItem* cut = itemLabelled(menu.get(), "&Cut");
    ASSERT_NE(cut, nullptr);

    modelSession().runState = RunState::Run;
    // The refusal is an error with code 900, raised before anything is taken out: three objects
    // and two lines remain.
    EXPECT_EQ(raisedCode([&] { b->cut(); }), 900);
    EXPECT_EQ(ctx->numDevices(), 3);
    EXPECT_EQ(area->lineList()->size(), 2);

    modelSession().runState = RunState::Stop;
    NPortDevice* cModel = c->device();
    // Runs through the menu item, which shows that the item is tied to the cut and not only
    // labelled so.
    cut->execute();
    EXPECT_EQ(ctx->numDevices(), 2);
    // The model's context and the work area keep separate counts, and both must drop to two.
    EXPECT_EQ(area->numDevices(), 2);
    EXPECT_EQ(area->lineList()->size(), 0);
    // The neighbours must let go of the lines as well, in their views and, for the input pin, in
    // the model.
    EXPECT_EQ(a->outputConnectionsAt(1)->size(), 0);
    EXPECT_EQ(c->inputConnectionAt(1), nullptr);
    EXPECT_EQ(cModel->inputAt(1)->sourceDevice(), nullptr);
    EXPECT_TRUE(ctx->isModified());
}

TEST_F(ObjectMenu, TheDescriptionTemplateListsThePinsInColumns) {
    TestFrame* bare = object({10, 10}, 0, 0);
    bare->device()->name("Start");
    // An object without pins still gets both headings, each with "None" indented by eight spaces.
    EXPECT_EQ(bare->descriptionTemplate(), "Title: Start\nInputs:\n        None\n\nOutputs:\n        None\n");

    TestFrame* f = object({100, 10}, 1, 1);
    f->device()->name("Noise");
    // These 24 characters are cut to "AVeryLongInputNa", which makes the row 16 + 2 + 8 + 2 + 8 =
    // 36 columns wide. Outputs are listed by name only.
    f->device()->inputAt(1)->name("AVeryLongInputNameIndeed");
    f->device()->inputAt(1)->requireType(Container::typeForStr("Waveform"));
    f->device()->inputAt(1)->requireShape(Container::shapeForStr("Array 1D"));
    // Names are cut to 16 columns, types and shapes to 8 and padded.
    EXPECT_EQ(f->descriptionTemplate(),
              "Title: Noise\nInputs:\n"
              "        Name              Type      Shape\n"
              "        ------------------------------------\n"
              "        AVeryLongInputNa  Waveform  Array 1D\n"
              "\nOutputs:\n        Name           \n        ---------------\n        X               \n");
}

TEST_F(ObjectMenu, TheDescriptionTitleNamesTheKindWhenShortAndDifferent) {
    TestFrame* f = object({10, 10}, 0, 0);
    // Taken from the object itself, so the expected titles do not depend on how the test kind is
    // called.
    const std::string kind = f->device()->defaultName();
    struct Case {
        std::string name, title;
    } cases[] = {
        {"Noise", "Description of \"Noise\" (" + kind + ")"},
        {kind, "Description of \"" + kind + "\""},
        {"A name long enough to fill it", "Description of \"A name long enough to fill it\""},
    };
    // One frame is renamed for each case. The kind follows in brackets after "Noise", is not
    // repeated when it equals the name, and is dropped when the name is as long as the 29
    // characters of the last case.
    for (const Case& c : cases) {
        f->device()->name(c.name.c_str());
        EXPECT_EQ(f->descriptionTitle(), c.title) << c.name;
    }
}

}  // namespace
}  // namespace qel
