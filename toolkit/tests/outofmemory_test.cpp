// Toolkit objects made, copied or entered in a table while memory runs out, at any
// of the allocations involved: nothing is left behind and what existed stays whole.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "runtime/testsupport/allocationfailures.h"
#include "toolkit/color.h"
#include "toolkit/colortable.h"
#include "toolkit/fonts.h"
#include "toolkit/fonttable.h"
#include "toolkit/region.h"
#include "toolkit/tests/recordingdriver.h"
#include "toolkit/view.h"

namespace qel {
namespace {

// The checks at the end show that the failed copies did not alter their sources. In a run where no
// allocation fails, the lambda frees the copy itself, so the repeated runs do not pile up objects.
TEST(OutOfMemory, CopiesAndRegionsLeaveNothingBehind) {
    Region* region = Region::new_();
    region->add(PackedPoint(0, 0), PackedPoint(9, 9));
    // The two rectangles leave a gap from x 10 to 19. The area from 5 to 25 used below cuts into
    // both, so a partial copy has to build two pieces.
    region->add(PackedPoint(20, 0), PackedPoint(29, 9));
    Color* color = Color::new_()->name("Sky");
    Fonts* font = Fonts::new_()->name("Mono");
    View* view = View::new_();
    Region* model = Region::new_();
    // The view is handed this model, so copying the view has more to allocate than the view alone.
    // The cleanup at the end frees the view and does not free the model separately.
    view->privateModel(model);
    const std::pair<const char*, std::function<void()>> copies[] = {
        {"region", [&] { region->copy()->free(); }},
        {"part of a region", [&] { region->copyAreaWithin({5, 5}, {25, 9})->free(); }},
        {"colour", [&] { color->copy()->free(); }},
        {"font", [&] { font->copy()->free(); }},
        {"view with its own model", [&] { view->copy()->free(); }},
        {"region of a view", [&] { view->createRegion()->free(); }},
    };
    for (const auto& [name, copy] : copies) {
        SCOPED_TRACE(name);
        // A count of zero would mean that no allocation was made to fail, and the case would have
        // proved nothing.
        EXPECT_GT(expectEachAllocationFailureRaises(copy), 0);
    }
    EXPECT_EQ(region->size(), 2);
    EXPECT_STREQ(color->name(), "Sky");
    EXPECT_STREQ(font->name(), "Mono");
    EXPECT_EQ(view->model(), model);
    // The casts give the list a single element type, which the range loop needs to deduce it from
    // four different classes.
    for (Object* x : {static_cast<Object*>(region), static_cast<Object*>(color), static_cast<Object*>(font),
                      static_cast<Object*>(view)})
        x->free();
}

// Both tables hold one entry beforehand, so the additions have something to leave intact. The
// colour property refers to "Black" and the font property to index 0, entries that must exist
// before the additions run.
TEST(OutOfMemory, AnEntryThatCannotBeAddedLeavesTheTableAsItWas) {
    ColorTable* colors = ColorTable::new_();
    colors->addStdColorNamedRGB("Black", 0, 0, 0);
    FontTable* fonts = FontTable::new_();
    fonts->addStdFontNamedPointSizeBoldItalic("Mono", 10, false, false);
    const std::pair<const char*, std::function<void()>> additions[] = {
        {"standard colour", [&] { colors->addStdColorNamedRGB("Sky", 1, 2, 3); }},
        {"custom colour", [&] { colors->addCustomColorNamedRGB("Sea", 4, 5, 6); }},
        {"colour property", [&] { colors->addPropertyNamedRefersToMonoHiddenUxOnly("Edge", "Black", 0, false, false); }},
        {"standard font", [&] { fonts->addStdFontNamedPointSizeBoldItalic("Sans", 12, true, false); }},
        {"font property", [&] { fonts->addPropertyNamedIndex("Title", 0); }},
    };
    for (const auto& [name, add] : additions) {
        SCOPED_TRACE(name);
        // The sizes are added up so that one check serves additions to either table. With one
        // entry in each the first sum is 2, and it must be 3 after the first case however many
        // attempts failed in between.
        const int before = colors->size() + fonts->size();
        EXPECT_GT(expectEachAllocationFailureRaises(add), 0);
        EXPECT_EQ(colors->size() + fonts->size(), before + 1);  // only the run that succeeded added
    }
    colors->free();
    fonts->free();
}

// The same driver is initialized again after each failure, so a half-made table from an earlier
// attempt must not get in the way of the run that succeeds.
TEST(OutOfMemory, ADriverThatCannotMakeItsDefaultTablesLeavesThemNowhere) {
    RecordingDriver* driver = RecordingDriver::open({200, 100});
    EXPECT_GT(expectEachAllocationFailureRaises([&] { driver->initializeScreenDriver(); }), 0);
    ASSERT_NE(driver->colorTable(), nullptr);
    // Finding a named entry shows that the table was filled, not merely created.
    EXPECT_GE(driver->colorTable()->searchForColorNamed("Edit Field"), 0);
    ASSERT_NE(driver->fontTable(), nullptr);
    driver->free();
}

}  // namespace
}  // namespace qel
