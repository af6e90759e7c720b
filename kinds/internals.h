#pragma once

// Print Screen, Heap Size and Big Red Box: prints a picture of the environment's
// windows, puts the heap in use on its output, raises a test error.

#include "model/nportdev.h"

namespace qel {

class PrScreen : public NPortDevice {
    QEL_CLASS(PrScreen, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    // Through the display driver; without one nothing is printed (lastPrinted says).
    void execute() override;
    bool lastPrinted() const { return printed_; }

private:
    bool printed_ = false;
};

class HeapSize : public NPortDevice {
    QEL_CLASS(HeapSize, NPortDevice)
public:
    Object* initialize() override;
    NPortDevice* preRun() override;
    // The bytes in use, rounded down to 8192 unless debugging asks for the exact figure;
    // without an output the figure goes nowhere.
    void execute() override;
    NPortDevice* inferTypes() override;
};

class BigRedBox : public NPortDevice {
    QEL_CLASS(BigRedBox, NPortDevice)
public:
    Object* initialize() override;
    // Always 999.
    void execute() override;
};

}  // namespace qel
