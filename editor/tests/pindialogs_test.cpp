#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/listdlg.h"
#include "editor/tests/workareatesting.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"

namespace qel {

// A kind that offers two control inputs.
class ControlledKind : public FakeKind {
    QEL_CLASS(ControlledKind, FakeKind)
public:
    StrArray* controlInputNames() const override {
        StrArray* names = StrArray::new_();
        names->addStr("Reset");
        names->addStr("Clear");
        return names;
    }
    void configControlInputNamedAt(const char*, std::int16_t) override {}
};
QEL_DEFINE_CLASS(ControlledKind, nullptr);

namespace {

using M = InputMessage;

class PinDialogs : public WorkAreaInput {
protected:
    void TearDown() override {
        modelSession().runState = RunState::Stop;
        WorkAreaInput::TearDown();
    }
    // One fixed input and output, then pins the user added, which may be deleted.
    TestFrame* editable(FakeKind* kind, int inputs, int outputs) {
        TestFrame* f = frameOf(kind, {200, 10}, 1, 1);
        f->device()->maxNumInputs(8)->maxNumOutputs(8);
        for (int i = 0; i < inputs; ++i) f->addDataInput();
        for (int i = 0; i < outputs; ++i) f->addDataOutput();
        return f;
    }
    // Runs the command, answering the list dialog it opens: the line of that text is
    // picked and accepted, or, without one, the dialog is cancelled. Answers the texts
    // the dialog offered.
    std::vector<std::string> answer(const char* pick, const std::function<void()>& command) {
        std::vector<std::string> offered;
        pump.steps.push_back([&] {
            auto* dialog = dynamic_cast<ListDlg*>(DispDriver::topModalView());
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; dialog->texts() && i < dialog->texts()->size(); ++i)
                offered.emplace_back(dialog->strAt(i));
            if (pick) dialog->str(pick);
            send(M::character, {.text = pick ? "\r" : "\x1b"});
        });
        command();
        pump.steps.clear();
        return offered;
    }
    static std::vector<std::string> names(const NPortDevice* m, bool inputs) {
        std::vector<std::string> out;
        const int count = inputs ? m->numInputs() : m->numOutputs();
        for (std::int16_t i = 1; i <= count; ++i)
            out.emplace_back(inputs ? m->inputAt(i)->name() : m->outputAt(i)->name());
        return out;
    }
};

// The delete dialogs offer only the pins the user may delete, and delete the one picked;
// Cancel deletes nothing.
TEST_F(PinDialogs, DeleteOffersTheOptionalPinsAndDeletesThePickedOne) {
    struct Case {
        const char* what;
        bool inputs;
        int pick;  // among the added pins; -1 cancels
    } cases[] = {
        {"the second added input", true, 1},
        {"the first added output", false, 0},
        {"cancelled", true, -1},
    };
    for (const Case& c : cases) {
        TestFrame* f = editable(FakeKind::new_(), 2, 2);
        NPortDevice* m = f->device();
        std::vector<std::string> before = names(m, c.inputs);
        const std::vector<std::string> added(before.begin() + 1, before.end());
        const char* pick = c.pick < 0 ? nullptr : added[c.pick].c_str();
        const std::string picked = pick ? pick : "";
        const auto offered = answer(pick, [&] { c.inputs ? f->deleteInput() : f->deleteOutput(); });
        EXPECT_EQ(offered, added) << c.what;
        if (c.pick >= 0) before.erase(before.begin() + 1 + c.pick);
        EXPECT_EQ(names(m, c.inputs), before) << c.what << " " << picked;
    }
}

// The control input dialog offers the names not in use; the pin picked goes before the
// trigger input, which stays last.
TEST_F(PinDialogs, ControlInputOffersUnusedNamesAndGoesBeforeTheTrigger) {
    TestFrame* f = editable(ControlledKind::new_(), 1, 0);
    NPortDevice* m = f->device();
    m->addExternalTrigger();
    m->changedAt(Change::inputAdded, m->numInputs());

    EXPECT_EQ(answer("Clear", [&] { f->addControlInput(); }), (std::vector<std::string>{"Reset", "Clear"}));
    ASSERT_EQ(m->numInputs(), 4);
    EXPECT_TRUE(m->inputAt(3)->isControlPin());
    EXPECT_STREQ(m->inputAt(3)->name(), "Clear");
    EXPECT_TRUE(m->inputAt(4)->isTriggerPin());

    EXPECT_EQ(answer(nullptr, [&] { f->addControlInput(); }), std::vector<std::string>{"Reset"});
    EXPECT_EQ(m->numInputs(), 4);
}

}  // namespace
}  // namespace qel
