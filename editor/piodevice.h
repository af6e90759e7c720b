#pragma once

// The open view of Direct I/O: the transaction list with two commands of its own, Show
// Config (the configured instrument shown, another one picked) and, for a message-based
// instrument, Upload State (its learn string read into the object).

#include <string>

#include "editor/piopath.h"

namespace qel {

class MIODevice;

class PIODevice : public PIOPath {
    QEL_CLASS(PIODevice, PIOPath)
public:
    MIODevice* directIO() const;
    bool configAllowed() const;
    bool uploadStateAllowed() const;
    // The configured instrument in the device dialog, where another may be picked: the
    // object then uses it, and a title that was the old instrument's name follows.
    PIODevice* config();
    // The instrument's own query, else the one the user gives ("*LRN?" at first).
    PIODevice* uploadState();

    // The query asked last, offered again.
    static std::string& askedQuery();

protected:
    std::string menuText() const override;

private:
    MIODevice* needDevice() const;
};

}  // namespace qel
