#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/confirm.h"
#include "kinds/msgbox.h"
#include "kinds/operatordialogs.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// The operator as a test plays one: the last request seen and the answer to give.
struct MessageOperator {
    static MessageRequest asked;
    static PopupAnswer answer;
    static bool answers(const MessageRequest& request, PopupAnswer& given) {
        asked = request;
        given = answer;
        return true;
    }
};
MessageRequest MessageOperator::asked;
PopupAnswer MessageOperator::answer;

class Dialogs : public KindRunTest {
protected:
    void TearDown() override {
        operatorDialogs().messageBox = nullptr;
        KindRunTest::TearDown();
    }
};

// Only the output of the answer fires, with 1; after Stop none does.
TEST_P(Dialogs, MessageBoxFiresTheOutputOfTheAnswer) {
    struct Case {
        PopupAnswer answer;
        Log log;
    };
    PopupAnswer ok, cancel, late, stopped, none;
    ok.chosen = 0;
    cancel.chosen = 1;
    late.timedOut = true;
    stopped.stopped = true;
    none.chosen = -1;  // closed without a button: the last one
    const Case cases[] = {
        {ok, {"Ok 1", "-> stop"}},
        {cancel, {"Cancelled 1", "-> stop"}},
        {late, {"Late 1", "-> stop"}},
        {stopped, {"-> stop"}},
        {none, {"Cancelled 1", "-> stop"}},
    };
    RootContext* program = load("msgbox.qel");
    ASSERT_NE(program, nullptr);
    operatorDialogs().messageBox = &MessageOperator::answers;
    for (const Case& c : cases) {
        MessageOperator::answer = c.answer;
        EXPECT_EQ(run(program), c.log) << c.answer.chosen;
    }
    EXPECT_EQ(MessageOperator::asked.message, "Go on?");
    EXPECT_EQ(MessageOperator::asked.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(MessageOperator::asked.defaultButton, 1);
    EXPECT_EQ(MessageOperator::asked.symbol, 0);
    EXPECT_EQ(MessageOperator::asked.place.title, "Check");
    EXPECT_EQ(MessageOperator::asked.place.timeout, 5);
}

// Nothing can show the pop-up (no display): the run stops with 914 rather than wait.
TEST_P(Dialogs, MessageBoxWithoutADisplayRefuses) {
    RootContext* program = load("msgbox.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program), (Log{"-> error 914"}));
}

// A custom symbol cannot be chosen while the program runs: 313, and the symbol stays.
TEST_P(Dialogs, CustomSymbolRefusedDuringARun) {
    RootContext* program = load("msgbox.qel");
    ASSERT_NE(program, nullptr);
    static MsgBox* box = nullptr;
    static int refused = 0;
    box = static_cast<MsgBox*>(program->deviceAt(0));
    operatorDialogs().messageBox = [](const MessageRequest&, PopupAnswer& given) {
        // The harness's runs leave the main window's state alone; a real run shows Run.
        const RunState was = modelSession().runState;
        modelSession().runState = RunState::Run;
        escGuard([] { box->iconVal(MsgBox::customSymbol); }, [](int code) { refused = code; });
        modelSession().runState = was;
        given.chosen = 0;
        return true;
    };
    EXPECT_EQ(run(program), (Log{"Ok 1", "-> stop"}));
    EXPECT_EQ(refused, 313);
    EXPECT_EQ(box->iconVal(), 0);
    box->iconVal(MsgBox::customSymbol);
    EXPECT_EQ(box->iconVal(), MsgBox::customSymbol) << "allowed while stopped";
}

INSTANTIATE_TEST_SUITE_P(Modes, Dialogs, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

// The outputs follow the button set; the "Timeout" output stays after them.
TEST_F(KindTest, MessageBoxOutputsFollowItsButtons) {
    struct Case {
        std::int32_t set;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {3, {"Yes", "No", "Cancel", "Timeout"}},
        {0, {"OK", "Timeout"}},
        {4, {"Yes", "No", "Timeout"}},
    };
    RootContext* program = load("msgbox.qel");
    ASSERT_NE(program, nullptr);
    auto* box = static_cast<MsgBox*>(program->deviceAt(0));
    for (const Case& c : cases) {
        box->buttons(c.set);
        EXPECT_EQ(outputNames(box), c.outputs) << c.set;
        EXPECT_EQ(box->numButtons(), static_cast<std::int16_t>(c.outputs.size() - 1)) << c.set;
    }
    box->autoTimeoutTimeout(false, 5);
    EXPECT_EQ(outputNames(box), (std::vector<std::string>{"Yes", "No"}));
}

// Custom labels: empty ones go to the end and make no output.
TEST_F(KindTest, MessageBoxCustomLabels) {
    RootContext* program = load("msgbox.qel");
    ASSERT_NE(program, nullptr);
    auto* box = static_cast<MsgBox*>(program->deviceAt(0));
    box->autoTimeoutTimeout(false, 5);
    box->customButtons(true);
    box->setButtonLabels("", "Retry", "");
    EXPECT_EQ(outputNames(box), (std::vector<std::string>{"Retry"}));
    EXPECT_EQ(box->buttonLabel(0), "Retry");
}

TEST_F(KindTest, MessageBoxWritesBackAsRead) {
    for (const char* file : {"msgbox.qel", "msgboxcustom.qel"}) {
        RootContext* program = load(file);
        ASSERT_NE(program, nullptr) << file;
        EXPECT_EQ(savedDeviceList(program), fileDeviceList(file)) << file;
    }
}

class ConfirmWait : public KindRunTest {};

// The thread waits at the OK object until the operator confirms; a confirmation given
// before the object waits does not count, and with nobody to confirm the run cannot end.
TEST_P(ConfirmWait, TheThreadGoesOnOnlyWhenConfirmed) {
    RootContext* program = load("confirm.qel");
    ASSERT_NE(program, nullptr);
    auto* ok = static_cast<Confirm*>(program->deviceAt(0));
    int waits = 0;
    whileWaiting = [&] {
        ++waits;
        EXPECT_TRUE(ok->isExecuting());
        ok->functionKey(4);  // not its key
        if (waits > 1) ok->functionKey(5);
    };
    EXPECT_EQ(run(program), (Log{"Done", "-> stop"}));
    EXPECT_EQ(waits, 2);
    EXPECT_FALSE(ok->isExecuting());
    whileWaiting = nullptr;
    ok->confirm();
    EXPECT_NE(run(program).back(), "-> stop") << "nobody confirms";
}

INSTANTIATE_TEST_SUITE_P(Modes, ConfirmWait, ::testing::Values(COMPAT_4X, COMPAT_50), modeName);

// What the file says is kept: the keys not assigned, the function key.
TEST_F(KindTest, ConfirmWritesBackAsRead) {
    RootContext* program = load("confirm.qel");
    ASSERT_NE(program, nullptr);
    auto* ok = static_cast<Confirm*>(program->deviceAt(0));
    EXPECT_TRUE(ok->isEnterButton());
    EXPECT_FALSE(ok->isEscapeButton());
    EXPECT_EQ(ok->assignedToFKey(), 5);
    EXPECT_EQ(savedDeviceList(program), fileDeviceList("confirm.qel"));
}

}  // namespace
}  // namespace qel
