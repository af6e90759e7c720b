#pragma once

// MultiDevice Direct I/O: a transaction list in which every transaction names its own
// instrument of the I/O configuration, and may give it an address computed at run time.
// Each transaction holds its instrument's interface only while it runs, so transactions
// on instruments of one interface interleave freely. An instrument not live is skipped.

#include <string>
#include <vector>

#include "kinds/miostream.h"

namespace qel {

class IODevice;

class MultiDev : public MIOPath {
    QEL_CLASS(MultiDev, MIOPath)
public:
    int currentTransNum() const { return currentTransNum_; }
    // The instrument of the transaction running; nil outside a run.
    IODevice* currentDevice() const { return currentDevice_; }

    // Every configured instrument but the plug-and-play entries, in configuration order.
    static std::vector<std::string> deviceNames();
    void transTargets(TransBuffer& record, int index) const override;
    // The instrument shown must be configured (801); picking another one gives the
    // address that one has, picking the same again keeps what the user typed.
    void transOptions(TransBuffer& record) const override;

    // An instrument the configuration lacks is named when the file is read.
    Object* awake() override;
    NPortDevice* preRun() override;
    // Errors add "In Transaction number N"; the instrument's interface is reset and released.
    void execute() override;

private:
    int currentTransNum_ = 0;
    IODevice* currentDevice_ = nullptr;
    // The instrument the transaction editor last offered the choices of.
    mutable std::string lastDeviceName_;
};

}  // namespace qel
