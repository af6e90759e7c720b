#include <gtest/gtest.h>

#include <string>

#include "editor/pconfirm.h"
#include "editor/pstart.h"
#include "editor/tests/fieldfixture.h"
#include "kinds/confirm.h"
#include "kinds/start.h"
#include "runtime/change.h"
#include "runtime/owned.h"
#include "toolkit/button.h"

namespace qel {
namespace {

// A Start object named "Init" with its open view, 80 by 30 on the driver.
class PStartTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        m.reset(static_cast<Start*>(Start::new_()));
        m->name("Init");
        v = static_cast<PStart*>(PStart::new_());
        v->model(m.get());
        place(v, {10, 10}, {80, 30});
    }
    void TearDown() override {
        v->free();
        placed = nullptr;
        m.reset();
        FieldTest::TearDown();
    }
    Owned<Start> m;
    PStart* v = nullptr;
};

// The button fills the view and carries the object's name, also after a rename; a run
// disables it until it ends.
TEST_F(PStartTest, TheButtonShowsTheNameAndIsOffWhileARunGoesOn) {
    Button* b = v->button();
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->label(), "Init");
    EXPECT_EQ(b->outsideOrigin(), v->origin());
    EXPECT_EQ(b->outsideExtent(), v->extent());
    m->name("Again");
    m->changedAt(Change::title, 0);
    EXPECT_STREQ(b->label(), "Again");
    m->suspendInitiators();
    EXPECT_FALSE(b->editEnabled());
    m->postRun(false);
    EXPECT_TRUE(b->editEnabled());
}

// A copy has a button of its own, over its own view, that triggers the copy.
TEST_F(PStartTest, ACopyHasItsOwnButton) {
    Owned<PStart> twin(static_cast<PStart*>(v->copy()));
    ASSERT_NE(twin->button(), nullptr);
    EXPECT_NE(twin->button(), v->button());
    EXPECT_STREQ(twin->button()->label(), "Init");
    EXPECT_EQ(twin->button()->superView(), twin.get());
}

// The OK object's button can be pressed only while the thread waits at the object; a
// press confirms.
TEST_F(FieldTest, TheOKButtonIsOnOnlyWhileTheObjectWaits) {
    Owned<Confirm> ok(static_cast<Confirm*>(Confirm::new_()));
    ok->name("OK");
    auto* view = static_cast<PConfirm*>(PConfirm::new_());
    view->model(ok.get());
    place(view, {10, 10}, {80, 30});
    Button* b = view->button();
    EXPECT_STREQ(b->label(), "OK");
    EXPECT_FALSE(b->editEnabled());
    EXPECT_TRUE(view->canBeDefaultButton());
    EXPECT_TRUE(view->isEnterButton());
    ok->changed(Change::waitBegins);
    EXPECT_TRUE(b->editEnabled());
    view->trigger();
    EXPECT_TRUE(ok->triggered());
    ok->changed(Change::waitEnds);
    EXPECT_FALSE(b->editEnabled());
    view->free();
    placed = nullptr;
}

}  // namespace
}  // namespace qel
