#pragma once

// The small pieces dialogs are built from: labels, titled groups and on/off boxes put
// into a group at their natural size.

namespace qel {

class CheckBox;
class DiamondBox;
class StringView;
class TitledVG;
class ViewGroup;

StringView* addLabel(const char* text, ViewGroup* into);
// A vertical titled group at the size of its contents.
TitledVG* addTitledGroup(const char* title, ViewGroup* into);
// A check box (or one of its kinds, such as a diamond) with its label and state.
template <class Box>
Box* addBox(const char* text, bool on, ViewGroup* into);
extern template CheckBox* addBox<CheckBox>(const char*, bool, ViewGroup*);
extern template DiamondBox* addBox<DiamondBox>(const char*, bool, ViewGroup*);

}  // namespace qel
