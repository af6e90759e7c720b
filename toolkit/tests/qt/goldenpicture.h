#pragma once

// Comparing a drawn picture with its golden PNG in the test data. Text rasterises
// differently from one font build to the next: where the text test holds only the
// amount of ink is compared (within a quarter); every other pixel is exact. A mismatch
// fails the test and saves the picture in the test's temporary folder.

#include <QImage>

#include <functional>

namespace qel {

void expectGoldenPicture(const QImage& actual, const char* name, const std::function<bool(int x, int y)>& inText,
                         QRgb background);

}  // namespace qel
