#pragma once

// The one-line field in which a file name is typed. After every key it handles it runs
// its keyboard action, so that its dialog can follow the typing; Tab runs the action
// too, instead of moving the focus on, and leaves the text alone.

#include <string>

#include "editor/homofield.h"

namespace qel {

class FileField : public HomoField {
    QEL_CLASS(FileField, HomoField)
public:
    Object* copy() const override;
    Object* free() override;
    Container* defaultModel() const override;

    // The field owns the action.
    FileField* keyboardAction(Object* action);
    void performAction();

    std::string text() const { return strAt(0); }
    // Shows t with the caret at byte offset caret (the end when negative).
    FileField* text(const std::string& t, int caret = -1);
    int caret() const { return currentEditChar(); }

    bool keyboardEvent() override;

private:
    Object* action_ = nullptr;
};

}  // namespace qel
