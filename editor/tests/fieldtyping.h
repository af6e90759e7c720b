#pragma once

// Typing over a value field and accepting it, as the Enter key does.

#include "editor/homofield.h"

namespace qel {

inline void typeAndAccept(HomoField* f, const char* text) {
    f->startEditSessionCursorPos(true, 0);
    f->killBuffer();
    f->insertStr(text);
    f->isModified(true);
    f->accept();
}

}  // namespace qel
