/*
 * Compares StraightLines, which colours upright and level lines, with what QPainter draws for the
 * same lines. Two copies of one noisy picture get the same pen, window and clip from prepare; one
 * is drawn by the painter, the other by fill, and they must end up equal. The other tests cover
 * the limits: fill answers false for a slanted line and changes nothing, and ready answers false
 * for painter states and pixel formats that a plain copy of the colour cannot match.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/straightlines.h"

namespace qel {
namespace {

using P = PackedPoint;

// The last column is 39 and the last row 29, which is why the cases use those numbers and the ones
// just past them.
constexpr int width = 40, height = 30;

// Every pixel differs from its neighbours, so a pixel coloured one off shows.
QImage speckled(QImage::Format format) {
    QImage image(width, height, format);
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A fixed seed gives the same noise in each run, and the unsigned product may wrap
            // without harm. The top byte of the pixel is set to full opacity, so the same value is
            // valid in the premultiplied format too.
            seed = seed * 1103515245 + 12345;
            image.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return image;
}

// The pen and the window origin as the window driver sets them.
void prepare(QPainter& painter, const QRegion* clip, QPoint origin, qreal penWidth) {
    QPen pen(QColor::fromRgb(0xFF2060A0u));
    pen.setWidthF(penWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The window is as large as the image, so it shifts drawing without scaling it. With the
    // origin at (-3, 2), the point (13, 2) lands on pixel (16, 0).
    painter.setWindow(origin.x(), origin.y(), width, height);
    // No clip at all is different from an empty region: the first lets everything through, the
    // second nothing.
    if (!clip) return;
    painter.setClipping(true);
    // Set after the window, because the painter reads the region in the coordinates in force at
    // this moment; the clip moves with the origin.
    painter.setClipRegion(*clip);
}

struct Case {
    const char* name;
    std::vector<std::pair<P, P>> lines;
    std::vector<QRect> clip;  // none: no clipping
    QPoint origin;
};

std::vector<Case> cases() {
    const QRect inner(5, 4, 20, 15);  // columns 5..24, rows 4..18
    // Lines run in both directions, shrink to single points and lie on each side of every edge of
    // the inner clip, where a fill that is one pixel off would show. The longest runs from -32768
    // to 32767, the ends of the signed 16-bit range, so its length does not fit in 16 bits.
    return {
        {"down and up", {{{3, 2}, {3, 12}}, {{8, 20}, {8, 6}}, {{39, 0}, {39, 29}}}, {}, {}},
        {"across both ways", {{{2, 5}, {30, 5}}, {{30, 9}, {2, 9}}, {{0, 29}, {39, 29}}}, {}, {}},
        {"points", {{{6, 6}, {6, 6}}, {{0, 0}, {0, 0}}, {{39, 29}, {39, 29}}}, {}, {}},
        {"past the image's edges", {{{-5, -9}, {-5, 40}}, {{10, -30}, {10, 3}}, {{12, 25}, {12, 300}},
                                    {{-100, 7}, {100, 7}}, {{40, 3}, {40, 3}}, {{-1, -1}, {-1, -1}},
                                    {{15, -3}, {15, -1}}, {{-32768, 8}, {32767, 8}}}, {}, {}},
        {"on the clip's edges", {{{4, 0}, {4, 30}}, {{5, 0}, {5, 30}}, {{24, 0}, {24, 30}}, {{25, 0}, {25, 30}},
                                 {{10, 4}, {10, 5}}, {{11, 18}, {11, 19}}, {{12, 19}, {12, 25}}, {{13, 0}, {13, 4}},
                                 {{0, 4}, {40, 4}}, {{0, 18}, {40, 18}}, {{0, 19}, {40, 19}}, {{5, 10}, {4, 10}},
                                 {{24, 11}, {25, 11}}, {{5, 4}, {5, 4}}, {{24, 18}, {24, 18}}, {{25, 18}, {25, 18}}},
         {inner}, {}},
        {"outside the clip", {{{1, 0}, {1, 29}}, {{30, 2}, {30, 20}}, {{0, 1}, {39, 1}}, {{2, 2}, {2, 2}}},
         {inner}, {}},
        {"several clip rectangles", {{{6, 0}, {6, 30}}, {{12, 29}, {12, 0}}, {{0, 8}, {40, 8}}, {{33, 0}, {33, 30}},
                                     {{0, 20}, {40, 20}}, {{18, 22}, {18, 22}}},
         {QRect(2, 2, 8, 8), QRect(14, 5, 6, 20), QRect(4, 18, 30, 4), QRect(31, 0, 9, 30)}, {}},
        {"a clip that lets nothing through", {{{6, 0}, {6, 30}}, {{0, 8}, {40, 8}}}, {QRect()}, {}},
        {"window origin moved", {{{13, 2}, {13, 20}}, {{0, 9}, {30, 9}}, {{-2, -3}, {-2, 10}}, {{7, 7}, {7, 7}}},
         {QRect(-4, 0, 20, 12)}, QPoint(-3, 2)},
    };
}

// Three formats, two pen widths and nine cases make 54 comparisons. A pen of width 0 is Qt's
// cosmetic pen, which is also drawn one pixel wide.
TEST(StraightLines, ColourTheSamePixelsAsThePainter) {
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32})
        for (const qreal penWidth : {1.0, 0.0})
            for (const Case& c : cases()) {
                QRegion region;
                for (const QRect& r : c.clip) region += r;
                // The list decides whether there is a clip, not the region built from it. A list
                // holding one empty rectangle thus gives an empty region that lets nothing
                // through.
                const QRegion* clip = c.clip.empty() ? nullptr : &region;
                QImage expected = speckled(format), got = expected.copy();
                {
                    QPainter painter(&expected);
                    prepare(painter, clip, c.origin, penWidth);
                    for (const auto& [a, b] : c.lines) painter.drawLine(a.x(), a.y(), b.x(), b.y());
                }
                {
                    // The inner block ends the painter before the images are compared, and
                    // straight, which was built on the painter, goes before it.
                    QPainter painter(&got);
                    prepare(painter, clip, c.origin, penWidth);
                    StraightLines straight(painter);
                    ASSERT_TRUE(straight.ready()) << c.name;
                    // True means the line was dealt with, even where it lies wholly outside the
                    // clip or the image and colours no pixel.
                    for (const auto& [a, b] : c.lines) EXPECT_TRUE(straight.fill(a, b)) << c.name;
                }
                EXPECT_EQ(got, expected) << c.name << ", format " << format << ", pen width " << penWidth;
            }
}

TEST(StraightLines, ASlantedLineIsLeftToThePainter) {
    QImage image = speckled(QImage::Format_RGB32);
    const QImage before = image.copy();
    QPainter painter(&image);
    prepare(painter, nullptr, {}, 1);
    StraightLines straight(painter);
    ASSERT_TRUE(straight.ready());
    // The ends differ in both x and y. The false answer tells the caller to draw the line with the
    // painter, so no pixel may have been touched.
    EXPECT_FALSE(straight.fill({2, 2}, {3, 10}));
    painter.end();
    EXPECT_EQ(image, before);
}

// Each of these would colour other pixels, or blend them, than a plain copy of the colour.
TEST(StraightLines, IsNotReadyWhereThePainterWouldColourOtherwise) {
    const std::vector<std::pair<std::string, std::function<void(QPainter&)>>> states = {
        {"exclusive or", [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
        {"dashed", [](QPainter& p) {
             QPen pen = p.pen();
             pen.setDashPattern({3, 3});
             p.setPen(pen);
         }},
        {"two pixels wide", [](QPainter& p) {
             QPen pen = p.pen();
             pen.setWidth(2);
             p.setPen(pen);
         }},
        {"see-through colour", [](QPainter& p) { p.setPen(QColor(10, 20, 30, 128)); }},
        {"antialiased", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }},
        {"half opaque", [](QPainter& p) { p.setOpacity(0.5); }},
        {"scaled", [](QPainter& p) { p.scale(2, 2); }},
        {"shifted by half a pixel", [](QPainter& p) { p.translate(0.5, 0); }},
    };
    for (const auto& [name, change] : states) {
        QImage image = speckled(QImage::Format_RGB32);
        QPainter painter(&image);
        prepare(painter, nullptr, {}, 1);
        // Comes after prepare, which sets a pen that would be accepted. Each state departs from
        // that in one respect, so a failure points to the state named.
        change(painter);
        EXPECT_FALSE(StraightLines(painter).ready()) << name;
    }
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB16}) {
        QImage image(width, height, format);
        // A new QImage has undefined contents, so it is filled before use.
        image.fill(0);
        QPainter painter(&image);
        prepare(painter, nullptr, {}, 1);
        // These formats hold a pixel in 24 and 16 bits, unlike the 32-bit formats that the
        // comparison test accepts.
        EXPECT_FALSE(StraightLines(painter).ready()) << "format " << format;
    }
}

}  // namespace
}  // namespace qel
