/*
 * Lets the user pick a picture file and display mode for a message box object. build loads a
 * chooser with the object's present file and mode, and customSymbolDlg runs the dialog and copies
 * the choice back, so the object is written to only after OK.
 */
#include "editor/customsymboldlg.h"

#include "editor/selectpixmapvg.h"
#include "kinds/msgbox.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"

namespace qel {

QEL_DEFINE_CLASS(CustomSymbolDlg, nullptr);

CustomSymbolDlg* CustomSymbolDlg::build(MsgBox* m) {
    title("Custom Symbol");
    chooser_ = SelectPixmapVG::new_();
    chooser_->displayModesAvailable(SelectPixmapVG::modeActual | SelectPixmapVG::modeScaled);
    // A first custom symbol is shown at its own size.
    const std::string file = m->customFilePath();
    chooser_->displayMode(file.empty() ? pictureActual : m->displayMode());
    chooser_->fileName(file.c_str());
    chooser_->allowChoiceNone(false);
    chooser_->layoutVG();
    addField(chooser_);
    addOKButton();
    addCancelButton();
    setCancelButton(1);
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    return this;
}

bool CustomSymbolDlg::customSymbolDlg(MsgBox* m) {
    Owned<CustomSymbolDlg> box(static_cast<CustomSymbolDlg*>(CustomSymbolDlg::new_()));
    box->build(m);
    // The answer is the reverse of edit(): true means cancelled, and m is still untouched at this
    // point.
    if (!box->edit()) return true;
    m->customFilename(box->chooser_->fileName().c_str());
    m->displayMode(box->chooser_->displayMode());
    // This is what puts the chosen file in use as the symbol; the two calls before it only supply
    // its file and mode.
    m->iconVal(MsgBox::customSymbol);
    return false;
}

}  // namespace qel
