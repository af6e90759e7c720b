/*
 * Compares a picture of a view with a stored one, strictly outside text and loosely inside it.
 * expectGoldenPictureOf() walks the view tree for boxes that hold text, takes the picture and
 * passes both on. Pixels outside the boxes must be equal, while each box need only hold about the
 * same amount of ink, so that small differences in how letters are drawn do not fail a test. With
 * QEL_WRITE_GOLDEN set, the stored picture is written instead.
 */
#include "editor/tests/qt/goldenpicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "editor/contview.h"
#include "editor/iconview.h"
#include "editor/termview.h"
#include "editor/titlebar.h"
#include "runtime/collection.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menubarview.h"
#include "toolkit/pixmapview.h"
#include "toolkit/rolodex.h"
#include "toolkit/simpletext.h"
#include "toolkit/statusbar.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"

namespace qel {

// Takes the most frequent colour as the background and counts the rest: a 10 by 4 box with 33
// white pixels has 40 - 33 = 7. A box of one colour, or an empty one, gives 0. The box must lie
// inside the image.
int inkIn(const QImage& image, const QRect& r) {
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    return r.width() * r.height() - most;
}

// Adds the boxes of v and, by recursion, of its subviews. They are used as picture coordinates
// without a shift, which fits a view whose outside origin is (0, 0). Boxes may overlap.
void collectTextBoxes(View* v, std::vector<QRect>& masked) {
    const bool text = v->isKindOf(Button::classRecord()) || v->isKindOf(StringView::classRecord()) ||
                      v->isKindOf(BiStateControl::classRecord()) ||
                      v->isKindOf(SimpleText::classRecord()) || v->isKindOf(TitleBar::classRecord()) ||
                      v->isKindOf(MenuBarView::classRecord()) || v->isKindOf(StatusBar::classRecord());
    if (text) masked.push_back(QRect(v->outsideLeft(), v->outsideTop(), v->outsideWidth(), v->outsideHeight()));
    if (v->isKindOf(TermView::classRecord()))
        masked.push_back(QRect(v->outsideLeft(), v->outsideTop(), v->outsideWidth(), v->outsideHeight()));
    if (auto* icon = dynamic_cast<IconView*>(v)) {
        // The label lies below the picture.
        PixmapView* picture = icon->pixmapView();
        // For an icon view from 40 to 90 with a picture from 40 to 72, the box starts at 72 and is
        // 18 high. Without a picture the whole icon view is masked.
        const int top = picture ? picture->outsideTop() + picture->outsideHeight() : v->outsideTop();
        masked.push_back(QRect(v->outsideLeft(), top, v->outsideWidth(), v->outsideTop() + v->outsideHeight() - top));
    }
    if (auto* group = dynamic_cast<TitledVG*>(v))
        masked.push_back(QRect(v->outsideLeft(), v->outsideTop(), v->outsideWidth(), group->heightOfTitle() + 1));
    // A container view's cells and labels fill its inside; its border is exact.
    if (v->isKindOf(ContView::classRecord())) masked.push_back(QRect(v->left(), v->top(), v->width(), v->height()));
    if (v->isKindOf(RoloDex::classRecord()))
        masked.push_back(QRect(v->outsideLeft(), v->outsideTop(), v->outsideWidth(), 30));
    for (int i = 0; v->subViews() && i < v->subViews()->size(); ++i)
        collectTextBoxes(static_cast<View*>(v->subViews()->at(i)), masked);
}

void expectGoldenPicture(const QImage& actual, const std::vector<QRect>& masked, const char* fileName) {
    const std::string saved = ::testing::TempDir() + fileName;
    // Saves only when called, which happens while a failure message is being built, so a passing
    // test leaves no picture behind.
    const auto keep = [&] { return actual.save(QString::fromStdString(saved)) ? saved : "(not saved)"; };
    const std::string golden = std::string(testDataDir()) + "/" + fileName;
    // The variable's presence is enough, whatever its value; such a run compares nothing.
    if (std::getenv("QEL_WRITE_GOLDEN")) {
        ASSERT_TRUE(actual.save(QString::fromStdString(golden)));
        return;
    }
    const QImage expected = QImage(QString::fromStdString(golden)).convertToFormat(QImage::Format_RGB32);
    // A stored picture that cannot be read has size 0 by 0 and fails here. Equal sizes also let
    // the loops below read both images at the same coordinates.
    ASSERT_EQ(expected.size(), actual.size()) << "picture saved as " << keep();
    const QRect all(0, 0, actual.width(), actual.height());
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            bool inText = false;
            for (const QRect& r : masked) inText |= r.contains(x, y);
            if (!inText) differing += actual.pixel(x, y) != expected.pixel(x, y);
        }
    int inkOff = 0;
    for (const QRect& r : masked) {
        // A view may reach past the picture's edge, and inkIn() must not read there.
        const QRect box = r.intersected(all);
        const int a = inkIn(actual, box), g = inkIn(expected, box);
        // The margin is a quarter of the stored ink plus 4: for 100 it is 29, so 130 fails and 129
        // passes. The 4 leaves some room when the stored box is nearly empty.
        if (std::abs(a - g) > g / 4 + 4) ++inkOff;
    }
    if (differing != 0 || inkOff != 0)
        ADD_FAILURE() << differing << " pixels differ outside the text, " << inkOff
                      << " text boxes have another amount of ink; picture saved as " << keep();
}

void expectGoldenPictureOf(DispDriver* d, View* v, const char* fileName) {
    std::vector<QRect> masked;
    collectTextBoxes(v, masked);
    auto* picture = static_cast<QImage*>(d->getImage(v));
    // A failure ends just this function, so the calling test still reaches its own clean-up.
    ASSERT_NE(picture, nullptr);
    const QImage actual = picture->convertToFormat(QImage::Format_RGB32);
    d->freeInternalImage(picture);
    expectGoldenPicture(actual, masked, fileName);
}

}  // namespace qel
