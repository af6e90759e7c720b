#pragma once

// The static one-line label of dialogs and groups: a text in a font and colour,
// justified in its rectangle and centred vertically, drawn on its container's
// background; greyed when disabled and optionally shortened with trailing dots.

#include <cstdint>

#include "toolkit/view.h"

namespace qel {

class StringView : public View {
    QEL_CLASS(StringView, View)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Replaces the text and redraws a shown label.
    StringView* str(const char* s);
    StringView* strNoRepaint(const char* s);
    const char* str() const override { return str_; }

    View* font(FontIndex f) override;
    // Locks the font at f; false (nothing changed) when already locked.
    bool lockFont(FontIndex f);
    StringView* lockFont();
    FontIndex font() const { return font_; }
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foreground_; }
    // The label has no background of its own: it shows its container's.
    using View::backgroundColorIndex;
    ColorIndex backgroundColorIndex() override;
    View* backgroundColorIndex(ColorIndex, ColorIndex, ColorIndex) override { return this; }
    StringView* backgroundColorIndex(ColorIndex) { return this; }

    StringView* leftJustify();
    StringView* rightJustify();
    StringView* centerJustify();
    int justification() const { return justification_; }
    StringView* useEllipsis(bool flag);
    StringView* isTransparent(bool flag);
    bool isTransparent() const { return transparent_; }
    StringView* editable(bool flag);
    View* enableEditing() override;
    View* disableEditing() override;
    bool grayed() const { return grayed_; }
    StringView* maxWidth(int w);
    bool isTruncated();
    int charWidth();

    PackedPoint defaultExtent() override;
    bool isStringView() override { return true; }
    bool couldTakeFocus() override { return false; }
    bool canStretchX() override { return false; }
    bool canStretchY() override { return false; }
    bool cursorMove() override { return false; }

    void paintBackground(DispDriver& d, Region* region) override;
    void displayView(DispDriver& d, Region* region) override;

    // A new text that fits the width on d, ending in dots where it was cut; nil when
    // not even "." fits.
    static char* ellipsizeStringFontWidth(DispDriver& d, const char* text, FontIndex font, int width);

private:
    int textWidth(DispDriver& d) const;

    char* str_ = nullptr;
    FontIndex font_ = 0;
    ColorIndex foreground_ = 0;
    std::int16_t maxWidth_ = 0;
    std::uint8_t justification_ = 1;
    bool grayed_ = false;
    bool fontLocked_ = false;
    bool useEllipsis_ = false;
    bool transparent_ = false;
};

}  // namespace qel
