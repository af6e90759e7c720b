/*
 * Builds dialogs, message boxes, title bars and a list on one panel and compares the whole panel
 * with a single stored picture. The fixture does all the work in SetUp: the base class supplies
 * the driver and the panel, then build() makes each view, sizes it and puts it at a fixed place.
 * The one test only takes the picture. A change in any of these views therefore shows up in the
 * same comparison.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "editor/listview.h"
#include "editor/mstitlebar.h"
#include "editor/tests/qt/goldenpicture.h"
#include "editor/tests/qt/panelpictures.h"
#include "editor/titlebar.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
#include "toolkit/errorview.h"
#include "toolkit/okbox.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"

namespace qel {
namespace {

// The dialogs and bars of the editor's windows placed by hand on one panel, so that the
// picture changes only when one of them draws differently.
class DialogPictures : public PanelPictures {
protected:
    void SetUp() override {
        PanelPictures::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // build() would run on a fixture that is not ready.
        if (HasFatalFailure()) return;
        // The title bars reach furthest right among the views of fixed width: 570 + 180 = 750,
        // within the 760 of the panel.
        panel->outsideExtent({760, 420});
        build();
    }
    void TearDown() override {
        // build() raises an error on purpose; clearing it keeps it from being seen by a later
        // test.
        ErrorView::clearLastError();
        PanelPictures::TearDown();
    }
    // The label comes back sized to its text but attached to nothing; the caller attaches it to
    // its group.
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
        // Sized only after the cards and both buttons are in, so that the extent takes them into
        // account.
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

        // The dialog below is given just the number 700, so the error is raised first, with its
        // file name, and raised() keeps it from ending SetUp.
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
        // This bar is given its colours here, while the MSTitleBar below keeps the ones it was
        // made with.
        plain->backgroundColorIndex(driver->allocColorByName("Light Gray"));
        plain->foregroundColorIndex(driver->allocColorByName("Black"));
        plain->outsideExtent({180, 20});
        put(plain, {570, 10});
        // The size stays the same; the call runs the extent setter once more now that the bar has
        // its place.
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

};

TEST_F(DialogPictures, MatchTheirGoldenPicture) { expectGoldenPictureOf(driver, panel, "dialogs.png"); }

}  // namespace
}  // namespace qel
