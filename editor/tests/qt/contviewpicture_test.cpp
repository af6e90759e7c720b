#include <gtest/gtest.h>

#include <vector>

#include "editor/contview.h"
#include "editor/tests/qt/goldenpicture.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "values/tests/mathtesting.h"

namespace qel {
namespace {

// A 5 x 3 Real matrix with its index labels, as the alphanumeric display shows it.
TEST_F(ScreenDriverTest, ARealMatrixMatchesItsGoldenPicture) {
    ASSERT_NE(driver, nullptr);
    ContView* view = ContView::new_();
    view->privateModel(realMatrix(5, 3, {0, 1.5, -2, 3.25, 40, 5e6, -0.125, 7, 8.5, 9, 10, 1e-3, 12, -13, 14.75}));
    view->backgroundColorIndex(driver->allocColorByName("White"));
    view->reLayout();
    view->outsideOrigin({0, 0});
    view->outsideExtent({316, 130});
    view->attachTo(driver);
    expectGoldenPictureOf(driver, view, "contview.png");
    view->free();
}

}  // namespace
}  // namespace qel
