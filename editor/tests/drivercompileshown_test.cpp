// What the user sees while a driver source is compiled: the source named in the status
// bar, then "Ready", the read-file cursor and the modal state taken back, however the
// compile ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "instio/driverfile.h"
#include "runtime/errors.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/dispdriver.h"
#include "toolkit/statusbar.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// Declared outside the unnamed namespace: inside it the name would have internal linkage and not
// refer to the definition elsewhere.
const char* xoidcPath();

namespace {

// Makes a temporary folder the installation directory, with a link to the compiler in it, so that
// a test can take the compiler away.
class DriverCompileShownTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        savedInstall_ = installDir;
        // A copy from sc_strdup, because TearDown releases it with sc_free before putting the
        // saved pointer back.
        installDir = sc_strdup(folder_.path().c_str());
        std::filesystem::create_symlink(xoidcPath(), folder_.file("xoidc"));
        bar_ = attachMainStatusBar();
        bar_->display();
        driver->takeLog();
    }
    void TearDown() override {
        // Unset before the bar is freed, so that mainBar() does not keep a pointer to a freed
        // view.
        StatusBar::mainBar(nullptr);
        bar_->free();
        sc_free(installDir);
        installDir = savedInstall_;
        WidgetTest::TearDown();
    }

    TempFolder folder_;
    char* savedInstall_ = nullptr;
    StatusBar* bar_ = nullptr;
};

TEST_F(DriverCompileShownTest, TheSourceIsNamedThenReadyAgainHoweverTheCompileEnds) {
    const std::string good = folder_.write("good.id", "REVISION 2.0;\nCOMPONENT X; TYPE CONTINUOUS; END COMPONENT;\n");
    const std::string bad = folder_.write("bad.id", "REVISION 2.0;\nCOMPONENT X; TYPE NOTATYPE; END COMPONENT;\n");
    const struct {
        const char* what;
        std::function<void()> compile;
        int code;
    } cases[] = {
        {"compiled", [&] { compileDriver(good, folder_.file("good.cid")); }, 0},
        {"parse errors", [&] { compileDriver(bad, folder_.file("bad.cid")); }, 810},
        {"no compiler",
         [&] {
             // Removes the link, not the compiler it points to. This case stays last, since the
             // others need the link.
             std::filesystem::remove(folder_.file("xoidc"));
             compileDriver(good, folder_.file("good.cid"));
         },
         810},
    };
    const int cursors = DispDriver::cursorStackDepth();
    for (const auto& c : cases) {
        // A text other than "Ready", so that the "Ready" expected below cannot be left over from
        // the case before.
        StatusBar::displayStr("Busy");
        driver->takeLog();
        const Raised r = raised(c.compile);
        EXPECT_EQ(r.code, c.code) << c.what;
        errClear();
        const auto log = driver->takeLog();
        // The source's name is looked for in the driver's log because "Ready" has replaced it by
        // now; rfind from position 0 matches only at the line's start.
        const bool named = std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("text 'Parsing ASCII ID from ", 0) == 0;
        });
        EXPECT_TRUE(named) << c.what;
        EXPECT_STREQ(StatusBar::currentStr(), "Ready") << c.what;
        EXPECT_EQ(DispDriver::cursorStackDepth(), cursors) << c.what;
        EXPECT_EQ(driver->getModalBehavior(), 0) << c.what;
    }
}

}  // namespace
}  // namespace qel
