#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "editor/editorhooks.h"
#include "editor/listview.h"
#include "editor/mstitlebar.h"
#include "editor/titlebar.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
#include "toolkit/errorview.h"
#include "toolkit/okbox.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/qt/screenfixture.h"
#include "toolkit/titledvg.h"

namespace qel {
namespace {

// The dialogs and bars of the editor's windows placed by hand on one panel, so that the
// picture changes only when one of them draws differently.
class DialogPictures : public ScreenDriverTest {
protected:
    void SetUp() override {
        ScreenDriverTest::SetUp();
        ASSERT_NE(driver, nullptr);
        editorInstallHooks();
        panel = ViewGroup::vertical()->doLayout(false);
        panel->makeWindow();
        panel->backgroundColorIndex(driver->allocColorByName("Light Gray"));
        panel->outsideExtent({760, 420});
        build();
    }
    void TearDown() override {
        panel->free();
        ErrorView::clearLastError();
        dialogTitleBarMaker(nullptr);
        ScreenDriverTest::TearDown();
    }
    template <class V>
    V* put(V* v, PackedPoint origin) {
        v->outsideOrigin(origin);
        v->attachTo(panel);
        return v;
    }
    static StringView* label(const char* text) {
        StringView* s = StringView::new_();
        s->str(text);
        s->setDefaultExtent();
        return s;
    }
    void build() {
        // Two cards, the first with two titled groups, over OK and Cancel.
        DlgBox* settings = DlgBox::new_();
        settings->title("Settings");
        RoloDex* cards = RoloDex::new_();
        ViewGroup* general = ViewGroup::vertical();
        TitledVG* mode = TitledVG::new_();
        mode->title("Mode")->enableCheckBox()->setState(true);
        label("Run at start")->attachTo(mode);
        mode->attachTo(general);
        TitledVG* limits = TitledVG::new_();
        limits->title("Limits");
        label("Lower 0, upper 10")->attachTo(limits);
        limits->attachTo(general);
        cards->addTabVg("General", general);
        ViewGroup* display = ViewGroup::vertical();
        label("Colours")->attachTo(display);
        cards->addTabVg("Display", display);
        settings->addField(cards);
        settings->addOKButton();
        settings->addCancelButton();
        settings->setDefaultButton(0);
        settings->setDefaultExtent();
        put(settings, {10, 10});
        settings->show();

        OKBox* note = OKBox::new_();
        note->title("Note");
        note->print("Saved 3 files.");
        note->print("The program is ready to run.");
        note->setDefaultExtent();
        put(note, {300, 10});
        note->show();

        raised([] { Object::classRecord()->errorNumberWithStr(700, "/tmp/data.txt"); });
        OKBox* error = ErrorView::errorDialog(700, true);
        put(error, {300, 140});
        error->show();

        OKBox* caution = ErrorView::cautionDialog("The range was clipped to 0 .. 10.");
        caution->setDefaultExtent();
        put(caution, {10, 250});
        caution->show();

        TitleBar* plain = TitleBar::new_();
        plain->str("Formula")->enableSystemMenu()->enableClose()->enableZoom();
        plain->backgroundColorIndex(driver->allocColorByName("Light Gray"));
        plain->foregroundColorIndex(driver->allocColorByName("Black"));
        plain->outsideExtent({180, 20});
        put(plain, {570, 10});
        plain->extent(plain->extent());
        MSTitleBar* window = MSTitleBar::new_();
        window->str("Main Program")->enableSystemMenu()->enableClose()->enableZoom();
        window->outsideExtent({180, 20});
        put(window, {570, 40});
        window->extent(window->extent());

        ListView* list = ListView::new_();
        StrArray* lines = StrArray::new_();
        for (const char* l : {"Formula", "Counter", "Accumulator", "Comparator", "Shift Register", "Random"})
            lines->addStr(l);
        list->privateModel(lines);
        list->backgroundColorIndex(driver->allocColorByName("Light Gray"));
        list->outsideExtent({150, 90});
        put(list, {570, 80});
        list->highlight(2);
    }
    // Text boxes: the views whose text the font build rasterises.
    void collectTextBoxes(View* v) {
        const bool text = v->isKindOf(Button::classRecord()) || v->isKindOf(StringView::classRecord()) ||
                          v->isKindOf(SimpleText::classRecord()) || v->isKindOf(TitleBar::classRecord());
        if (text) masked.push_back(QRect(v->outsideLeft(), v->outsideTop(), v->outsideWidth(), v->outsideHeight()));
        if (auto* group = dynamic_cast<TitledVG*>(v))
            masked.push_back(QRect(v->outsideLeft(), v->outsideTop(), v->outsideWidth(), group->heightOfTitle() + 1));
        if (v->isKindOf(RoloDex::classRecord()))
            masked.push_back(QRect(v->outsideLeft(), v->outsideTop(), v->outsideWidth(), 30));
        for (int i = 0; v->subViews() && i < v->subViews()->size(); ++i)
            collectTextBoxes(static_cast<View*>(v->subViews()->at(i)));
    }

    ViewGroup* panel = nullptr;
    std::vector<QRect> masked;
};

// The most frequent colour of a box, and how many of its pixels differ from it.
int inkIn(const QImage& image, const QRect& r) {
    std::map<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    int most = 0;
    for (const auto& [colour, n] : counts) most = std::max(most, n);
    return r.width() * r.height() - most;
}

// Text rasterises differently from one font build to the next: inside the text boxes
// only the amount of ink is compared; every other pixel is exact.
TEST_F(DialogPictures, MatchTheirGoldenPicture) {
    collectTextBoxes(panel);
    auto* picture = static_cast<QImage*>(driver->getImage(panel));
    ASSERT_NE(picture, nullptr);
    const QImage actual = picture->convertToFormat(QImage::Format_RGB32);
    driver->freeInternalImage(picture);
    const std::string saved = ::testing::TempDir() + "dialogs.png";
    const auto keep = [&] { return actual.save(QString::fromStdString(saved)) ? saved : "(not saved)"; };
    if (std::getenv("QEL_WRITE_GOLDEN")) {
        ASSERT_TRUE(actual.save(QString::fromStdString(std::string(testDataDir()) + "/dialogs.png")));
        return;
    }
    const QImage golden = QImage(QString::fromStdString(std::string(testDataDir()) + "/dialogs.png"))
                              .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), actual.size()) << "picture saved as " << keep();
    const QRect all(0, 0, actual.width(), actual.height());
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            bool inText = false;
            for (const QRect& r : masked) inText |= r.contains(x, y);
            if (!inText) differing += actual.pixel(x, y) != golden.pixel(x, y);
        }
    int inkOff = 0;
    for (const QRect& r : masked) {
        const QRect box = r.intersected(all);
        const int a = inkIn(actual, box), g = inkIn(golden, box);
        if (std::abs(a - g) > g / 4 + 4) ++inkOff;
    }
    if (differing != 0 || inkOff != 0)
        ADD_FAILURE() << differing << " pixels differ outside the text, " << inkOff
                      << " text boxes have another amount of ink; picture saved as " << keep();
}

}  // namespace
}  // namespace qel
