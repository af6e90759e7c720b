/*
 * Compares a drawn picture with a stored one in a single pass, counting mismatches outside the
 * text and ink inside it, then judges the totals once. The sizes must agree first, since the loop
 * reads both pictures at the same coordinates. A golden file that can't be loaded has size 0 by 0
 * and fails there.
 */
#include "toolkit/tests/qt/goldenpicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/testsupport/testpaths.h"

namespace qel {

void expectGoldenPicture(const QImage& actual, const char* name, const std::function<bool(int x, int y)>& inText,
                         QRgb background) {
    const std::string saved = ::testing::TempDir() + name;
    const auto keep = [&] { return actual.save(QString::fromStdString(saved)) ? saved : "(not saved)"; };
    const QImage golden = QImage(QString::fromStdString(std::string(testDataDir()) + "/" + name))
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), actual.size()) << "picture saved as " << keep();
    int differing = 0, inkActual = 0, inkGolden = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            if (inText(x, y)) {
                inkActual += actual.pixel(x, y) != background;
                inkGolden += golden.pixel(x, y) != background;
            } else {
                differing += actual.pixel(x, y) != golden.pixel(x, y);
            }
        }
    // With 100 golden ink pixels, 75 to 125 pass; below 4 the division gives 0 and the counts must
    // be equal.
    if (differing != 0 || std::abs(inkActual - inkGolden) > inkGolden / 4)
        ADD_FAILURE() << differing << " pixels differ, ink " << inkActual << " against " << inkGolden
                      << "; picture saved as " << keep();
}

}  // namespace qel
