#pragma once

// Multi-line text model behind the text editors. Line numbers index the texts;
// offsets are byte offsets in a line.

#include "runtime/strarray.h"

namespace qel {

class EditModel : public StrArray {
    QEL_CLASS(EditModel, StrArray)
public:
    EditModel* atOffsetInsert(int line, int offset, const char* text);
    EditModel* atOffsetInsertChar(int line, int offset, char character);
    EditModel* atClearAfter(int line, int n);
    EditModel* atInsert(int line, const char* text);
    EditModel* deleteAt(int line);
    EditModel* deleteCharAtOffset(int line, int offset);
    bool modified() const { return modified_; }

    EditModel* readFrom(const char* path) override;
    EditModel* readFromStr(const char* text);
    EditModel* readFromInsertAtLine(const char* path, int line);
    EditModel* computeMaxWidth();

private:
    bool modified_ = false;
};

}  // namespace qel
