#pragma once

// The main window and application object: one instance, theWorkspace. Sets and answers
// the compatibility mode in which programs run (kept in values/compatmode.h, where the
// value classes read it).

#include <cstdint>

#include "runtime/depobject.h"
#include "values/compatmode.h"

namespace qel {

class Workspace : public DepObject {
    QEL_CLASS(Workspace, DepObject)
public:
    std::int16_t compatMode() const { return currentCompatMode(); }
    Workspace* compatMode(std::int16_t mode);
    bool is3xCompatMode() const { return qel::is3xCompatMode(); }
    bool is4xCompatMode() const { return qel::is4xCompatMode(); }
    bool is50CompatMode() const { return qel::is50CompatMode(); }
};

// The one workspace; nil until start-up makes it.
extern Workspace* theWorkspace;

}  // namespace qel
