#pragma once

// The small pieces dialogs are built from: labels, titled groups and on/off boxes put
// into a group at their natural size.

namespace qel {

class ButtonSet;
class CheckBox;
class DiamondBox;
class EnumField;
class StringView;
class TitledVG;
class View;
class ViewGroup;

// The fields of the "Layout" and "Scale" groups of the pages of the controls and
// displays that show a scale: nil while no page is open.
struct ScalePageFields {
    ButtonSet* layout = nullptr;
    CheckBox* digital = nullptr;
    CheckBox* tics = nullptr;
    CheckBox* log = nullptr;
    EnumField* spacing = nullptr;
};

StringView* addLabel(const char* text, ViewGroup* into);
// Lets the operator edit v, or greys it; nil is left alone.
void enableEditingIf(View* v, bool flag);
// A vertical titled group at the size of its contents.
TitledVG* addTitledGroup(const char* title, ViewGroup* into);
// A label and its field side by side, in a row of their size, attached to `into` when
// given; the label is put in *label when asked for.
ViewGroup* addLabelledRow(const char* text, View* field, ViewGroup* into, StringView** label = nullptr);
// Radio buttons "Horizontal" and "Vertical", the one in force chosen.
ButtonSet* addOrientationButtons(bool vertical, ViewGroup* into);
// A check box (or one of its kinds, such as a diamond) with its label and state.
template <class Box>
Box* addBox(const char* text, bool on, ViewGroup* into);
extern template CheckBox* addBox<CheckBox>(const char*, bool, ViewGroup*);
extern template DiamondBox* addBox<DiamondBox>(const char*, bool, ViewGroup*);

}  // namespace qel
