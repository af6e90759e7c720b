#pragma once

// Kinds whose views refuse edits while a compiled program runs: the object tells its
// dependents that a run begins (change 57) when it is pre-run and that it has ended
// (56) when it is post-run. The 3.x mode compiles nothing, so its runs lock nothing.

#include "model/nportdev.h"
#include "values/compatmode.h"

namespace qel {

template <class Base>
class WithRunLock : public Base {
public:
    NPortDevice* preRun() override {
        Base::preRun();
        if (isCompilerEnabled()) this->changed(Change::preRun);
        return this;
    }
    NPortDevice* postRun(bool endedInError) override {
        if (isCompilerEnabled()) this->changed(Change::postRun);
        return Base::postRun(endedInError);
    }
};

}  // namespace qel
