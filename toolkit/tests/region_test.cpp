#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "toolkit/region.h"

namespace qel {
namespace {

using P = PackedPoint;

// The rectangles as "x,y-right,bottom", sorted: the order of the list has no meaning.
std::vector<std::string> rects(const Region* r) {
    std::vector<std::string> out;
    for (int i = 0; i < r->size(); ++i) {
        const RegionRect& e = r->rectList()[i];
        out.push_back(std::to_string(e.x) + "," + std::to_string(e.y) + "-" + std::to_string(e.x + e.width - 1) +
                      "," + std::to_string(e.y + e.height - 1));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Pixels counted once for every rectangle holding them.
int coverage(const Region* r, int x, int y) {
    int n = 0;
    for (int i = 0; i < r->size(); ++i) {
        const RegionRect& e = r->rectList()[i];
        n += x >= e.x && x < e.x + e.width && y >= e.y && y < e.y + e.height;
    }
    return n;
}

using Strings = std::vector<std::string>;

class RegionTest : public ::testing::Test {
protected:
    void TearDown() override { region->free(); }
    Region* region = Region::new_();
};

TEST_F(RegionTest, AddGivesTheListedRectangleSets) {
    struct Case {
        std::vector<std::array<int, 4>> adds;
        Strings result;
    };
    const Case cases[] = {
        // Same rows, touching columns: merged.
        {{{0, 0, 9, 9}, {10, 0, 19, 9}}, {"0,0-19,9"}},
        // Same columns, overlapping rows: merged.
        {{{0, 0, 9, 9}, {0, 5, 9, 14}}, {"0,0-9,14"}},
        // Bottom and right of the held one inside the new one: split in two.
        {{{0, 0, 9, 9}, {5, 5, 14, 14}}, {"0,0-9,9", "10,5-14,14", "5,10-9,14"}},
        // The new one holds the old: the old goes.
        {{{2, 2, 3, 3}, {0, 0, 9, 9}}, {"0,0-9,9"}},
        // A bar across a taller rectangle: the bar is cut into its two outer parts.
        {{{4, 0, 5, 9}, {0, 4, 9, 5}}, {"0,4-3,5", "4,0-5,9", "6,4-9,5"}},
        // Left, right and bottom of the held one inside: it keeps its top rows.
        {{{2, 0, 7, 5}, {0, 3, 9, 9}}, {"0,3-9,9", "2,0-7,2"}},
        // Top, left and right inside: it keeps its bottom rows.
        {{{2, 4, 7, 9}, {0, 0, 9, 5}}, {"0,0-9,5", "2,6-7,9"}},
        // Top, bottom and right inside: it keeps its left columns.
        {{{0, 2, 5, 7}, {3, 0, 9, 9}}, {"0,2-2,7", "3,0-9,9"}},
        // Top, bottom and left inside: it keeps its right columns.
        {{{4, 2, 9, 7}, {0, 0, 6, 9}}, {"0,0-6,9", "7,2-9,7"}},
    };
    for (const Case& c : cases) {
        region->clear();
        for (const auto& a : c.adds) region->add(a[0], a[1], a[2], a[3]);
        EXPECT_EQ(rects(region), c.result);
        for (int y = -1; y < 16; ++y)
            for (int x = -1; x < 21; ++x) ASSERT_LE(coverage(region, x, y), 1) << x << "," << y;
    }
}

TEST_F(RegionTest, AddAnswersNilForEmptyOrHeldRectangles) {
    EXPECT_EQ(region->add(P(5, 5), P(4, 9)), nullptr);
    EXPECT_EQ(region->size(), 0);
    EXPECT_EQ(region->add(P(0, 0), P(9, 9)), region);
    EXPECT_EQ(region->add(P(2, 2), P(5, 5)), nullptr);
    EXPECT_EQ(rects(region), Strings{"0,0-9,9"});
}

TEST_F(RegionTest, ManyOverlappingAddsKeepEveryPixelOnce) {
    auto left = [](int i) { return (i * 7) % 23; };
    auto top = [](int i) { return (i * 11) % 19; };
    for (int i = 0; i < 40; ++i) region->add(left(i), top(i), left(i) + 3 + i % 5, top(i) + 2 + i % 3);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 35; ++x) {
            bool inAny = false;
            for (int i = 0; i < 40; ++i)
                inAny |= x >= left(i) && x <= left(i) + 3 + i % 5 && y >= top(i) && y <= top(i) + 2 + i % 3;
            ASSERT_EQ(coverage(region, x, y), inAny ? 1 : 0) << x << "," << y;
        }
    EXPECT_GE(region->capacity(), region->size());
}

TEST_F(RegionTest, SubtractingLeavesExactlyThePixelsNotCut) {
    region->add(0, 0, 29, 19);
    region->add(10, 15, 39, 29);
    auto left = [](int i) { return (i * 13) % 37; };
    auto top = [](int i) { return (i * 5) % 27; };
    for (int i = 0; i < 12; ++i) region->subtract(left(i), top(i), left(i) + i % 4, top(i) + 1 + i % 6);
    for (int y = -1; y < 32; ++y)
        for (int x = -1; x < 42; ++x) {
            bool in = (x <= 29 && y <= 19 && x >= 0 && y >= 0) || (x >= 10 && x <= 39 && y >= 15 && y <= 29);
            for (int i = 0; i < 12; ++i)
                in &= !(x >= left(i) && x <= left(i) + i % 4 && y >= top(i) && y <= top(i) + 1 + i % 6);
            ASSERT_EQ(coverage(region, x, y), in ? 1 : 0) << x << "," << y;
        }
}

TEST_F(RegionTest, SubtractCutsOutTheRectangle) {
    region->add(0, 0, 9, 9);
    EXPECT_EQ(region->subtract(3, 3, 6, 6), region);
    EXPECT_EQ(rects(region), (Strings{"0,0-2,9", "3,0-6,2", "3,7-6,9", "7,0-9,9"}));
    EXPECT_EQ(region->subtract(P(0, 0), P(-1, 9)), nullptr);
    region->subtract(-5, -5, 50, 50);
    EXPECT_EQ(region->size(), 0);
}

// A rectangle that shares only an edge column or row with the cut loses it as well.
TEST_F(RegionTest, SubtractCutsSharedEdges) {
    region->add(0, 0, 9, 9);
    region->subtract(9, 0, 20, 20);
    EXPECT_EQ(rects(region), Strings{"0,0-8,9"});
    region->subtract(-5, 0, 20, 0);
    EXPECT_EQ(rects(region), Strings{"0,1-8,9"});
}

TEST_F(RegionTest, CapacityRectAtAndOffset) {
    EXPECT_EQ(region->capacity(), 0);
    region->capacity(0);
    EXPECT_EQ(region->capacity(), 10);
    region->capacity(4);
    EXPECT_EQ(region->capacity(), 10);
    for (int i = 0; i < 11; ++i) region->add(i * 10, 0, i * 10 + 4, 4);
    EXPECT_EQ(region->capacity(), 20);
    EXPECT_NE(region->rectAt(10), nullptr);
    EXPECT_EQ(region->rectAt(11), nullptr);
    EXPECT_EQ(region->rectAt(-1), nullptr);
    region->clear();
    EXPECT_EQ(region->size(), 0);
    EXPECT_EQ(region->capacity(), 20);
    region->add(32760, 0, 32767, 3);
    region->offset({10, -2});
    EXPECT_EQ(region->rectAt(0)->x, -32766);
    EXPECT_EQ(region->rectAt(0)->y, -2);
}

TEST_F(RegionTest, CopyAreaWithinAndCopy) {
    region->add(0, 0, 9, 9);
    region->add(20, 0, 29, 9);
    Region* part = region->copyAreaWithin({5, 5}, {24, 20});
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(rects(part), (Strings{"20,5-24,9", "5,5-9,9"}));
    part->free();
    EXPECT_EQ(region->copyAreaWithin({11, 0}, {18, 9}), nullptr);
    auto* twin = static_cast<Region*>(region->copy());
    region->clear();
    EXPECT_EQ(rects(twin), (Strings{"0,0-9,9", "20,0-29,9"}));
    EXPECT_EQ(twin->capacity(), region->capacity());
    twin->free();
}

}  // namespace
}  // namespace qel
