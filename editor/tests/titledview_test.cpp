/*
 * Checks a view that puts a title bar on top of a client view and handles the two as one. titled()
 * sets the client first and then the place and size, and the tests read back the rectangles that
 * result. A move or resize asked of the inner parts travels outward, to an enclosing titled view
 * or to the container, for which a recording view stands in.
 */
#include "editor/titledview.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/titlebar.h"
#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/container.h"

namespace qel {

// A container that notes which views it is asked to move.
class MoveRecorder : public View {
    QEL_CLASS(MoveRecorder, View)
public:
    View* interactiveMove(View* v) override {
        moved.push_back(v);
        return this;
    }
    std::vector<View*> moved;
};
QEL_DEFINE_CLASS(MoveRecorder, nullptr);

namespace {

class TitledViewTest : public WidgetTest {
protected:
    // A view's name is its model's.
    static View* named(const char* name) {
        auto* v = StringView::new_();
        v->privateModel(Container::ofType(EVAL_REAL)->name(name));
        return v;
    }
    TitledView* titled(PackedPoint origin, PackedPoint extent, const char* clientName) {
        auto* t = static_cast<TitledView*>(TitledView::new_());
        t->clientView(named(clientName));
        t->outsideOrigin(origin);
        t->outsideExtent(extent);
        return t;
    }
};

TEST_F(TitledViewTest, TheBarTopsTheClientAndWithoutABarTheClientTakesTheWholeInside) {
    TitledView* t = titled({10, 10}, {200, 120}, "Client");
    View* client = t->clientView();
    const int bar = t->titleBar()->outsideExtent().y();
    // With a bar of no height the sums below would hold even if the client covered the bar, so the
    // test ends here in that case.
    ASSERT_GT(bar, 0);
    EXPECT_EQ(t->titleBar()->outsideOrigin(), t->origin());
    EXPECT_EQ(client->outsideOrigin(), t->origin() + PackedPoint(0, bar));
    EXPECT_EQ(client->outsideExtent(), t->extent() - PackedPoint(0, bar));
    EXPECT_STREQ(t->titleBar()->str(), "Client");

    t->disableTitleBar();
    // Setting the extent to its own value lays the parts out again, now without the bar.
    t->extent(t->extent());
    EXPECT_EQ(t->titleBar(), nullptr);
    EXPECT_EQ(client->outsideOrigin(), t->origin());
    EXPECT_EQ(client->outsideExtent(), t->extent());
    EXPECT_EQ(t->minimumClientWidth(), 0);
    t->free();
}

TEST_F(TitledViewTest, ANewClientNamesTheBarOnlyWithoutAModel) {
    TitledView* t = titled({0, 0}, {200, 100}, "First");
    View* second = named("Second");
    View* first = t->clientView();
    t->setClientView(second);
    EXPECT_EQ(first->superView(), nullptr) << "the old client is detached, not freed";
    EXPECT_STREQ(t->titleBar()->str(), "Second");
    // A detached client belongs to the test again and is freed here; the client still in place is
    // left to the titled view.
    first->free();

    DepObject* model = DepObject::new_();
    t->model(model);
    t->title("Kept");
    View* third = named("Third");
    t->clientView(third);
    EXPECT_STREQ(t->titleBar()->str(), "Kept");
    EXPECT_EQ(third->superView(), t);
    t->free();
    model->free();
}

TEST_F(TitledViewTest, ANestedTitledViewSizesAndMovesTheOuterOne) {
    TitledView* outer = titled({0, 0}, {300, 200}, "Outer");
    TitledView* inner = titled({0, 0}, {10, 10}, "Inner");
    outer->clientView(inner);
    // Lays the outer view out again, so that the inner one has its real size before its client is
    // measured.
    outer->extent(outer->extent());
    View* client = inner->clientView();
    // Growth of the innermost client passes through both views unchanged: 300 + 40 = 340 and 200 +
    // 30 = 230.
    const PackedPoint grown = client->outsideExtent() + PackedPoint(40, 30);
    inner->clientViewExtent(grown);
    EXPECT_EQ(client->outsideExtent(), grown);
    EXPECT_EQ(outer->outsideExtent(), PackedPoint(340, 230));

    const PackedPoint to = client->outsideOrigin() + PackedPoint(15, 25);
    inner->clientViewOrigin(to);
    EXPECT_EQ(client->outsideOrigin(), to);
    EXPECT_EQ(outer->outsideOrigin(), PackedPoint(15, 25));
    outer->free();
}

TEST_F(TitledViewTest, MovingTheClientMovesTheWholeAndNoOtherViewMovesIt) {
    auto* host = static_cast<MoveRecorder*>(MoveRecorder::new_());
    TitledView* t = titled({0, 0}, {200, 100}, "Client");
    t->attachTo(host);
    auto* stranger = StringView::new_();
    t->interactiveMove(stranger);
    EXPECT_TRUE(host->moved.empty());
    t->interactiveMove(t->clientView());
    EXPECT_TRUE(t->leftButtonDown());
    // Both the request for the client and the press name the titled view as the one to move, never
    // the client, hence t twice.
    EXPECT_EQ(host->moved, (std::vector<View*>{t, t}));
    stranger->free();
    t->free();
    host->free();
}

}  // namespace
}  // namespace qel
