#pragma once

// A text shown in its quoted form, with backslash escapes, so that blanks, quotes and
// control characters at its ends stay visible and editable; a quoted text is read back.

#include "editor/genfield.h"

namespace qel {

class QStringField : public GenField {
    QEL_CLASS(QStringField, GenField)
public:
    std::string strAt(int i) const override;
    GenField* strAtPut(const char* t, int i) override;
    void initializeEditBuffer() override;
    // The plain text of element 0.
    std::string unQuotedStr() const { return GenField::strAt(0); }
};

}  // namespace qel
