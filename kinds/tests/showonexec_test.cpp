#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "kinds/tests/popupstub.h"
#include "model/context.h"
#include "model/editorlinks.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"

namespace qel {

// A pop-up panel that writes into the probes' log when it goes up and when it comes down,
// so the log shows it among the objects that run.
class LoggedPopUp : public Object, public PopupStub {
    QEL_CLASS(LoggedPopUp, Object)
public:
    void showPanel() override {
        if (!showing_ && Probe::script) Probe::script->log.push_back("panel up");
        showing_ = true;
    }
    void hidePanel() override {
        if (showing_ && Probe::script) Probe::script->log.push_back("panel down");
        showing_ = false;
    }
    bool isShowing() override { return showing_; }

private:
    bool showing_ = false;
};

QEL_DEFINE_CLASS(LoggedPopUp, nullptr);

namespace {

using Log = std::vector<std::string>;

class ShowOnExec : public KindRunTest {
protected:
    void SetUp() override {
        KindRunTest::SetUp();
        editorLinks().makePopupPanel = [](Context*) -> Object* { return LoggedPopUp::new_(); };
        // The third pass raises inside the user object.
        script.chooses["Test"] = [](double v) { return v == 2 ? 1 : 2; };
    }
    void TearDown() override {
        dropPrograms();
        editorLinks().makePopupPanel = nullptr;
        KindRunTest::TearDown();
    }
};

// The user object shows its panel each time it is entered and takes it down when it is
// done; when an error leaves it for its error pin, the panel goes down before the run
// goes on behind the pin.
TEST_P(ShowOnExec, TheUserObjectsPanelIsUpWhileItRuns) {
    RootContext* program = load("raiseerrorpin.qel");
    ASSERT_NE(program, nullptr);
    auto* guarded = static_cast<Context*>(program->deviceAt(1));
    guarded->showOnExec(true);
    EXPECT_EQ(run(program), (Log{"panel up", "Test 0", "Work 0", "panel down", "panel up", "Test 1", "Work 1",
                                 "panel down", "panel up", "Test 2", "panel down", "Caught 42", "-> stop"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ShowOnExec, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
