#pragma once

// Until Break: runs its body again and again until a Break (or an exit) leaves it.

#include "kinds/loopobject.h"

namespace qel {

class Repeat : public LoopObject {
    QEL_CLASS(Repeat, LoopObject)
public:
    Object* initialize() override;
    bool carriesIndex() const override { return false; }
    void execIteratorInit() override {}
};

}  // namespace qel
