#pragma once

// The "Appearance" page of a panel frame's properties: the border style and the frame's
// place and size inside its panel. It edits a record the caller owns and writes it back
// only on accept, keeping the frame inside its panel as the user types.

#include <cstdint>

#include "toolkit/viewgroup.h"

namespace qel {

class ButtonSet;
class CXField;
class DiamondBox;
class Enum;

// What the page shows and edits. Border styles: 0 none, 1 flat, 2 sunken, 3 raised.
struct FrameAppearance {
    PackedPoint parentOrigin, parentExtent;
    PackedPoint origin, extent;
    std::uint8_t border = 1;
};

class AppearanceVG : public ViewGroup {
    QEL_CLASS(AppearanceVG, ViewGroup)
public:
    static constexpr int borderStyles = 4;
    static const char* defaultTabName() { return "Appearance"; }

    Object* initialize() override;
    Object* copy() const override;

    // The record to show and, on accept, to update; the caller keeps it alive.
    AppearanceVG* registerProperties(FrameAppearance* record);
    AppearanceVG* initializeFields();
    // Keeps the frame inside its panel: a corrected field shows the corrected number.
    AppearanceVG* positionChanged();
    AppearanceVG* sizeChanged();
    AppearanceVG* accept();

    // The style the border buttons show.
    int border() const;
    DiamondBox* borderBox(int style) const;
    CXField* xField() const { return fields_[0]; }
    CXField* yField() const { return fields_[1]; }
    CXField* widthField() const { return fields_[2]; }
    CXField* heightField() const { return fields_[3]; }

private:
    FrameAppearance* record_ = nullptr;
    ButtonSet* borderButtons_ = nullptr;
    Enum* borderStyle_ = nullptr;
    CXField* fields_[4] = {};
};

}  // namespace qel
