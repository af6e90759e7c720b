#pragma once

// Help by key, as the toolkit asks for it (F1 when no view answers help). The
// development tools install the viewer; until then a request shows nothing.

#include "runtime/object.h"

namespace qel {

class Help : public Object {
    QEL_CLASS(Help, Object)
public:
    using Viewer = void (*)(const char* key);
    static void help(const char* key);
    static void viewer(Viewer v);
};

}  // namespace qel
