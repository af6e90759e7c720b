/*
 * Tests View's tree of sub-views and what depends on it: erased flags, hit testing, movement,
 * clipping, models, copying and freeing. Attaching a view to a shown parent shows it together with
 * its sub-views, and detaching it marks them erased again. Freeing a parent leaves its sub-views
 * alive, so the tests take the tree apart and free each view themselves. The fixture records
 * cautions and restores the global error state after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/tests/logview.h"
#include "toolkit/tests/recordingdriver.h"

namespace qel {
namespace {

using P = PackedPoint;

View* view(P origin, P extent) {
    auto* v = View::new_();
    v->outsideOrigin(origin);
    v->outsideExtent(extent);
    return v;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { errorState.errorReporter = &recorder; }
    void TearDown() override {
        // The recorder is a member of the fixture, so the global pointer must leave it before it
        // is destroyed. cautionCancel is restored because a caution can leave it false.
        errorState.errorReporter = Object::classRecord();
        errorState.cautionCancel = true;
        errClear();
    }
    CautionLineRecorder recorder;
};

TEST_F(ViewTest, AttachingKeepsTreeAndErasedFlagsInStep) {
    View* top = view({0, 0}, {100, 100});
    View* mid = view({10, 10}, {50, 50});
    View* leaf = view({20, 20}, {5, 5});
    // Built from the bottom up: leaf joins mid while mid is still detached, so attaching mid to
    // the shown top must carry the flag down to leaf as well.
    leaf->attachTo(mid);
    EXPECT_EQ(leaf->superView(), mid);
    EXPECT_EQ(mid->subViews()->at(0), leaf);
    top->clearErasedFlag();
    mid->attachTo(top);
    EXPECT_FALSE(mid->erased());
    EXPECT_FALSE(leaf->erased());
    EXPECT_TRUE(leaf->isDescendentOf(top));
    EXPECT_FALSE(top->isDescendentOf(leaf));
    mid->removeFromSuperView();
    EXPECT_EQ(mid->superView(), nullptr);
    EXPECT_EQ(top->subViews()->size(), 0);
    EXPECT_TRUE(mid->erased());
    EXPECT_TRUE(leaf->erased());
    leaf->free();
    mid->free();
    top->free();
}

// Attaching a view below itself would make a cycle; nothing changes.
TEST_F(ViewTest, RecursionIsRefused) {
    View* top = view({0, 0}, {100, 100});
    View* mid = view({0, 0}, {50, 50});
    View* leaf = view({0, 0}, {5, 5});
    mid->attachTo(top);
    leaf->attachTo(mid);
    // A view is refused both itself and its own descendant as parent, and its link to top survives
    // the failed call.
    for (View* target : {mid, leaf}) {
        const Raised r = raised([&] { mid->attachTo(target); });
        EXPECT_EQ(r.code, 999);
        EXPECT_NE(r.message.find("View recursion"), std::string::npos);
        EXPECT_EQ(mid->superView(), top);
    }
    EXPECT_EQ(raisedCode([&] { mid->addSubView(top); }), 999);
    EXPECT_EQ(raisedCode([&] { mid->addSubView(mid); }), 999);
    top->removeAllSubViews();
    // Emptying top detaches mid but leaves leaf in mid, so leaf has to be removed separately.
    leaf->removeFromSuperView();
    for (View* v : {leaf, mid, top}) v->free();
}

TEST_F(ViewTest, HitTestingFindsTheFrontMostDeepestView) {
    View* top = view({0, 0}, {100, 100});
    View* a = view({10, 10}, {40, 40});
    View* b = view({30, 30}, {40, 40});
    View* inner = view({35, 35}, {5, 5});
    top->clearErasedFlag();
    a->attachTo(top);
    // A view attached later lies further in front, so b starts above a where they overlap, 30 to
    // 49 on both axes.
    b->attachTo(top);
    inner->attachTo(b);
    EXPECT_EQ(top->subViewContaining({40, 40}), b);
    a->toFront();
    EXPECT_EQ(top->subViewContaining({40, 40}), a);
    EXPECT_EQ(top->subViewContaining({60, 60}), b);
    // subViewContaining stops at direct sub-views, while this search goes on down. At 36,36 a is
    // in front and has no sub-views, so inner, which belongs to b, is not reached.
    EXPECT_EQ(top->frontViewContaining({36, 36}), a);
    b->toFront();
    EXPECT_EQ(top->frontViewContaining({36, 36}), inner);
    // The outside rectangle's far edges are not inside it.
    EXPECT_EQ(top->frontViewContaining({39, 39}), inner);
    // inner covers 35 to 39 on both axes, so 40,40 falls through to b.
    EXPECT_EQ(top->frontViewContaining({40, 40}), b);
    EXPECT_EQ(top->frontViewContaining({100, 5}), nullptr);
    // Erasing b takes both b and inner out of the search, and a behind them answers.
    b->erase();
    EXPECT_EQ(top->frontViewContaining({36, 36}), a);
    top->removeAllSubViews();
    for (View* v : {inner, b, a, top}) {
        v->removeFromSuperView();
        v->free();
    }
}

TEST_F(ViewTest, MovingMovesEverySubViewByTheSameOffset) {
    View* top = view({0, 0}, {100, 100});
    View* sub = view({10, 10}, {20, 20});
    View* subsub = view({15, 12}, {5, 5});
    sub->attachTo(top);
    subsub->attachTo(sub);
    // Shifts the tree by 10,0 at both levels: sub goes from x 10 to 20 and subsub from 15 to 25.
    // The offset between them stays 25 - 20 = 5 and 12 - 10 = 2.
    top->origin({10, 0});
    EXPECT_EQ(sub->outsideOrigin(), P(20, 10));
    EXPECT_EQ(subsub->outsideOrigin(), P(25, 12));
    EXPECT_EQ(subsub->offset(), P(5, 2));
    subsub->offset({0, 0});
    EXPECT_EQ(subsub->outsideOrigin(), P(20, 10));
    top->moveBy({-10, 5});
    EXPECT_EQ(subsub->outsideOrigin(), P(10, 15));
    EXPECT_FALSE(top->movingSubViews());
    subsub->removeFromSuperView();
    sub->removeFromSuperView();
    for (View* v : {subsub, sub, top}) v->free();
}

TEST_F(ViewTest, RelativeOrigins) {
    View* parent = view({100, 40}, {200, 200});
    View* v = view({7, 7}, {10, 10});
    // Without a parent the relative origin is kept for later and the outside origin reads 0,0.
    // Attaching then adds the parent's origin: 100 + 5 and 40 + 5.
    v->relativeOrigin({5, 5});
    EXPECT_EQ(v->outsideOrigin(), P(0, 0));
    EXPECT_EQ(v->relativeOrigin(), P(5, 5));
    v->attachTo(parent);
    EXPECT_EQ(v->outsideOrigin(), P(105, 45));
    EXPECT_EQ(v->relativeOrigin(), P(5, 5));
    parent->origin({0, 0});
    v->removeFromSuperView();
    EXPECT_EQ(v->relativeOrigin(), P(5, 5));
    EXPECT_TRUE(v->isRelativeOriginSet());
    // An absolute origin drops the remembered relative one, and relativeOrigin then reports the
    // absolute place.
    v->origin({1, 1});
    EXPECT_FALSE(v->isRelativeOriginSet());
    EXPECT_EQ(v->relativeOrigin(), P(1, 1));
    // Without a relative origin, attaching keeps the absolute place.
    v->attachTo(parent);
    EXPECT_EQ(v->outsideOrigin(), P(1, 1));
    v->relativeOrigin({3, 4});
    EXPECT_EQ(v->outsideOrigin(), P(3, 4));
    v->removeFromSuperView();
    v->forgetRelativeOrigin();
    EXPECT_FALSE(v->isRelativeOriginSet());
    v->free();
    parent->free();
}

TEST_F(ViewTest, ScreenOriginAndCornerClipToTheAncestors) {
    View* parent = view({10, 10}, {50, 40});
    View* v = view({0, 0}, {30, 100});
    parent->clearErasedFlag();
    v->attachTo(parent);
    // Corners are inclusive: parent ends at 59,49 and v at 29,99. The visible part runs from the
    // larger origin, 10,10, to the smaller corner, 29,49.
    EXPECT_EQ(v->screenOrigin(), P(10, 10));
    EXPECT_EQ(v->screenCorner(), P(29, 49));
    v->erase();
    // A hidden view gives an origin beyond its corner, an inverted rectangle that contains no
    // point. Hiding the parent does the same to the origin below.
    EXPECT_EQ(v->screenOrigin(), P(16000, 16000));
    EXPECT_EQ(v->screenCorner(), P(-16000, -16000));
    v->clearErasedFlag();
    parent->erase();
    EXPECT_EQ(v->screenOrigin(), P(16000, 16000));
    v->removeFromSuperView();
    v->free();
    parent->free();
}

TEST_F(ViewTest, ErasingFlagsTheWholeSubtree) {
    View* top = view({0, 0}, {100, 100});
    View* sub = view({10, 10}, {20, 20});
    sub->attachTo(top);
    top->clearErasedFlag();
    EXPECT_FALSE(sub->erased());
    // The global flag is reset by hand so that each erase can be seen to set it or not; erasing a
    // view that is already erased must leave it false.
    clipListsDirty = false;
    top->erase();
    EXPECT_TRUE(clipListsDirty);
    EXPECT_TRUE(sub->erased());
    clipListsDirty = false;
    top->erase();
    EXPECT_FALSE(clipListsDirty);
    top->setErased(false);
    EXPECT_FALSE(sub->erased());
    sub->removeFromSuperView();
    sub->free();
    top->free();
}

TEST_F(ViewTest, CoversNeedsAnOpaqueShownViewAroundTheArea) {
    LogView* v = LogView::make("v", {10, 10}, {20, 20}, true);
    EXPECT_FALSE(v->covers({10, 10}, {20, 20}));
    v->clearErasedFlag();
    EXPECT_TRUE(v->covers({10, 10}, {20, 20}));
    EXPECT_TRUE(v->covers({15, 15}, {5, 5}));
    EXPECT_FALSE(v->covers({9, 10}, {5, 5}));
    // The view's last column is 29, and an area 11 wide from 20 reaches 30, one past it.
    EXPECT_FALSE(v->covers({20, 20}, {11, 1}));
    v->opaque = false;
    EXPECT_FALSE(v->covers({15, 15}, {5, 5}));
    v->free();
}

// A frame whose content stays inset by 2 and whose width is at most 80.
class InsetFrame : public View {
    QEL_CLASS(InsetFrame, View)
public:
    View* clientView() override { return content; }
    // Caps its own size first and derives the content from the result: a request 104 wide becomes
    // 80 and the content 76. The content's rectangle is set directly, since the content's
    // moveToSize would come back to this frame.
    View* moveToSize(P p, P e) override {
        ++moves;
        outsideOrigin(p);
        outsideExtent(P::min(e, {80, 1000}));
        content->outsideOrigin(p + P(2, 2));
        content->outsideExtent(outsideExtent() - P(4, 4));
        return this;
    }
    View* content = nullptr;
    int moves = 0;
};
QEL_DEFINE_CLASS(InsetFrame, nullptr);

TEST_F(ViewTest, TheContentOfAFrameMovesItsFrame) {
    auto* frame = InsetFrame::new_();
    View* content = view({0, 0}, {10, 10});
    frame->content = content;
    content->attachTo(frame);
    frame->moveToSize({0, 0}, {14, 14});
    frame->moves = 0;
    // The frame is placed so that the content lands where asked: origin 50 - 2 = 48 and extent 60
    // + 4 by 40 + 4, in one call.
    content->moveToSize({50, 50}, {60, 40});
    EXPECT_EQ(frame->outsideOrigin(), P(48, 48));
    EXPECT_EQ(content->outsideExtent(), P(60, 40));
    EXPECT_EQ(frame->moves, 1);
    // A frame 100 + 4 wide exceeds the cap of 80, so the content ends up 76 wide and the frame is
    // called twice, taking the count from 1 to 3.
    content->moveToSize({50, 50}, {100, 40});
    EXPECT_EQ(frame->moves, 3);
    EXPECT_EQ(content->outsideExtent(), P(76, 40));
    // An ordinary sub-view moves itself and comes to the front.
    View* other = view({0, 0}, {5, 5});
    other->attachTo(frame);
    // Puts content in front, so that the check on lastElement shows that moveTo raised other.
    content->toFront();
    other->moveTo({60, 60});
    EXPECT_EQ(other->outsideOrigin(), P(60, 60));
    EXPECT_EQ(frame->subViews()->lastElement(), other);
    other->resize({7, 8});
    EXPECT_EQ(other->outsideExtent(), P(7, 8));
    frame->removeAllSubViews();
    other->free();
    content->free();
    frame->free();
}

TEST_F(ViewTest, FreeingWithAttachedSubViewsCautionsOnce) {
    View* top = view({0, 0}, {100, 100});
    View* a = view({0, 0}, {5, 5});
    LogView* b = LogView::make("b", {0, 0}, {5, 5});
    a->attachTo(top);
    b->attachTo(top);
    // Both sub-views are detached and stay alive, and one caution stands for the two. Freeing them
    // afterwards adds no further caution.
    top->free();
    ASSERT_EQ(recorder.cautions.size(), 1u);
    EXPECT_EQ(recorder.cautions[0], "Subviews of class View were not freed!|LogView|View");
    EXPECT_FALSE(errorState.cautionCancel);
    EXPECT_EQ(a->superView(), nullptr);
    EXPECT_EQ(b->superView(), nullptr);
    a->free();
    b->free();
    EXPECT_EQ(recorder.cautions.size(), 1u);
}

// A model that keeps its name and what it was told.
class Model : public DepObject {
    QEL_CLASS(Model, DepObject)
public:
    Object* free() override {
        ++freed;
        return DepObject::free();
    }
    const char* name() const override { return label.c_str(); }
    void setName(const char* s) { label = s; }
    std::string label = "m";
    // Outlives the models it counts, so the test sets it to zero before it starts.
    static int freed;
};
int Model::freed = 0;
QEL_DEFINE_CLASS(Model, nullptr, QEL_METHOD("name:", &Model::setName));

// Records the changes it is told of.
class Watcher : public View {
    QEL_CLASS(Watcher, View)
public:
    // Keeps the sender and the aspect of the change; the index is dropped and the base class is
    // not called.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override {
        changes.push_back({sender, aspectOf(change)});
    }
    std::vector<std::pair<Object*, int>> changes;
};
QEL_DEFINE_CLASS(Watcher, nullptr);

TEST_F(ViewTest, ModelLinkAndName) {
    Model::freed = 0;
    auto* v = Watcher::new_();
    EXPECT_STREQ(v->name(), "Watcher");
    auto* shared = Model::new_();
    v->model(shared);
    ASSERT_EQ(v->changes.size(), 1u);
    // Linking a model tells the view at once, here with aspect 14; the rename below arrives as
    // aspect 11.
    EXPECT_EQ(v->changes[0], std::make_pair(static_cast<Object*>(shared), 14));
    EXPECT_TRUE(shared->dependents()->offsetOf(v) >= 0);
    v->name("pump");
    EXPECT_STREQ(v->name(), "pump");
    EXPECT_EQ(v->changes.back(), std::make_pair(static_cast<Object*>(shared), 11));
    auto* owned = Model::new_();
    v->privateModel(owned);
    // Switching to an owned model ends the dependency on shared but does not free it.
    EXPECT_EQ(shared->dependents()->offsetOf(v), -1);
    EXPECT_EQ(Model::freed, 0);
    // A copy copies an owned model and shares a shared one.
    auto* twin = static_cast<View*>(v->copy());
    EXPECT_NE(twin->model(), owned);
    EXPECT_TRUE(twin->ownsModel());
    EXPECT_TRUE(twin->erased());
    twin->free();
    EXPECT_EQ(Model::freed, 1);
    v->model(shared);
    // Replacing an owned model frees it: the twin's copy was the first to go and owned is the
    // second.
    EXPECT_EQ(Model::freed, 2);
    EXPECT_FALSE(v->ownsModel());
    twin = static_cast<View*>(v->copy());
    EXPECT_EQ(twin->model(), shared);
    // Both v and twin depend on shared now; freeing them takes them off the list, and shared
    // itself is left for the test to free.
    EXPECT_EQ(shared->dependents()->size(), 2);
    twin->free();
    v->free();
    EXPECT_EQ(shared->dependents()->size(), 0);
    shared->free();
}

TEST_F(ViewTest, CopyFromKeepsTheReceiversPlaceInNoTree) {
    View* parent = view({0, 0}, {100, 100});
    View* source = view({5, 6}, {7, 8});
    View* target = view({0, 0}, {1, 1});
    parent->clearErasedFlag();
    target->attachTo(parent);
    source->param(42);
    target->copyFrom(source);
    // copyFrom takes over place, size and param, but also removes the receiver from its parent and
    // leaves it erased, although that parent is shown.
    EXPECT_EQ(target->superView(), nullptr);
    EXPECT_EQ(parent->subViews()->size(), 0);
    EXPECT_EQ(target->outsideOrigin(), P(5, 6));
    EXPECT_EQ(target->param(), 42);
    EXPECT_TRUE(target->erased());
    for (View* v : {target, source, parent}) v->free();
}

TEST_F(ViewTest, DisplayEnableNeverGoesNegative) {
    View* v = view({0, 0}, {1, 1});
    v->displayEnable();
    EXPECT_EQ(displayDisableCount, 0);
    v->displayDisable()->displayDisable();
    EXPECT_EQ(displayDisableCount, 2);
    // Three enables meet two disables, and the extra one stops at 0. With a count of -1, the next
    // displayDisable would just return it to 0 and leave display enabled.
    v->displayEnable()->displayEnable()->displayEnable();
    EXPECT_EQ(displayDisableCount, 0);
    v->free();
}

}  // namespace
}  // namespace qel
