#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/prefdlg.h"
#include "editor/tests/workspacetesting.h"
#include "runtime/editmodel.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/editview.h"

namespace qel {
namespace {

// The application's settings, with what the dialog did to them.
struct FakeSettings final : PreferenceSettings {
    GeneralPreferences generalPreferences() override { return live; }
    void applyGeneralPreferences(const GeneralPreferences& p) override {
        live = p;
        calls.push_back("apply");
    }
    void readSysPreferences() override {
        live = file;
        calls.push_back("read");
    }
    void writeSysPreferences() override {
        file = live;
        calls.push_back("write");
    }
    GeneralPreferences live, file;
    std::vector<std::string> calls;
};

class PrefDlgTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        frame->preferenceSettings(&settings);
        settings.live.alignmentSpacing = 35;
        settings.live.binaryRunTime = false;
        settings.file = settings.live;
    }
    // Opens the dialog; the step edits it, then the button of that index is pressed.
    void withDialog(const std::function<void(PrefDlg*)>& edit, int button) {
        pump.steps.push_back([&, button] {
            auto* dialog = dynamic_cast<PrefDlg*>(DispDriver::topModalView());
            if (!dialog) return;
            edit(dialog);
            click(dialog->buttonAt(button)->outsideOrigin() + PackedPoint(5, 5));
        });
        pump.steps.push_back([this] { type("\x1b"); });
        frame->setGlobalProperties();
        pump.steps.clear();
    }
    static void typeSpacing(PrefDlg* d, const char* text) { d->spacingField()->editModel()->readFromStr(text); }
    FakeSettings settings;
};

// The controls show the live settings; OK applies what they show, Save writes it too,
// Cancel changes nothing.
TEST_F(PrefDlgTest, ShowsAppliesAndSavesTheSettings) {
    GeneralPreferences shown;
    withDialog([&](PrefDlg* d) { shown = d->fieldValues(); }, 3);
    EXPECT_EQ(shown.alignmentSpacing, 35);
    EXPECT_FALSE(shown.binaryRunTime);
    EXPECT_TRUE(settings.calls.empty());

    withDialog([](PrefDlg* d) {
        d->binaryRunTimeBox()->setState(true);
        d->disableDebugBox()->setState(true);
        typeSpacing(d, "50");
    }, 0);
    EXPECT_EQ(settings.calls, (std::vector<std::string>{"apply"}));
    EXPECT_TRUE(settings.live.binaryRunTime);
    EXPECT_FALSE(settings.live.debuggingEnabled);
    EXPECT_EQ(settings.live.alignmentSpacing, 50);
    EXPECT_EQ(settings.file.alignmentSpacing, 35);

    settings.calls.clear();
    withDialog([](PrefDlg* d) { d->autoLineRoutingBox()->setState(false); }, 1);
    EXPECT_EQ(settings.calls, (std::vector<std::string>{"apply", "write"}));
    EXPECT_FALSE(settings.file.autoLineRouting);
    EXPECT_EQ(settings.file.alignmentSpacing, 50);
}

// A spacing outside 1 to 1000, or not a number, is taken as 20.
TEST_F(PrefDlgTest, SpacingOutOfRangeBecomesTheDefault) {
    const struct {
        const char* typed;
        int taken;
    } cases[] = {{"1", 1}, {"1000", 1000}, {"0", 20}, {"1001", 20}, {"-5", 20}, {"12x", 20}, {"", 20}};
    for (const auto& c : cases) {
        withDialog([&](PrefDlg* d) { typeSpacing(d, c.typed); }, 0);
        EXPECT_EQ(settings.live.alignmentSpacing, c.taken) << c.typed;
    }
}

// Reset reads the file again and shows it; the dialog stays open.
TEST_F(PrefDlgTest, ResetShowsTheFilesSettings) {
    settings.file.alignmentSpacing = 60;
    GeneralPreferences shown;
    withDialog([&](PrefDlg* d) {
        typeSpacing(d, "99");
        d->resetFromQelrc();
        shown = d->fieldValues();
    }, 3);
    EXPECT_EQ(shown.alignmentSpacing, 60);
    EXPECT_EQ(settings.calls, (std::vector<std::string>{"read"}));
}

}  // namespace
}  // namespace qel
