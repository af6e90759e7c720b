#pragma once

// Pictures of views compared with their golden PNG files in the test data folder. Text
// rasterises differently from one font build to the next: inside the boxes of views
// that draw text only the amount of ink is compared; every other pixel is exact.

#include <QImage>
#include <QRect>

#include <vector>

namespace qel {

class DispDriver;
class View;

// How many pixels of the box differ from its most frequent colour.
int inkIn(const QImage& image, const QRect& r);

// The boxes of the views under v that draw text, added to masked.
void collectTextBoxes(View* v, std::vector<QRect>& masked);

// With QEL_WRITE_GOLDEN set the picture replaces the golden file; otherwise it must match
// it, and a mismatch saves it in the test's temporary folder for a look.
void expectGoldenPicture(const QImage& actual, const std::vector<QRect>& masked, const char* fileName);

// The picture of v that d draws, its text boxes masked, against the golden file.
void expectGoldenPictureOf(DispDriver* d, View* v, const char* fileName);

}  // namespace qel
