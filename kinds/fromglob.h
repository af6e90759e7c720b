#pragma once

// Get Variable: puts out a copy of the value stored under its variable's name (603 for
// a name nothing stores, 445 for a declared variable not set yet). Its output takes
// the declared type of a declared variable whose name is known before the run.

#include "kinds/globals.h"

namespace qel {

class FromGlob : public Globals {
    QEL_CLASS(FromGlob, Globals)
public:
    Object* initialize() override;
    bool isGet() const override { return true; }
    void execute() override;
    NPortDevice* inferTypes() override;
    // The output's type follows the name: a rename drops the compiled code.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
};

}  // namespace qel
