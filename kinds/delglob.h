#pragma once

// Delete Variable: forgets one named variable (an undeclared global goes; a declared
// one stays declared and loses its value) or all of them.

#include "kinds/globals.h"

namespace qel {

class DelGlob : public Globals {
    QEL_CLASS(DelGlob, Globals)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool delAllGlobals() const { return all_; }
    DelGlob* delAllGlobals(bool flag);
    // The "Name" input only while one variable is named.
    StrArray* controlInputNames() const override;
    // Older files say "all" for every variable.
    void getComponentFrom(const char* name, Stream* reader) override;

    // 603 for a name nothing holds, 440 for a name that is no variable or is read-only,
    // 445 for a declared variable without value.
    void execute() override;

private:
    void deleteOne(const char* name);

    bool all_ = false;
};

}  // namespace qel
