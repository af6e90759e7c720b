#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/prefdlg.h"
#include "model/rootcontext.h"
#include "toolkit/colortable.h"
#include "values/longint.h"
#include "editor/tests/workspacetesting.h"
#include "runtime/collection.h"
#include "runtime/editmodel.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/editview.h"
#include "toolkit/errorview.h"
#include "toolkit/rolodex.h"
#include "toolkit/titledvg.h"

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
    WebServerPreferences webServerPreferences() override { return web; }
    bool webPortFree(int port) override {
        portsChecked.push_back(port);
        return port != busyPort;
    }
    void applyWebServerPreferences(const WebServerPreferences& w, bool enable) override {
        web = w;
        web.running = enable;
        webCalls.push_back(enable ? "web on" : "web off");
    }
    GeneralPreferences live, file;
    PrintPreferences printPreferences() override { return print; }
    void applyPrintPreferences(const PrintPreferences& p) override { print = p; }
    WebServerPreferences web;
    PrintPreferences print;
    std::vector<std::string> webCalls;
    std::vector<int> portsChecked;
    int busyPort = -2;
    std::vector<std::string> calls;
};

// The colour of the last fill that reached the point through the clip then in force, -1
// when none did: what the screen shows there after the log is drawn, areas that lines or
// texts cross aside.
int lastFillAt(const std::vector<std::string>& log, PackedPoint p) {
    const auto has = [&](const std::string& box) {
        int x = 0, y = 0, w = 0, h = 0;
        std::sscanf(box.c_str(), "%d,%d+%d,%d", &x, &y, &w, &h);
        return p.x() >= x && p.x() < x + w && p.y() >= y && p.y() < y + h;
    };
    bool visible = true;
    int colour = -1;
    for (const std::string& line : log) {
        std::istringstream words(line);
        std::string verb, arg;
        words >> verb;
        if (verb == "clip") {
            visible = line == "clip nil";
            while (words >> arg) visible = visible || has(arg.substr(arg.front() == '['));
        } else if (verb == "fill" && words >> arg && visible) {
            const int c = std::atoi(arg.c_str() + 1);
            if (words >> arg && has(arg)) colour = c;
        }
    }
    return colour;
}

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
        // A refused OK leaves an error box over the dialog: each goes with Escape.
        pump.steps.push_back([this] { type("\x1b"); });
        frame->setGlobalProperties();
        pump.steps.clear();
    }
    ColorIndex colourNamed(const char* name) {
        const ColorIndex i = driver->colorTable()->searchForColorNamed(name);
        EXPECT_GE(i, 0) << name;
        return i;
    }
    static void typeSpacing(PrefDlg* d, const char* text) { d->spacingField()->str(text); }
    static void typeInto(GenField* f, const std::string& text) { f->str(text.c_str()); }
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

