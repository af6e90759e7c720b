#pragma once

// The main window and application object: one instance, theWorkspace. Holds the
// compatibility mode in which programs run.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

// Compatibility modes.
enum CompatMode : std::int16_t { COMPAT_3X = 1, COMPAT_4X = 2, COMPAT_50 = 3 };

class Workspace : public DepObject {
    QEL_CLASS(Workspace, DepObject)
public:
    std::int16_t compatMode() const { return compatMode_; }
    Workspace* compatMode(std::int16_t mode);
    bool is3xCompatMode() const { return compatMode_ == COMPAT_3X; }
    bool is4xCompatMode() const { return compatMode_ == COMPAT_4X; }
    bool is50CompatMode() const { return compatMode_ == COMPAT_50; }

private:
    std::int16_t compatMode_ = COMPAT_50;
};

// The one workspace; nil until start-up makes it.
extern Workspace* theWorkspace;

}  // namespace qel
