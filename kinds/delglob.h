#pragma once

// Delete Variable: forgets one named variable (an undeclared global goes; a declared
// one stays declared and loses its value) or all of them.

#include "kinds/globals.h"

namespace qel {

class Enum;

class DelGlob : public Globals {
    QEL_CLASS(DelGlob, Globals)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;
    // "All Variables" (0) or "By Name:" (1), as the editor's buttons show it.
    Enum* allOrOne() const { return allOrOne_; }
    bool delAllGlobals() const;
    DelGlob* delAllGlobals(bool flag);
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // The "Name" input only while one variable is named.
    StrArray* controlInputNames() const override;
    // Older files say "all" for every variable.
    void getComponentFrom(const char* name, Stream* reader) override;

    // 603 for a name nothing holds, 440 for a name that is no variable or is read-only,
    // 445 for a declared variable without value.
    void execute() override;

private:
    void deleteOne(const char* name);

    Enum* allOrOne_ = nullptr;  // owned
};

}  // namespace qel
