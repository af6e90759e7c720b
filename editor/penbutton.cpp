/*
 * Shows a pen as a button whose label holds the choice: showPen writes "Pen n" on it, and
 * penNumberForStr reads the number back when choosePenFor opens the dialog. No other record of the
 * pen is kept here, so label and colour must be set together.
 */
#include "editor/penbutton.h"

#include <cstdio>

#include "editor/radiovg.h"
#include "editor/xygraticule.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"

namespace qel {

std::string penText(int pen) {
    char text[24];
    std::snprintf(text, sizeof text, "Pen %d", pen);
    return text;
}

// Subtracting 1 before the remainder keeps 9 as 9: 9 gives 8 % 9 + 1 = 9, 10 gives 1 and 12 gives
// 3.
int shownPen(int pen) { return pen > 0 ? (pen - 1) % 9 + 1 : 0; }

int penNumberForStr(const Object* from, const char* text) {
    for (int p = 0; p < numPenChoices; ++p)
        if (text && penText(p) == text) return p;
    from->cautionWithStrWithStr("No match for color %s.  Using %s", text ? text : "", penText(1).c_str());
    return 1;
}

void showPen(Button* button, int pen) {
    // The colour is unlocked for the change and locked again afterwards.
    button->unlockForegroundColor();
    button->label(penText(pen).c_str());
    button->foregroundColorIndex(colorIndexForPen(pen));
    button->lockForegroundColor();
    button->repaint();
}

Button* penButton(int pen, Object* action) {
    Button* b = Button::new_();
    showPen(b, shownPen(pen));
    b->action(action);
    b->setDefaultExtent();
    return b;
}

bool choosePenFor(Button* button) {
    Owned<DlgBox> dialog(DlgBox::new_());
    dialog->title("Select a color");
    dialog->addOKButton();
    dialog->addCancelButton();
    RadioVG* set = RadioVG::vertical();
    for (int p = 0; p < numPenChoices; ++p) {
        set->addChoice(penText(p).c_str(), p)->labelColor(p, colorIndexForPen(p));
    }
    set->value(penNumberForStr(button, button->label()));
    set->attachTo(dialog->fieldVG());
    set->outsideOrigin({10, 10});
    dialog->setDefaultExtent();
    dialog->outsideOrigin({button->outsideLeft() + button->outsideWidth() / 2,
                           button->outsideTop() + button->outsideHeight() / 2});
    // Leaving without OK returns before showPen, so the button keeps its pen.
    if (!dialog->edit()) return false;
    showPen(button, set->value());
    return true;
}

}  // namespace qel
