#pragma once

// A run that interrupts another (a call served while the main program is paused, a
// program file read in a session of its own) starts with no error source, and the one it
// interrupted waits here until it ends. Leaving normally puts the waiting source back;
// leaving by a raise hands the inner run's source outward with the raise, since the
// raise is now the outer run's error (a raise in no object's name leaves the outer
// source, as every raise does). An object freed meanwhile is cleared from every waiting
// source as from errorState, so no reader chases it.

#include "runtime/errors.h"

namespace qel {

class Object;

class ParkedErrorSource {
public:
    ParkedErrorSource();
    ~ParkedErrorSource();
    ParkedErrorSource(const ParkedErrorSource&) = delete;
    ParkedErrorSource& operator=(const ParkedErrorSource&) = delete;

private:
    friend void forgetErrorSource(const Object* freed);

    Object* source_;
    char className_[errorSourceNameSize];
    // Raises already under way when parked: one more at the end means a raise leaves.
    int raisesUnderway_;
    ParkedErrorSource* outer_;
};

// Clears a freed object from errorState and from every parked source.
void forgetErrorSource(const Object* freed);

}  // namespace qel
