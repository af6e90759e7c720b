#pragma once

// The one-line field in which a file name is typed. After every key it handles it runs
// its keyboard action, so that its dialog can follow the typing; Tab runs the action
// too, instead of moving the focus on, and leaves the text alone.

#include <string>

#include "toolkit/editview.h"

namespace qel {

class FileField : public EditView {
    QEL_CLASS(FileField, EditView)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // The field owns the action.
    FileField* keyboardAction(Object* action);
    void performAction();

    std::string text();
    // Shows t with the caret at byte offset caret (the end when negative).
    FileField* text(const char* t, int caret = -1);
    int caret() const { return cursorColumn(); }
    FileField* isModified(bool flag);
    bool isModified() const { return modified_; }

    bool keyboardEvent() override;

private:
    Object* action_ = nullptr;
    bool modified_ = false;
};

}  // namespace qel
