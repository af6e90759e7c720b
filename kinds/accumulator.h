#pragma once

// Accumulator: outputs the running sum of the values arriving on its input, in the type
// the sum has come to (an Int32 sum meeting a Real becomes a Real).

#include "kinds/clearable.h"

namespace qel {

class Container;

class Accumulator : public Clearable {
    QEL_CLASS(Accumulator, Clearable)
public:
    Object* free() override;

    // Nil while empty.
    Container* accumComponent() const { return sum_; }
    void clear() override;
    // 999 without the input tagged "InData" or the output tagged "accumData".
    NPortDevice* preRun() override;
    // A failed addition keeps the sum as it was.
    void execute() override;
    // The output has its input's type only when every run starts from nothing.
    NPortDevice* inferTypes() override;

protected:
    bool clearNameIgnoresCase() const override { return false; }

private:
    void publish(Container* value);

    Container* sum_ = nullptr;
    InputTerm* sumInput_ = nullptr;    // not owned
    OutputTerm* sumOutput_ = nullptr;  // not owned
};

}  // namespace qel
