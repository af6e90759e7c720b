#pragma once

// The dialog that shows lines of text above an "OK" button: a dialog whose one field
// is a read-only editor holding the lines, with an optional help button. Another text
// view may take the editor's place (a value field that edits a list of texts).

#include "toolkit/dlgbox.h"

namespace qel {

class EditView;
class SimpleText;

class OKBox : public DlgBox {
    QEL_CLASS(OKBox, DlgBox)
public:
    Object* initialize() override;
    Object* free() override;

    // The editor; nil while another view is shown.
    EditView* textView() const;
    SimpleText* shownText() const { return textView_; }
    OKBox* textView(SimpleText* v);
    using DlgBox::model;
    View* model(Object* m) override;
    // Appends one line.
    OKBox* print(const char* text);
    OKBox* putChars(const char* text) { return print(text); }
    // One line for each part of the text between line breaks.
    OKBox* printLines(const char* text);
    OKBox* textSize(int columns, int rows);
    // The editor's settings.
    OKBox* useSlowDefaultExtent(bool flag);
    OKBox* leftJustify();
    OKBox* centerJustify();
    View* enableEditing() override;
    View* disableEditing() override;
    OKBox* addHelpButtonMessageReceiver(const char* label, Selector message, Object* receiver);
    void help();

private:
    SimpleText* textView_ = nullptr;
    Object* helpAction_ = nullptr;
};

}  // namespace qel
