#include <gtest/gtest.h>

#include "engine/thread.h"
#include "model/tests/modeltesting.h"

namespace qel {
namespace {

// Counts the unblock a thread sends its host when it runs dry or is aborted.
class HostKind : public FakeKind {
    QEL_CLASS(HostKind, FakeKind)
public:
    void unblock() override { ++unblocked; }
    int unblocked = 0;
};
QEL_DEFINE_CLASS(HostKind, nullptr);

class ThreadTest : public ModelTest {
protected:
    Thread* thread() {
        Thread* t = make<Thread>();
        t->activate(nullptr);
        return t;
    }
};

TEST_F(ThreadTest, AQueueOfObjectsNotReadyRunsDry) {
    Thread* t = thread();
    auto* host = make<HostKind>();
    t->host(host);
    FakeKind* waiting = kindWithInputs(1);  // its input never gets a value
    t->addPingedInput(waiting, 1);
    EXPECT_EQ(t->nextDevice(), nullptr);
    EXPECT_EQ(t->returnCode(), 954);
    EXPECT_FALSE(t->isActive());
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(host->unblocked, 1);
}

TEST_F(ThreadTest, TheExecutionOrderKeepsTheLastRunOfEachObject) {
    Thread* t = thread();
    FakeKind* a = kindWithOutputs(0);
    FakeKind* b = kindWithOutputs(0);
    FakeKind* c = kindWithOutputs(0);
    for (FakeKind* d : {a, b, c, a}) {
        d->deactivate();
        ASSERT_EQ(t->executeProcessDeep(d, nullptr, false), t);
    }
    EXPECT_EQ(t->executionOrder(), (std::vector<NPortDevice*>{b, c, a}));
    EXPECT_EQ(a->executed, 2);
    // A freed object leaves the order at once.
    made.erase(std::find(made.begin(), made.end(), c));
    c->free();
    EXPECT_EQ(t->executionOrder(), (std::vector<NPortDevice*>{b, a}));
    // A copy starts an order of its own.
    auto* copy = static_cast<Thread*>(t->copy());
    made.push_back(copy);
    EXPECT_TRUE(copy->executionOrder().empty());
    EXPECT_EQ(copy->host(), nullptr);
}

TEST_F(ThreadTest, PriorityNeverFallsBelowOne) {
    Thread* t = thread();
    EXPECT_EQ(t->priority(0)->priority(), 1);
    EXPECT_EQ(t->priority(3)->priority(), 3);
}

}  // namespace
}  // namespace qel
