#pragma once

// The "Select Color" dialog: the palette of every standard and custom colour, with an
// optional default colour in a row of its own, a preview of the colour selected and its
// name under the palette. A double click on a cell ends the dialog as OK does.

#include "toolkit/dlgbox.h"

namespace qel {

class ColorSel;
class StringView;
class TitledVG;

class ColorDlg : public DlgBox {
    QEL_CLASS(ColorDlg, DlgBox)
public:
    Object* initialize() override;

    // def: the colour offered as default, -1 for none.
    ColorDlg* initColorDefault(ColorIndex color, ColorIndex def);
    void newColorSelected();
    ColorIndex selectedColor() const { return selected_; }
    ColorSel* palette() const { return palette_; }
    StringView* nameText() const { return name_; }
    View3d* preview() const { return preview_; }

    View* foregroundColorIndex(ColorIndex c) override;
    using DlgBox::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;

private:
    StringView* name_ = nullptr;
    ColorSel* palette_ = nullptr;
    View3d* preview_ = nullptr;
    TitledVG* colors_ = nullptr;
    ColorIndex default_ = -1;
    ColorIndex selected_ = -1;
};

// The name a colour field shows for a colour: a colour property stands for the colour
// it refers to, as "Default (name)".
std::string defaultColorLabel(ColorIndex c);

}  // namespace qel
