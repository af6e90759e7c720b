/*
 * Turns printing into lists of strings that tests can compare. The screen driver makes a paper
 * driver when asked for a print driver, and each page rendered on it is walked view by view and
 * appended to a static list. The list, the paper size, the text height and the render hook are
 * static, so the fixture resets the size and the list before a test and the size, height and hook
 * after it.
 */
#include "toolkit/tests/paperdriver.h"

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/printlayout.h"
#include "toolkit/dockedframe.h"
#include "toolkit/rectangle.h"

namespace qel {

namespace {

const PackedPoint defaultPaper{600, 733};

}  // namespace

std::vector<Page> Paper::pages;
int Paper::textHeight = 13;
std::function<void()> Paper::onRender;
PackedPoint PrintingScreen::paperSize = defaultPaper;
QEL_DEFINE_CLASS(Paper, nullptr, QEL_METHOD("renderPage", &Paper::renderPage));
QEL_DEFINE_CLASS(PrintingScreen, nullptr);

void Paper::renderPage() {
    // The hook runs before the page is described, so changes it makes to the views show in the
    // recorded page.
    if (onRender) onRender();
    Page page;
    describe(this, page);
    pages.push_back(page);
}

// Containers are looked into; what lies off the page is not on it.
void Paper::describe(View* v, Page& page) {
    Collection* subs = v->subViews();
    for (int i = 0; subs && i < subs->size(); ++i) {
        auto* s = static_cast<View*>(subs->at(i));
        const bool container = dynamic_cast<PrintLayout*>(s) || s->isKindOf(Frame::classRecord());
        if (container) {
            describe(s, page);
            continue;
        }
        // origin() and extent() are the paper's own even when v is a nested container, so each
        // view is measured against the page and not against its container.
        if (!rectsIntersect(s->outsideOrigin(), s->outsideExtent(), origin(), extent())) continue;
        const std::string at = text(s->outsideOrigin());
        if (s->isStringView())
            page.push_back("'" + std::string(s->str()) + "' " + at);
        else
            page.push_back("box " + std::to_string(s->outsideWidth()) + "x" + std::to_string(s->outsideHeight()) + " " +
                           at);
    }
}

DispDriver* PrintingScreen::createPrintDriver() {
    Paper* p = Paper::new_();
    // The size is read when the print driver is made, so a test must set paperSize before it
    // prints.
    p->extent(paperSize);
    p->colorTable(colorTable());
    p->fontTable(fontTable());
    p->clearErasedFlag();
    return p;
}

void PrintingTest::SetUp() {
    WidgetTest::SetUp();
    // The base fixture has already installed a driver; it is freed before the printing screen
    // takes its place and its owner.
    driver->free();
    driver = static_cast<LoopDriver*>(PrintingScreen::new_()->install({640, 480}));
    driver->owner(owner);
    driver->initializeScreenDriver();
    PrintingScreen::paperSize = defaultPaper;
    Paper::pages.clear();
}

// A test that changed the paper leaves the default to the tests after it, whatever their
// fixture.
void PrintingTest::TearDown() {
    PrintingScreen::paperSize = defaultPaper;
    Paper::textHeight = 13;
    Paper::onRender = nullptr;
    WidgetTest::TearDown();
}

}  // namespace qel
