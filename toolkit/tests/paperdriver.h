#pragma once

// Printing for tests without a printer: a screen driver whose printer is paper that
// keeps, for each page printed, what lies on it: texts as 'text' x,y and other views as
// box WxH x,y, in attachment order. Text is the recording driver's, 8 pixels a byte and
// 13 high unless a test sets another height for the paper.

#include <functional>
#include <string>
#include <vector>

#include "toolkit/tests/widgetfixture.h"

namespace qel {

using Page = std::vector<std::string>;

class Paper : public RecordingDriver {
    QEL_CLASS(Paper, RecordingDriver)
public:
    static std::vector<Page> pages;
    static int textHeight;
    // Called as each page is drawn, while the printout's views stand on it.
    static std::function<void()> onRender;
    void renderPage();
    int heightOf(FontIndex) override { return textHeight; }

private:
    void describe(View* v, Page& page);
};

class PrintingScreen : public WidgetDriver {
    QEL_CLASS(PrintingScreen, WidgetDriver)
public:
    static PackedPoint paperSize;
    DispDriver* createPrintDriver() override;
};

// The widget fixture on a printing screen; pages of 600 x 733, which leave 700 below the
// page header.
class PrintingTest : public WidgetTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace qel
