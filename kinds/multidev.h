#pragma once

// MultiDevice Direct I/O: a transaction list in which every transaction names its own
// instrument of the I/O configuration, and may give it an address computed at run time.
// Each transaction holds its instrument's interface only while it runs, so transactions
// on instruments of one interface interleave freely. An instrument not live is skipped.

#include "kinds/miostream.h"

namespace qel {

class IODevice;

class MultiDev : public MIOPath {
    QEL_CLASS(MultiDev, MIOPath)
public:
    int currentTransNum() const { return currentTransNum_; }
    // The instrument of the transaction running; nil outside a run.
    IODevice* currentDevice() const { return currentDevice_; }

    // An instrument the configuration lacks is named when the file is read.
    Object* awake() override;
    NPortDevice* preRun() override;
    // Errors add "In Transaction number N"; the instrument's interface is reset and released.
    void execute() override;

private:
    int currentTransNum_ = 0;
    IODevice* currentDevice_ = nullptr;
};

}  // namespace qel
