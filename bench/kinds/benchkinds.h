#pragma once

// The object kinds of the generated programs that the program-file benchmarks read and
// write (every object is of one plain kind), and the engine benchmarks' loop. Defined once
// in benchkinds.cpp: the benchmarks link as one program, where a class has one name.

#include "model/nportdev.h"

namespace qel {

class BenchKind : public NPortDevice {
    QEL_CLASS(BenchKind, NPortDevice)
};

// The iterator of the engine benchmarks: i from 0 to count - 1.
class BenchForCount : public NPortDevice {
    QEL_CLASS(BenchForCount, NPortDevice)
public:
    double startValue() override { return 0; }
    double thruValue() override { return count - 1; }
    double stepValue() override { return 1; }
    double count = 0;
};

// Starts the runtime with the kind table bound to the main program and BenchKind.
void startBenchKinds();

}  // namespace qel
