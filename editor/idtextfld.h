#pragma once

// A static text on a driver panel: a TEXT widget, or the label of a widget, drawn in its
// own font and colours over its own background.

#include "editor/idwidget.h"
#include "toolkit/view.h"

namespace qel {

class IdTextFld : public View, public IdWidget {
    QEL_CLASS(IdTextFld, View)
public:
    Object* copy() const override;
    Object* free() override;

    using View::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override { return background_; }
    View* backgroundColorIndex(ColorIndex c, ColorIndex, ColorIndex) override { return backgroundOnlyColorIndex(c); }
    View* backgroundOnlyColorIndex(ColorIndex c);
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    View* font(FontIndex f) override;
    FontIndex font() const { return font_; }
    void str(const char* text);
    const char* str() const override { return text_ ? text_ : ""; }

    bool isOpaque() override { return true; }
    void paintBackground(DispDriver& d, Region* region) override;
    void displayView(DispDriver& d, Region* region) override;

private:
    ColorIndex background_ = 0;
    FontIndex font_ = 0;
    ColorIndex foreground_ = 0;
    char* text_ = nullptr;
};

}  // namespace qel
