/*
 * Builds the box with the product's name and version, and the credits screen that can be opened
 * from it. qelShowAbout either leaves a modeless box on the driver, remembered in startupBox until
 * destroyStartupAbout, or runs a modal one and frees it when it closes. Right clicks on a box of
 * either kind pass through its gesture, and the third in rhythm calls CreditsView::showOn. The
 * credits then cover the driver until a left click frees them.
 */
#include "editor/aboutbox.h"

#include <cstdlib>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/scinstall.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(AboutBox, nullptr);
QEL_DEFINE_CLASS(CreditsView, nullptr);

namespace {

// The one modeless box, null while there is none. A modal box is never kept here, so asking for
// one leaves the start-up box alone.
AboutBox* startupBox = nullptr;

// Every line must end in a newline, the last one too: displayView searches for it with strchr and
// uses the result unchecked.
constexpr const char* creditsText =
    "Development\n"
    "The engine, editor and toolkit teams\n\n"
    "Learning Products\n"
    "The writers of the manuals and examples\n\n"
    "Marketing\n"
    "The people who told the world\n\n"
    "Product Management\n"
    "The people who chose what to build\n\n"
    "Special Thanks\n"
    "Everyone who tested it against real instruments\n";

StringView* label(const char* text) {
    StringView* s = StringView::new_();
    s->str(text);
    s->setDefaultExtent();
    return s;
}

}  // namespace

std::string aboutVersionText() { return "5.0  (May 01, 1998)"; }

// Clicks at 5000, 6000 and 7000 show the count: the first is off rhythm and sets it to 0, the
// second makes it 1, the third finds 1 and returns true. The count is then 0 again, so that third
// click also starts the next series.
bool CreditsGesture::rightClick(long t) {
    bool third = false;
    if (std::labs(t - last - 1000) < 300) {
        if (count == 1) {
            third = true;
            count = 0;
        } else {
            ++count;
        }
    } else {
        count = 0;
    }
    // Kept for a click out of rhythm too, which thereby becomes the first of a new series.
    last = t;
    return third;
}

// The title and the version beside each other's labels, over a rule.
AboutBox* AboutBox::create(bool modal) {
    AboutBox* box = AboutBox::new_();
    box->title(modal ? "About Xo Qel" : productTitle);
    ViewGroup* texts = ViewGroup::vertical();
    label(productTitle)->attachTo(texts);
    ViewGroup* version = ViewGroup::horizontal();
    label("Version:")->attachTo(version);
    label(aboutVersionText().c_str())->attachTo(version);
    version->attachTo(texts);
    View3d* rule = View3d::new_();
    rule->makePlain();
    rule->borderWidth(0);
    rule->backgroundColorIndex(currentDispDriver->allocColorByName("Black"));
    rule->outsideExtent({230, 1});
    rule->attachTo(texts);
    box->addField(texts);
    if (modal) {
        box->addOKButton();
        box->setDefaultButton(0);
    }
    // The size is settled only when all fields and the button are in, and centring needs that
    // size.
    box->setDefaultExtent();
    box->centerWithin(currentDispDriver);
    return box;
}

bool AboutBox::rightButtonDown() {
    if (gesture_.rightClick(static_cast<long>(DispDriver::eventSeconds() * 1000))) CreditsView::showOn(currentDispDriver);
    return true;
}

CreditsView* CreditsView::showOn(DispDriver* d) {
    CreditsView* v = CreditsView::new_();
    v->outsideOrigin(d->origin());
    v->outsideExtent(d->extent());
    v->attachTo(d);
    v->repaint();
    return v;
}

// A hundred bands from purple at the top to dark teal at the bottom.
void CreditsView::displayView(DispDriver& d, Region* region) {
    const PackedPoint o = outsideOrigin(), s = outsideExtent();
    for (int i = 0; i < 100; ++i) {
        // Multiplying before dividing keeps the steps fine in whole numbers: band 0 is (160, 0,
        // 160) and band 99 is (12, 49, 52).
        const ColorIndex c = d.allocColorByRGB(160 - 150 * i / 100, 50 * i / 100, 160 - 110 * i / 100);
        // The extra unit of height closes gaps left by the division. At a height of 768 the bands
        // start at 0, 7, 15 and so on, while 768 / 100 alone would make each only 7 high.
        d.fillColorIndexAtSizeRuleClipBy(c, {o.x(), o.y() + s.y() * i / 100}, {s.x(), s.y() / 100 + 1}, ruleCopy,
                                         region);
        d.freeColor(c);
    }
    const ColorIndex white = d.allocColorByName("White");
    const int line = d.heightOf(0);
    int y = o.y() + 20;
    // An empty line has length 0, draws nothing and still moves y down, which separates the
    // groups.
    for (const char* p = creditsText; *p;) {
        const char* end = std::strchr(p, '\n');
        const int n = static_cast<int>(end - p);
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(p, n, {o.x() + 20, y}, 0, white, white, ruleCopy, region);
        y += line;
        p = end + 1;
    }
}

bool CreditsView::leftButtonDown() {
    // The view ends itself here, so nothing of it may be used after this call.
    free();
    return true;
}

void qelShowAbout(bool modal) {
    if (!currentDispDriver) return;
    if (!modal) {
        // An earlier start-up box goes first; otherwise its only pointer would be overwritten.
        destroyStartupAbout();
        startupBox = AboutBox::create(false);
        startupBox->attachTo(currentDispDriver);
        startupBox->show();
        // This path returns without running the box, so the drawing is pushed out now.
        currentDispDriver->flush();
        return;
    }
    AboutBox* box = AboutBox::create(true);
    box->edit();
    box->free();
}

AboutBox* startupAbout() { return startupBox; }

void destroyStartupAbout() {
    if (startupBox) startupBox = static_cast<AboutBox*>(startupBox->free());
}

}  // namespace qel
