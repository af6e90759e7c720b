/*
 * Raises errors inside a guard, reports them through the error view and checks the dialog that
 * results: its lines, its buttons and whether it is on the screen. A modal report does not return
 * until its box is closed, so a test puts the closing key in the pump's script before it raises.
 * During a failing run the first error gets a box that stays open beside the work, and closing it
 * makes it the last error. ErrorView is reached through static calls, so TearDown clears what a
 * test leaves there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/scinstall.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/button.h"
#include "toolkit/editview.h"
#include "toolkit/errorview.h"
#include "toolkit/okbox.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using Lines = std::vector<std::string>;

// Errors raised in a guard and then reported, as the event loop does.
class ErrorViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        errorState.errorReporter = ErrorView::reporter();
    }
    void TearDown() override {
        // The box kept as the last error can still be attached to the driver, so it is dropped
        // before the base fixture is taken down.
        ErrorView::clearLastError();
        WidgetTest::TearDown();
    }
    // The guard catches the error but its details stay in the error state, from which showError
    // builds the box.
    void raiseAndReport(int n, const char* text) {
        raised([&] { Object::classRecord()->errorNumberWithStr(n, text); });
        ErrorView::showError();
    }
    static Lines lines(OKBox* box) {
        Lines out;
        auto* m = static_cast<StrArray*>(box->model());
        // A box without a model gives no lines.
        for (int i = 0; m && i < m->size(); ++i) out.emplace_back(m->strAt(i));
        return out;
    }
    static Lines buttons(OKBox* box) {
        Lines out;
        for (int i = 0; i < box->buttonCount(); ++i) out.emplace_back(box->buttonAt(i)->label());
        return out;
    }
};

TEST_F(ErrorViewTest, AnErrorOutsideARunIsModalWithItsMessageAndNumber) {
    // Added before the raise, the note appears between the message and the number. Reporting uses
    // it up, so errorInfo is null afterwards.
    errAddInfo("while reading the settings");
    pump.steps.push_back([&] { type("\r"); });
    raiseAndReport(700, "/tmp/missing.txt");
    OKBox* box = ErrorView::getLastErrorDlgBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(lines(box), (Lines{"", "File '/tmp/missing.txt' was not found", "", "while reading the settings", "",
                                "Error number: 700"}));
    EXPECT_EQ(buttons(box), Lines{"OK"});
    EXPECT_EQ(box->superView(), nullptr);
    EXPECT_EQ(errorState.errorInfo, nullptr);
    EXPECT_TRUE(ErrorView::haveLastError());
}

// The field being typed into when the error came has the focus again once the modal box
// is closed.
TEST_F(ErrorViewTest, TheFocusComesBackAfterTheModalBox) {
    auto* field = EditView::new_();
    field->outsideOrigin({10, 10});
    field->outsideExtent({100, 20});
    field->attachTo(driver);
    driver->setFocus(field);
    ASSERT_EQ(driver->getFocus(), field);
    pump.steps.push_back([&] { type("\r"); });
    raiseAndReport(629, "1Dial");
    EXPECT_EQ(driver->getFocus(), field);
    // The driver has to let go of the field before it is freed.
    driver->setFocus(nullptr);
    field->removeFromSuperView();
    field->free();
}

TEST_F(ErrorViewTest, TheFirstErrorOfARunStaysBesideTheWorkAndTheNextIsModal) {
    host.runFailing = true;
    // This box is not modal, so no key is scripted and the call returns with the box still on the
    // driver. It counts as the last error only after accept has closed it.
    raiseAndReport(700, "a");
    OKBox* first = ErrorView::currentDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(buttons(first), Lines{"Close"});
    EXPECT_EQ(first->superView(), driver);
    EXPECT_FALSE(ErrorView::haveLastError());
    ErrorView::instance()->accept();
    EXPECT_EQ(first->superView(), nullptr);
    EXPECT_TRUE(ErrorView::haveLastError());
    ErrorView::showLastError();
    EXPECT_EQ(first->superView(), driver);
    pump.steps.push_back([&] { type("\x1b"); });
    // The first box is on the screen again, so this error is shown modally, and the scripted
    // Escape closes it.
    raiseAndReport(700, "b");
    EXPECT_EQ(buttons(ErrorView::getLastErrorDlgBox()), Lines{"OK"});
}

// Serious errors carry the source only at a raised debug level and offer help.
TEST_F(ErrorViewTest, ASeriousErrorHasItsHelpButtonAndTheSourceOnlyWhenDebugging) {
    for (const int level : {0, 1}) {
        raised([&] { Object::classRecord()->errorNumberWithStr(999, "broken"); });
        // The name is written after the raise and read when the box is built. Both rounds set it,
        // so only the debug level decides whether it appears.
        std::snprintf(errorState.errorSourceClassName, errorSourceNameSize, "Formula");
        errorState.debugLevel = static_cast<signed char>(level);
        pump.steps.push_back([&] { type("\x1b"); });
        ErrorView::showError();
        errorState.debugLevel = 0;
        OKBox* box = ErrorView::getLastErrorDlgBox();
        EXPECT_EQ(lines(box).back(), level ? "Error number: 999   source: Formula" : "Error number: 999");
        EXPECT_EQ(buttons(box), (Lines{"OK", "Help"}));
    }
}

// The run-only edition has nothing to go to and no help: even a run's first error is
// modal, without a Help button. A serious error tells the application.
TEST_F(ErrorViewTest, TheRunOnlyEditionShowsEveryErrorModallyWithoutHelp) {
    host.runFailing = true;
    const struct {
        bool runOnly;
        int n;
        Lines buttons;
        int serious;
    } cases[] = {
        {false, 300, {"Close", "Help"}, 0},
        {true, 300, {"OK"}, 0},
        {true, 999, {"OK"}, 1},
    };
    for (const auto& c : cases) {
        // Each round starts without a kept error, so the buttons read below belong to its own box.
        ErrorView::clearLastError();
        host.seriousErrors = 0;
        runOnly = c.runOnly;
        pump.steps.push_back([&] { type("\r"); });
        raiseAndReport(c.n, "a");
        runOnly = false;
        EXPECT_EQ(buttons(ErrorView::getLastErrorDlgBox()), c.buttons) << c.runOnly << " " << c.n;
        EXPECT_EQ(host.seriousErrors, c.serious);
    }
    // The Close box of the first case is not modal and leaves its scripted Return unused. The next
    // case uses that one, so one step is left over at the end.
    pump.steps.clear();
}

// An error kept without being shown comes back with "View Last Error"; its Close, like
// the OK of a dialog handed over as the last error, takes it off the screen again.
TEST_F(ErrorViewTest, AnErrorKeptForLaterIsShownOnRequestAndClosedByItsButton) {
    raised([&] { Object::classRecord()->errorNumberWithStr(601, "x +"); });
    ErrorView::copyErrorInfoToLastError();
    OKBox* kept = ErrorView::getLastErrorDlgBox();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->superView(), nullptr);
    EXPECT_EQ(buttons(kept), (Lines{"Close", "Help"}));
    // The first round hands over a new box; the second builds one again from error 601, which is
    // still the last one raised.
    for (bool handOver : {true, false}) {
        if (handOver)
            ErrorView::setLastErrorDlgBox(OKBox::new_());
        else
            ErrorView::copyErrorInfoToLastError();
        OKBox* box = ErrorView::getLastErrorDlgBox();
        EXPECT_TRUE(ErrorView::haveLastError());
        ErrorView::showLastError();
        ASSERT_EQ(box->superView(), driver);
        Button* b = box->buttonAt(0);
        const PackedPoint centre = b->outsideOrigin() + b->outsideExtent().half();
        // Pressing, dragging to the same point and releasing there amounts to a plain click on the
        // button.
        pressDragRelease(centre, {centre});
        EXPECT_EQ(box->superView(), nullptr) << handOver;
    }
}

TEST_F(ErrorViewTest, WithoutADisplayErrorsGoToTheErrorStream) {
    driver->setErased(true);
    ::testing::internal::CaptureStderr();
    raiseAndReport(700, "/tmp/x");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error:  File '/tmp/x' was not found"), std::string::npos) << err;
    EXPECT_EQ(ErrorView::getLastErrorDlgBox(), nullptr);
}

TEST_F(ErrorViewTest, AbortOnACautionUnwindsQuietlyAndOKGoesOn) {
    pump.steps.push_back([&] { type("\r"); });
    // A caution answered with OK raises nothing, which gives code 0.
    EXPECT_EQ(raisedCode([] { errCaution("Check the range"); }), 0);
    errorState.cautionCancel = true;
    errAddCautionInfo("the second line");
    Lines seen;
    pump.steps.push_back([&] {
        // The box is read from inside the modal loop, while it is still the top modal view; Escape
        // then chooses Abort.
        seen = lines(static_cast<OKBox*>(DispDriver::topModalView()));
        type("\x1b");
    });
    bool after = false;
    // An abort carries code 0, the same as no error at all, so the flag is what proves that the
    // rest of the block was skipped.
    const Raised r = raised([&] {
        errCaution("Check the range");
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(seen, (Lines{"", "Check the range", "", "the second line", ""}));
    EXPECT_TRUE(errorState.cautionCancel);
}

}  // namespace
}  // namespace qel
