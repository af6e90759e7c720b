#include "engine/coderefs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qel {
namespace {

// The table never follows what it names, so addresses inside one buffer stand for
// objects cut side by side, a page apart, or anywhere between.
struct Keys {
    std::size_t stride;
    std::vector<char> memory;
    Keys(std::size_t stride, int count) : stride(stride), memory(stride * static_cast<std::size_t>(count) + 16) {}
    Object* operator()(int k) { return reinterpret_cast<Object*>(memory.data() + stride * static_cast<std::size_t>(k)); }
};

// Thousands of objects, some freed and their addresses used again, as a large program's
// compile and its edits name them: each keeps the index of its first use while named.
TEST(CodeRefs, EveryObjectKeepsItsIndexThroughGrowingForgettingAndReuse) {
    struct Case {
        const char* what;
        std::size_t stride;
        std::size_t reserved;
    };
    const Case cases[] = {{"side by side", 16, 0}, {"a page apart", 4096, 0}, {"room made first", 48, 3000}};
    constexpr int n = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys key(c.stride, 2 * n);
        CodeRefs refs;
        if (c.reserved) refs.reserve(c.reserved);
        for (int k = 0; k < n; ++k) {
            bool added = false;
            ASSERT_EQ(refs.add(key(k), added), k);
            EXPECT_TRUE(added);
            ASSERT_EQ(refs.add(key(k / 2), added), k / 2);
            EXPECT_FALSE(added);
        }
        // Every third object is freed: its index names nothing, the others' stay.
        for (int k = 0; k < n; k += 3) refs.forget(key(k));
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(refs.names(key(k)), k % 3 != 0) << k;
            EXPECT_EQ(refs.object(k), k % 3 ? key(k) : nullptr) << k;
        }
        // A new object at a freed one's address is named afresh, beside as many new ones.
        std::vector<std::int32_t> again;
        for (int k = 0; k < n; k += 3) {
            bool added = false;
            again.push_back(refs.add(key(k), added));
            EXPECT_TRUE(added);
            EXPECT_EQ(again.back(), refs.size() - 1);
            const std::int32_t fresh = refs.add(key(n + k));
            EXPECT_EQ(fresh, refs.size() - 1);
        }
        for (int k = 0; k < n; ++k) {
            bool added = true;
            const std::int32_t expected = k % 3 ? k : again[static_cast<std::size_t>(k / 3)];
            EXPECT_EQ(refs.add(key(k), added), expected) << k;
            EXPECT_FALSE(added);
            EXPECT_EQ(refs.object(expected), key(k));
        }
        EXPECT_EQ(refs.size(), n + 2 * static_cast<std::int32_t>(again.size()));
    }
}

TEST(CodeRefs, RowsAndNilShareTheIndicesWithObjects) {
    Keys key(16, 4);
    CodeRefs refs;
    const auto* row = reinterpret_cast<const FuncTableRow*>(key(1));
    EXPECT_EQ(refs.add(key(0)), 0);
    EXPECT_EQ(refs.add(row), 1);
    EXPECT_TRUE(refs.isRow(1));
    EXPECT_FALSE(refs.isObject(1));
    EXPECT_EQ(refs.row(1), row);
    // Nil matches the first entry naming no object: here the row's.
    EXPECT_EQ(refs.add(static_cast<Object*>(nullptr)), 1);
    EXPECT_FALSE(refs.names(nullptr));
    EXPECT_EQ(refs.add(row), 1);
    EXPECT_EQ(refs.size(), 2);
    refs.clear();
    EXPECT_EQ(refs.size(), 0);
    EXPECT_FALSE(refs.names(key(0)));
    EXPECT_EQ(refs.add(key(2)), 0);
}

}  // namespace
}  // namespace qel
