#pragma once

// An enumeration value shown as a column of radio buttons, one per choice, the chosen
// one active. The buttons follow the model's choices whenever the model reports a
// change; a click, or Up and Down, activates a button and writes its text into the
// model (change 12), and the dependent is told the button's index.

#include <cstdint>
#include <vector>

#include "runtime/selector.h"
#include "toolkit/viewgroup.h"

namespace qel {

class DiamondBox;
class Enum;

class ButtonSet : public ViewGroup {
    QEL_CLASS(ButtonSet, ViewGroup)
public:
    Object* initialize() override;
    // A copy has buttons of its own, as labelled, coloured and chosen, and no dependent.
    Object* copy() const override;
    Object* free() override;

    DiamondBox* addButton(const char* label);
    DiamondBox* buttonAt(int n) const { return buttons_[static_cast<std::size_t>(n)]; }
    int activeButton() const { return active_; }
    // No notice: the caller shows a choice the model already holds.
    ButtonSet* activateButton(int n);
    int size() const { return static_cast<int>(buttons_.size()); }
    ButtonSet* dependentMessage(Object* dependent, Selector message);

    // One button keeps its colour once given one of its own.
    ButtonSet* atForegroundColorIndex(int n, ColorIndex c);
    View* foregroundColorIndex(ColorIndex c) override;
    using ViewGroup::foregroundColorIndex;
    bool editEnabled() const;
    View* enableEditing() override;
    View* disableEditing() override;
    ButtonSet* enableEditingAt(int n);
    ButtonSet* disableEditingAt(int n);

    // A dialog moves the focus to the set as a whole.
    ViewGroup* addFieldsToList(Collection* list) override;
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return !buttons_.empty() && editEnabled(); }
    void setFocus() override;
    bool keyboardEvent() override;
    // Every button's action.
    ButtonSet* buttonPushed();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    Enum* choices() const;
    void rebuild(Enum* m);

    std::vector<DiamondBox*> buttons_;
    int active_ = -1;
    Object* dependent_ = nullptr;
    Selector message_ = Selector(0);
    bool uniformForeground_ = true;
};

}  // namespace qel
