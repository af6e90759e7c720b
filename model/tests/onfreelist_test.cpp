#include "model/onfreelist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel {
namespace {

// Receivers are never called by the list, so stand-ins named by letter do.
Object* receiver(char name) {
    static char cells[26];
    return reinterpret_cast<Object*>(&cells[name - 'A']);
}

std::string watcherNames(const OnFreeList& list) {
    std::string out;
    list.forEach([&](const OnFree& e) {
        out += static_cast<char>('A' + (reinterpret_cast<char*>(e.receiver) - reinterpret_cast<char*>(receiver('A'))));
        out += std::to_string(e.selector);
    });
    return out;
}

// Steps: "+X" adds X with selector 1..n in the order added, "-X" cancels X.
struct Case {
    std::vector<std::string> steps;
    const char* left;
    bool onHeap;
};

TEST(OnFreeListTest, WatchersStayInTheOrderTheyAskedWhateverIsCancelled) {
    const Case cases[] = {
        {{"+A"}, "A1", false},
        {{"+A", "+B", "+C"}, "A1B2C3", true},
        {{"+A", "+B", "+C", "-A"}, "B2C3", true},
        {{"+A", "+B", "+C", "-B"}, "A1C3", true},
        {{"+A", "+B", "-B"}, "A1", false},
        {{"+A", "+B", "-A"}, "B2", false},
        {{"+A", "+B", "-A", "-B", "+C"}, "C5", false},
        {{"+A", "+B", "-X"}, "A1B2", true},
        {{"-A"}, "", false},
    };
    for (const Case& c : cases) {
        OnFreeList list;
        SelectorId next = 1;
        std::string trace;
        for (const std::string& step : c.steps) {
            trace += step + " ";
            if (step[0] == '+') list.add({receiver(step[1]), next++});
            else list.remove(receiver(step[1]));
            // Every step counts, so a selector names the step that added it.
            if (step[0] == '-') ++next;
        }
        EXPECT_EQ(watcherNames(list), c.left) << trace;
        EXPECT_EQ(list.size(), std::string(c.left).size() / 2) << trace;
        EXPECT_EQ(list.heapBytes() > 0, c.onHeap) << trace;
        for (char r : std::string("ABC"))
            EXPECT_EQ(list.has(receiver(r)), watcherNames(list).find(r) != std::string::npos) << trace << r;
    }
}

TEST(OnFreeListTest, TakingLeavesTheListEmptyForWatchersAddedMeanwhile) {
    OnFreeList list;
    list.add({receiver('A'), 1});
    list.add({receiver('B'), 2});
    OnFreeList taken = list.take();
    list.add({receiver('C'), 3});
    EXPECT_EQ(watcherNames(taken), "A1B2");
    EXPECT_EQ(watcherNames(list), "C3");
    EXPECT_EQ(list.heapBytes(), 0u);
}

// An object changing kind is copied: the copy keeps every watcher, the original its own.
TEST(OnFreeListTest, ACopyHoldsEveryWatcherOfItsOwn) {
    OnFreeList list;
    list.add({receiver('A'), 1});
    list.add({receiver('B'), 2});
    OnFreeList copy = list;
    list.remove(receiver('B'));
    OnFreeList assigned;
    assigned.add({receiver('C'), 3});
    assigned = copy;
    copy.remove(receiver('A'));
    EXPECT_EQ(watcherNames(list), "A1");
    EXPECT_EQ(watcherNames(copy), "B2");
    EXPECT_EQ(watcherNames(assigned), "A1B2");
}

}  // namespace
}  // namespace qel
