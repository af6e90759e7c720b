#pragma once

// A cursor shown while a scope runs and taken back however the scope ends, a raise
// included.

#include "toolkit/dispdriver.h"
#include "toolkit/stdcursors.h"

namespace qel {

class PushedCursor {
public:
    explicit PushedCursor(StdCursor c) : driver_(currentDispDriver) {
        if (driver_) driver_->pushCursor(stdCursors[c]);
    }
    ~PushedCursor() {
        if (driver_) driver_->popCursor();
    }
    PushedCursor(const PushedCursor&) = delete;
    PushedCursor& operator=(const PushedCursor&) = delete;

private:
    DispDriver* driver_;
};

}  // namespace qel
