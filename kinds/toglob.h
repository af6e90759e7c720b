#pragma once

// Set Variable: stores the value on its input "Data" under its variable's name: in the
// nearest declaration of the name (converted to the declared type), else as an
// undeclared global, which takes any value. A name held by something that is no
// writable variable is refused (465) and nothing is stored.

#include "kinds/globals.h"

namespace qel {

class ToGlob : public Globals {
    QEL_CLASS(ToGlob, Globals)
public:
    Object* initialize() override;
    bool isSet() const override { return true; }
    void execute() override;
};

}  // namespace qel
