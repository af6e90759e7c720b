#include <gtest/gtest.h>

#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/numformatvg.h"
#include "editor/propdlg.h"
#include "editor/ptextdisplay.h"
#include "editor/tests/qt/goldenpicture.h"
#include "editor/tests/qt/panelpictures.h"
#include "kinds/alphanumeric.h"
#include "model/inputterm.h"
#include "runtime/owned.h"
#include "toolkit/rolodex.h"
#include "values/formatter.h"

namespace qel {
namespace {

class PropertiesPictures : public PanelPictures {
protected:
    void TearDown() override {
        for (PropDlg* d : dialogs) {
            static_cast<PTabVG*>(frame->openViewIfExists())->cancelledPropertiesFrom(d);
            d->removeFromSuperView();
            d->free();
        }
        if (frame) frame->free();
        if (model) model->free();
        PanelPictures::TearDown();
    }
    // The dialog of an AlphaNumeric's frame at origin o, showing card `tab`.
    PropDlg* dialogAt(PackedPoint o, int tab) {
        PropDlg* d = frame->propertiesDialog();
        dialogs.push_back(d);
        d->roloDex()->activeOffset(tab);
        d->setDefaultExtent();
        put(d, o);
        d->show();
        return d;
    }

    AlphaNumeric* model = nullptr;
    DevCarrier* frame = nullptr;
    std::vector<PropDlg*> dialogs;
};

// An AlphaNumeric with a time-stamp format of its own: the Number card shows Global
// Format cleared, the notation and layout on the second row and the date, time and
// hour fields below; the Colors card the title's and the object's colours, each at
// its default.
TEST_F(PropertiesPictures, TheNumberAndColorsCardsMatchTheirGoldenPicture) {
    panel->outsideExtent({980, 330});
    model = static_cast<AlphaNumeric*>(AlphaNumeric::new_());
    model->addInput()->name("Data");
    model->numberFormat().set(
        static_cast<Formatter*>(Formatter::new_())->realNotation(Formatter::timeStamp)->tsFormat(Formatter::dateTime));
    frame = DevCarrier::new_();
    frame->model(model);
    frame->iconView(IconView::new_());
    frame->openView(PAlphaNumeric::new_());
    frame->setClientView(clientOpen);
    PropDlg* number = dialogAt({10, 10}, 3);
    dialogAt({number->outsideLeft() + number->outsideWidth() + 10, 10}, 1);
    expectGoldenPictureOf(driver, panel, "propertiesdialog.png");
}

}  // namespace
}  // namespace qel
