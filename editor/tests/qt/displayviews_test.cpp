/*
 * Checks that the open views of two display objects really draw their value, without a stored
 * picture. inkOf() takes a picture of the view, cuts out the box that shows the value and counts
 * its ink with inkIn(). Each test measures the box, changes the model and expects more ink than
 * before, so fonts and exact pixels do not matter.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "editor/ptextdisplay.h"
#include "editor/ptoggle.h"
#include "editor/tests/qt/goldenpicture.h"
#include "kinds/alphanumeric.h"
#include "kinds/toggle.h"
#include "model/inputterm.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/textview.h"
#include "values/cstring.h"
#include "values/longint.h"

namespace qel {
namespace {

// What the open views draw, measured as ink inside the box that shows the value.
class DisplayPictures : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
    }
    // The ink of v's picture in the box of that origin and extent, both on the screen.
    int inkOf(View* v, PackedPoint origin, PackedPoint extent) {
        auto* picture = static_cast<QImage*>(driver->getImage(v));
        EXPECT_NE(picture, nullptr);
        // A function that returns a value cannot use ASSERT, so the failure is recorded above and
        // -1 is returned, which no real box gives.
        if (!picture) return -1;
        const QImage image = picture->convertToFormat(QImage::Format_RGB32);
        driver->freeInternalImage(picture);
        // The picture starts at the view's outside origin: a box at (12, 8) in a view at (10, 5)
        // is read from (2, 3).
        const PackedPoint o = origin - v->outsideOrigin();
        return inkIn(image, QRect(o.x(), o.y(), extent.x(), extent.y()));
    }
    int inkOf(View* v, View* box) { return inkOf(v, box->origin(), box->extent()); }
};

TEST_F(DisplayPictures, TheAlphaNumericDrawsTheTextOfEachValue) {
    ASSERT_NE(driver, nullptr);
    Owned<AlphaNumeric> m(static_cast<AlphaNumeric*>(AlphaNumeric::new_()));
    m->addInput()->name("Data");
    // Declared after the model, so it is destroyed first, while the model it shows still exists.
    Owned<PAlphaNumeric> v(static_cast<PAlphaNumeric*>(PAlphaNumeric::new_()));
    v->model(m.get());
    v->outsideExtent({160, 40});
    int before = inkOf(v.get(), v->textView());
    EXPECT_EQ(before, 0);
    for (const char* text : {"7", "12345678"}) {
        Owned<Container> value(static_cast<CString*>(CString::new_())->strValue(text));
        m->inputAt(1)->signal(value.get());
        m->execute();
        // Takes the value off the input before its owner lets go of it at the end of the pass.
        m->inputAt(1)->signal(nullptr);
        const int ink = inkOf(v.get(), v->textView());
        EXPECT_GT(ink, before) << text;
        // Raises the bar for the next text: "7" must beat the empty box, and "12345678" must beat
        // "7".
        before = ink;
    }
}

TEST_F(DisplayPictures, TheToggleMarksItsBoxWhenOn) {
    ASSERT_NE(driver, nullptr);
    Owned<Toggle> m(static_cast<Toggle*>(Toggle::new_()));
    m->dataContainer(static_cast<LongInt*>(LongInt::new_())->longValue(0));
    Owned<PToggle> v(static_cast<PToggle*>(PToggle::new_()));
    v->model(m.get());
    v->outsideExtent({120, 30});
    auto* box = dynamic_cast<CheckBox*>(v->switchView());
    ASSERT_NE(box, nullptr);
    PackedPoint o, e;
    box->boxOriginExtent(*driver, &o, &e);
    // Inside the box's own border.
    auto boxInk = [&] { return inkOf(v.get(), o + PackedPoint(2, 2), e - PackedPoint(4, 4)); };
    // The inset of 2 on each side takes 4 off the extent, so a box 14 wide is measured over 10.
    const int off = boxInk();
    m->switchTo(true);
    EXPECT_GT(boxInk(), off);
}

}  // namespace
}  // namespace qel
