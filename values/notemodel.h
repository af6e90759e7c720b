#pragma once

// NoteModel: the text of a note pad, a one-dimensional array of texts that the note
// pad's text field edits and fills from files.

#include "values/cstring.h"

namespace qel {

class NoteModel : public CString {
    QEL_CLASS(NoteModel, CString)
public:
    Object* initialize() override;
    NoteModel* clear();
    // One line: a Text scalar, as the field inserts it.
    Container* newScalar() const override;
    // A new text holding the whole file, read in text mode; the caller owns it. A file
    // that cannot be opened or read raises the number of its system error.
    char* readFile(const char* path) const;
};

}  // namespace qel
