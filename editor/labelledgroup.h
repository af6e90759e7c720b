#pragma once

// A titled group of a properties page whose labels stand, right-justified, in a column
// beside their fields; and the colour, font, label-spacing and number fields such groups
// hold.

#include <cstdint>

#include "toolkit/drawingtypes.h"

namespace qel {

class ColorField;
class CXField;
class EnumField;
class FontField;
class TitledVG;
class View;
class ViewGroup;

class LabelledGroup {
public:
    // gap: pixels between the columns; below 0 the group's own spacing.
    LabelledGroup(ViewGroup* page, const char* title, int gap);
    // Each label as high as its field, so that it stands level with it.
    template <class Field>
    Field* add(const char* text, Field* field) {
        addRow(text, static_cast<View*>(field));
        return field;
    }
    // Rows added after this stand in a second pair of columns to the right.
    void addColumns();
    TitledVG* group() const { return group_; }

private:
    void addRow(const char* text, View* field);
    TitledVG* group_;
    ViewGroup* labels_;
    ViewGroup* fields_;
};

ColorField* newColorField(ColorIndex defaultColor, ColorIndex value);
FontField* newFontField(FontIndex defaultFont, FontIndex value);
// A scale's label spacing, from every major tic to every fifth.
EnumField* newLabelSpacingField(std::int16_t mode);
// A field of a real number, as wide as `columns` characters.
CXField* newRealField(double value, int columns);
// A field of an integer, as wide as `columns` characters.
CXField* newIntegerField(std::int32_t value, int columns);

}  // namespace qel
