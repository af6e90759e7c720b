#pragma once

// The multi-line text field of the note pad: one line of its NoteModel per element,
// edited as the text field edits arrays (Enter splits a line, Backspace and Delete join
// lines, a paste inserts lines), with text files inserted at the current line, clearing,
// and a flat read-only look.

#include "editor/genfield.h"

namespace qel {

class NoteField : public GenField {
    QEL_CLASS(NoteField, GenField)
public:
    Object* initialize() override;
    Container* defaultModel() const override;

    int tabWidth() const { return 4 * charWidth(); }
    // The default width measured from every line's text rather than the longest line's length.
    NoteField* useSlowDefaultExtent(bool flag) { return slowDefaultExtent_ = flag, this; }
    int defaultWidth() override;
    // Lines are shown whole: the field scrolls sideways.
    std::string strAt(int i) const override;

    // Asks for a text file and inserts it; the error of a file that cannot be read
    // reaches the caller after the dialog is gone.
    NoteField* insertFile();
    // Inserts the file's lines before the current line's text; 700 for a missing file.
    NoteField* insertTextFrom(const char* path);
    // One empty line.
    NoteField* clearAllText();
    View* disableEditing() override;
    View* enableEditing() override;

private:
    bool slowDefaultExtent_ = false;
};

}  // namespace qel
