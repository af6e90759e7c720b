#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/colorfield.h"
#include "editor/fontfield.h"
#include "editor/panelview.h"
#include "editor/propdlg.h"
#include "editor/radiovg.h"
#include "editor/tests/helpasked.h"
#include "editor/tests/viewsearch.h"
#include "editor/tests/workspacetesting.h"
#include "model/rootcontext.h"
#include "model/modelsession.h"
#include "model/runstate.h"
#include "runtime/editmodel.h"
#include "runtime/owned.h"
#include "textio/iopath.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/editview.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"

namespace qel {
namespace {

// The main program's window and its properties dialog, run as its command runs it.
class MainProperties : public WorkspaceFixture {
protected:
    void TearDown() override {
        IOPath::filterNAN(false);
        modelSession().runState = RunState::Stop;
        WorkspaceFixture::TearDown();
    }
    RootCarrier* main() const { return frame->rootCarrier(); }
    RootContext* program() const { return frame->rootContext(); }
    // The dialog built as the command builds it, not run.
    PropDlg* built() const {
        PropDlg* d = PropDlg::new_();
        d->contextWindow(main());
        d->addMainTab();
        d->addPopUpTitleToMain();
        d->addColorsTab();
        d->addFontsTab();
        main()->addPropertiesTo(d);
        return d;
    }
    static PropDlg* up() { return static_cast<PropDlg*>(DispDriver::topModalView()); }
};

// The window's own pages stand instead of a frame's: no title, title bar, pins or
// breakpoint, no title or object looks; what the user sets reaches the program on OK,
// the execution window's title and never the program's name.
TEST_F(MainProperties, ItsOwnPagesApplyOnOK) {
    main()->createPanel();
    auto* panel = dynamic_cast<PanelView*>(main()->panelViewIfExists());
    ASSERT_NE(panel, nullptr);
    const std::string name = program()->name() ? program()->name() : "";
    const ColorIndex red = color("Red");
    bool asked = false;
    pump.steps.push_back([&] {
        PropDlg* d = up();
        ASSERT_NE(d, nullptr);
        asked = true;
        EXPECT_EQ(d->titleField(), nullptr);
        EXPECT_EQ(d->variableNameField(), nullptr);
        for (View* absent : std::vector<View*>{d->showTitleBarBox(), d->showTerminalsBox(), d->breakpointBox(),
                                               d->titleBgColorField(), d->objectBgColorField(),
                                               d->objectTextColorField(), d->titleFontField(),
                                               d->objectFontField(), d->autoResizeBox()})
            EXPECT_EQ(absent, nullptr);
        ASSERT_NE(d->popUpTitleField(), nullptr);
        d->popUpTitleField()->editModel()->readFromStr("Bench");
        labelled<DiamondBox>(d, "Gradians")->selectEdit();
        labelled<CheckBox>(d, "Convert Infinity to 9.9E37")->selectEdit();
        auto background = viewsOf<ColorField>(d->roloDex()->vgAtLabel("Colors"));
        ASSERT_EQ(background.size(), 1u);
        background[0]->enumValue(red);
        clickButton("OK");
    });
    main()->setProperties();
    pump.steps.clear();
    ASSERT_TRUE(asked);
    EXPECT_STREQ(program()->popupTitle(), "Bench");
    EXPECT_EQ(std::string(program()->name() ? program()->name() : ""), name);
    EXPECT_EQ(program()->trigMode(), 3);
    EXPECT_TRUE(IOPath::filterNAN());
    EXPECT_EQ(panel->backgroundColorIndex(), red);
}

// The second line of the binary-reads box stands under its label's text.
TEST_F(MainProperties, TheBinaryReadsLineStandsUnderTheBoxsLabel) {
    bool asked = false;
    answerDialog(
        [&] {
            PropDlg* d = up();
            auto* box = labelled<CheckBox>(d, "Convert Infinity to 9.9E37");
            auto* line = labelled<StringView>(d, "on Binary Reads");
            ASSERT_NE(box, nullptr);
            ASSERT_NE(line, nullptr);
            asked = true;
            PackedPoint at, size;
            box->labelOriginExtent(*driver, &at, &size);
            EXPECT_EQ(line->left(), at.x());
            EXPECT_GT(line->top(), box->top());
        },
        [&] { main()->setProperties(); });
    EXPECT_TRUE(asked);
}

// Which of the three groups may be edited, by the program's state.
TEST_F(MainProperties, TheGroupsFollowTheRunStateAndSecuring) {
    struct Case {
        const char* what;
        bool secured, running;
        bool execution, trigMode, transactions;
    };
    const std::vector<Case> cases = {
        {"stopped", false, false, true, true, true},
        {"secured", true, false, false, false, true},
        {"running", false, true, false, false, false},
    };
    main()->createPanel();
    for (const Case& c : cases) {
        program()->isSecured(c.secured);
        modelSession().runState = c.running ? RunState::Run : RunState::Stop;
        Owned<PropDlg> d(built());
        EXPECT_EQ(labelled<TitledVG>(d.get(), "Execution Window")->editEnabled(), c.execution) << c.what;
        EXPECT_EQ(labelled<TitledVG>(d.get(), "Trig Mode")->editEnabled(), c.trigMode) << c.what;
        EXPECT_EQ(labelled<TitledVG>(d.get(), "Transaction Operations")->editEnabled(), c.transactions) << c.what;
    }
    program()->isSecured(false);
}

// Help in the dialog opens the topic of the main program's properties.
TEST_F(MainProperties, HelpOpensTheMainProgramsTopic) {
    const HelpAsked help;
    answerDialog([&] { clickButton("Help"); }, [&] { main()->setProperties(); });
    ASSERT_EQ(HelpAsked::asked().size(), 1u);
    EXPECT_NE(HelpAsked::asked()[0].find(" Prop_Prog"), std::string::npos) << HelpAsked::asked()[0];
}

}  // namespace
}  // namespace qel
