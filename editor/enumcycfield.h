#pragma once

// A push button that shows the current string of an Enum value as its label and edits
// it when clicked: cyclic, each click steps to the next string (after the last, the
// first); pop-up, a click opens a "Make Selection" list of every string below the
// button. A chosen string is sent to the dependent.

#include <cstdint>

#include "runtime/selector.h"
#include "toolkit/button.h"

namespace qel {

class Enum;
class ListDlg;

class EnumCycField : public Button {
    QEL_CLASS(EnumCycField, Button)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    EnumCycField* asCyclic() { return cycleMode_ = cyclic, this; }
    EnumCycField* asPopUp() { return cycleMode_ = popUp, this; }
    bool isCyclic() const { return cycleMode_ == cyclic; }

    // ---- Value: the model is made on demand when none was given.
    Enum* enumModel() const;
    EnumCycField* str(const char* text);
    const char* str() const override { return label(); }
    std::int32_t enumValue() const;
    EnumCycField* enumValue(std::int32_t ordinal);
    EnumCycField* addEnumStr(const char* text);
    EnumCycField* addEnumStrValue(const char* text, std::int32_t ordinal);
    EnumCycField* name(const char* text);

    EnumCycField* dependentMessage(Object* dependent, Selector message);
    Object* dependent() const { return dependent_; }
    void sendDependentMessage();

    // The click: steps the value or asks for it.
    void myEditSession();
    // The list dialog of the pop-up mode, preset to the label; the caller frees it.
    ListDlg* newPopupDlg();

    int labelWidth() override;
    void displayView(DispDriver& d, Region* region) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    static constexpr std::int16_t popUp = 1;
    static constexpr std::int16_t cyclic = 2;

    Enum* ensureModel();
    void step();
    void choose();

    Object* dependent_ = nullptr;
    Selector dependentMessage_ = Selector(0);
    std::int16_t cycleMode_ = cyclic;
};

}  // namespace qel
