#pragma once

// The Message Box's "Custom Symbol" dialog: a picture file, from the install folder's
// bitmaps or browsed for, shown at its own size or scaled, in place of a built-in symbol.

#include "toolkit/dlgbox.h"

namespace qel {

class MsgBox;
class SelectPixmapVG;

class CustomSymbolDlg : public DlgBox {
    QEL_CLASS(CustomSymbolDlg, DlgBox)
public:
    // Chooses m's custom symbol: OK gives it the file and mode chosen and makes it the
    // symbol; Cancel leaves the symbol as it was. Answers whether the operator cancelled.
    static bool customSymbolDlg(MsgBox* m);
    SelectPixmapVG* chooser() const { return chooser_; }

private:
    CustomSymbolDlg* build(MsgBox* m);

    SelectPixmapVG* chooser_ = nullptr;
};

}  // namespace qel