// Leaving the spacing field puts the default in place of a spacing it would not take, so
// the field shows what OK applies.
TEST_F(PrefDlgTest, TheSpacingFieldShowsTheDefaultForASpacingItRefuses) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"1000", "1000"}, {"7", "7"}, {"5000", "20"}, {"0", "20"}, {"abc", "20"}, {"", "20"}};
    for (const auto& c : cases) {
        std::string shown;
        withDialog([&](PrefDlg* d) {
            typeSpacing(d, c.typed);
            d->alignSpacingChanged();
            shown = d->spacingField()->str() ? d->spacingField()->str() : "";
        }, 3);
        EXPECT_EQ(shown, c.shown) << c.typed;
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

// OK on the Web Server card: the port is tested only when the server is to start on a new
// one, the folder and log only when it is enabled; a refusal leaves everything as it was.
TEST_F(PrefDlgTest, WebServerCardChecksWhatItStarts) {
    const std::string folder = ::testing::TempDir();
    const std::string log = folder + "prefdlg-web.log";
    std::remove(log.c_str());
    const struct {
        const char* what;
        bool running, enable;
        std::string port, root, log;
        std::vector<int> checked;
        const char* applied;  // nil: refused
    } cases[] = {
        {"running, same port", true, true, "8080", folder, "", {}, "web on"},
        {"running, new port", true, true, "8081", folder, "", {8081}, "web on"},
        {"start on the last port", false, true, "65535", folder, "", {65535}, "web on"},
        {"port 0 is tested as 80", false, true, "0", folder, "", {80}, "web on"},
        {"port too big", false, true, "65536", folder, "", {}, nullptr},
        {"negative port", false, true, "-1", folder, "", {}, nullptr},
        {"port in use", false, true, "9999", folder, "", {9999}, nullptr},
        {"no such root", false, true, "8080", folder + "/none", "", {8080}, nullptr},
        {"no such root, disabled", true, false, "8080", folder + "/none", "", {}, "web off"},
        {"typed port kept unchecked when disabled", true, false, "70000", folder, "", {}, "web off"},
        {"log folder missing", false, true, "8080", folder, folder + "/none/x.log", {8080}, nullptr},
        {"log made", false, true, "8080", folder, log, {8080}, "web on"},
    };
    for (const auto& c : cases) {
        settings.web = {c.running, "/before", 8080, 60, ""};
        settings.busyPort = 9999;
        settings.portsChecked.clear();
        settings.calls.clear();
        settings.webCalls.clear();
        ErrorView::clearLastError();
        withDialog(
            [&](PrefDlg* d) {
                c.enable ? d->enableServerGroup()->activate() : d->enableServerGroup()->deactivate();
                typeInto(d->portField(), c.port);
                typeInto(d->rootField(), c.root);
                typeInto(d->logFileField(), c.log);
                typeInto(d->timeoutField(), "7");
            },
            0);
        EXPECT_EQ(settings.portsChecked, c.checked) << c.what;
        if (c.applied) {
            EXPECT_EQ(settings.webCalls, (std::vector<std::string>{c.applied})) << c.what;
            EXPECT_EQ(settings.calls, (std::vector<std::string>{"apply"})) << c.what;
            EXPECT_EQ(settings.web.root, c.root) << c.what;
            EXPECT_EQ(std::to_string(settings.web.port), c.port) << c.what;
            EXPECT_EQ(settings.web.timeout, 7) << c.what;
        } else {
            EXPECT_TRUE(settings.calls.empty()) << c.what;
            EXPECT_TRUE(settings.webCalls.empty()) << c.what;
            EXPECT_EQ(settings.web.root, "/before") << c.what;
            EXPECT_NE(ErrorView::getLastErrorDlgBox(), nullptr) << c.what << ": the refusal is the last error";
        }
    }
    EXPECT_TRUE(std::filesystem::exists(log)) << "the log check makes the file";
    std::remove(log.c_str());
}

// The web server card's fields stand in one column, after the widest label.
TEST_F(PrefDlgTest, WebServerFieldsLineUp) {
    std::vector<int> lefts;
    int widestLabelEnd = 0;
    withDialog(
        [&](PrefDlg* d) {
            d->roloDex()->activeOffset(5);
            for (GenField* f : {d->rootField(), d->portField(), d->timeoutField(), d->logFileField()}) {
                lefts.push_back(f->outsideOrigin().x());
                auto* label = static_cast<View*>(f->superView()->subViews()->at(0));
                widestLabelEnd = std::max<int>(widestLabelEnd, label->outsideOrigin().x() + label->outsideExtent().x());
            }
        },
        3);
    ASSERT_EQ(lefts.size(), 4u);
    EXPECT_THAT(lefts, ::testing::Each(lefts[0]));
    EXPECT_GE(lefts[0], widestLabelEnd);
}

// The web server card's fields are one line each: Return presses OK with what was typed,
// rather than starting a second line the setting never reads.
TEST_F(PrefDlgTest, ReturnInAWebServerFieldPressesOK) {
    settings.web = {true, ::testing::TempDir(), 8080, 60, ""};
    pump.steps.push_back([this] {
        auto* d = dynamic_cast<PrefDlg*>(DispDriver::topModalView());
        ASSERT_NE(d, nullptr);
        d->roloDex()->activeOffset(5);
        driver->setFocus(d->timeoutField());
        d->timeoutField()->killBuffer();
        type("9");
        type("\r");
    });
    pump.steps.push_back([this] { type("\x1b"); });
    frame->setGlobalProperties();
    pump.steps.clear();
    EXPECT_EQ(settings.webCalls, (std::vector<std::string>{"web on"}));
    EXPECT_EQ(settings.web.timeout, 9);
}

// A stored grey level shows as automatic or as a multiple of 10 between 0 and 100.
TEST(PrefDlgDarkness, ShownInStepsOfTen) {
    const struct {
        int stored, shown;
    } cases[] = {{255, -1}, {47, 40}, {100, 100}, {0, 0}, {251 /* -5 */, 0}, {120, 100}, {9, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PrefDlg::shownDarkness(static_cast<std::uint8_t>(c.stored)), c.shown) << c.stored;
}

// Colours: a changed colour reaches the table on OK, the program changes only when it
// saves its colours; a darkness alone is stored without touching the program. The card
// opens on the element chosen at the last OK, not the one viewed before Cancel.
TEST_F(PrefDlgTest, ColorsCardWritesTheTableOnOK) {
    ColorTable* table = driver->colorTable();
    const ColorIndex detail = table->searchForColorNamed("Detail View");
    const ColorIndex red = table->searchForColorNamed("Red");
    ASSERT_GE(detail, 0);
    ASSERT_GE(red, 0);
    const ColorIndex before = table->colorAt(detail)->baseColor();
    RootContext* program = frame->rootContext();

    withDialog([&](PrefDlg* d) {
        d->printElementField()->enumValue(detail);
        d->printColorPropNameChanged();
        d->darknessField()->enumValue(40);
        d->bwPropValueChanged();
    }, 0);
    EXPECT_EQ(table->colorAt(detail)->grayScale(), 40);
    EXPECT_EQ(table->colorAt(detail)->baseColor(), before);
    EXPECT_FALSE(program->isModified()) << "a darkness is no change of the program";

    withDialog([&](PrefDlg* d) {
        d->saveColorsFontsBox()->setState(true);
        d->colorElementField()->enumValue(detail);
        d->colorPropNameChanged();
        EXPECT_EQ(d->colorField()->enumValue(), before);
        d->colorField()->enumValue(red);
        d->colorPropValueChanged();
    }, 0);
    EXPECT_EQ(table->colorAt(detail)->baseColor(), red);
    EXPECT_TRUE(program->isModified());

    std::int32_t opened = -1;
    withDialog([&](PrefDlg* d) {
        opened = d->colorElementField()->enumValue();
        d->colorElementField()->enumValue(table->searchForColorNamed("Workspace"));
    }, 3);
    EXPECT_EQ(opened, detail) << "the element chosen at the last OK";
    withDialog([&](PrefDlg* d) { opened = d->colorElementField()->enumValue(); }, 3);
    EXPECT_EQ(opened, detail) << "not the one viewed before Cancel";
    table->revertToDefaults();
}

// OK after a colour change repaints the whole work area in it, not only what lay under
// the dialog.
TEST_F(PrefDlgTest, ColourChangeRepaintsTheWholeWorkArea) {
    const ColorIndex detail = colourNamed("Detail View"), yellow = colourNamed("Pale Yellow");
    const PackedPoint o = area()->screenOrigin(), s = area()->extent();
    withDialog([&](PrefDlg* d) {
        d->colorElementField()->enumValue(detail);
        d->colorPropNameChanged();
        d->colorField()->enumValue(yellow);
        d->colorPropValueChanged();
        driver->takeLog();
    }, 0);
    const std::vector<std::string> log = driver->takeLog();
    const PackedPoint in{8, 8};
    for (const PackedPoint p : {o + in, PackedPoint(o.x() + s.x() - in.x(), o.y() + in.y()),
                                PackedPoint(o.x() + in.x(), o.y() + s.y() - in.y()), o + s - in})
        EXPECT_EQ(lastFillAt(log, p), detail) << RecordingDriver::text(p);
    driver->colorTable()->revertToDefaults();
}

// Reset puts the file's colours in force while the dialog stays open: what shows beside
// it is repainted at once.
TEST_F(PrefDlgTest, ResetRepaintsBesideTheDialog) {
    const ColorIndex detail = colourNamed("Detail View");
    const PackedPoint p = area()->screenOrigin() + PackedPoint(8, 8);
    std::vector<std::string> log;
    bool covered = true;
    withDialog([&](PrefDlg* d) {
        driver->takeLog();
        d->resetFromQelrc();
        log = driver->takeLog();
        covered = d->containsPt(p);
    }, 0);
    ASSERT_FALSE(covered);
    EXPECT_EQ(lastFillAt(log, p), detail);
}

// The magnification outside 1 to 1000 turns into 100 at once; OK applies the printing card.
TEST_F(PrefDlgTest, PrintingCardKeepsMagnificationInRange) {
    const struct {
        long typed, kept;
    } cases[] = {{0, 100}, {5000, 100}, {1, 1}, {1000, 1000}, {250, 250}};
    for (const auto& c : cases) {
        long shown = -1;
        withDialog([&](PrefDlg* d) {
            static_cast<LongInt*>(d->magnificationField()->model())->longValue(c.typed);
            d->magnitudeChanged();
            shown = static_cast<LongInt*>(d->magnificationField()->model())->longValue();
            d->printBox(1)->setState(false);
        }, 0);
        EXPECT_EQ(shown, c.kept) << c.typed;
        EXPECT_EQ(settings.print.magnification, c.kept) << c.typed;
        EXPECT_FALSE(settings.print.programExplorer);
        settings.print = {};
    }
}

// Leaving Standard mode is refused while the program holds ActiveX references: the dialog
// stays open with Standard chosen again. Between the compiled modes nothing is refused.
TEST_F(PrefDlgTest, ModeChangeChecksTheProgram) {
    RootContext* program = frame->rootContext();
    program->automationRefs({ActiveXRef{"{lib}", "Excel Sheets", "", 1, 0, 0}});
    bool standardAgain = false;
    withDialog([&](PrefDlg* d) {
        d->modeBox(COMPAT_4X)->setState(true);
        d->modeChosen(COMPAT_4X);
        EXPECT_EQ(d->accept(), nullptr);
        standardAgain = d->modeBox(COMPAT_50)->isActive() && !d->modeBox(COMPAT_4X)->isActive();
    }, 3);
    EXPECT_TRUE(standardAgain);
    EXPECT_EQ(settings.live.compatMode, COMPAT_50);
    EXPECT_NE(ErrorView::getLastErrorDlgBox(), nullptr);
    program->automationRefs({});

    settings.live.compatMode = COMPAT_4X;
    withDialog([&](PrefDlg* d) {
        EXPECT_TRUE(d->disableDebugBox()->editEnabled());
        d->modeBox(COMPAT_3X)->setState(true);
        d->modeChosen(COMPAT_3X);
        EXPECT_FALSE(d->disableDebugBox()->editEnabled()) << "3.x has no debug features to disable";
    }, 0);
    EXPECT_EQ(settings.live.compatMode, COMPAT_3X);
    EXPECT_TRUE(program->isModified());
}

// The trig mode is the program's own: OK changes it and marks the program modified.
TEST_F(PrefDlgTest, TrigModeIsTheProgramsSetting) {
    RootContext* program = frame->rootContext();
    program->trigMode(2);  // degrees
    bool degreesShown = false;
    withDialog([&](PrefDlg* d) {
        degreesShown = d->trigBox(0)->isActive();
        d->trigModeChosen(2);
    }, 0);
    EXPECT_TRUE(degreesShown);
    EXPECT_EQ(program->trigMode(), 3) << "gradians";
    EXPECT_TRUE(program->isModified());
}

// Reset puts the file's settings in force at once, so Cancel is no longer offered.
TEST_F(PrefDlgTest, ResetDisablesCancel) {
    bool cancelLive = true;
    withDialog([&](PrefDlg* d) {
        d->resetFromQelrc();
        cancelLive = d->buttonAt(d->cancelButtonIndex())->editEnabled();
    }, 0);
    EXPECT_FALSE(cancelLive);
}

}  // namespace
}  // namespace qel
