#pragma once

// Runs programs written as users' files are on the compiled engine: the test binds the
// object-kind table to this folder's kinds, with Probe standing in for the formula row,
// loads a program from tests/data, compiles it and runs it to its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/nportdev.h"
#include "values/compatmode.h"

namespace qel {

class RootContext;

// A formula as the tests need one: logs "<name> <input values>" and hands each data
// output its first input's value. A name given a choice in `chooses` fires only the
// output that the choice answers for that value.
class Probe : public NPortDevice {
    QEL_CLASS(Probe, NPortDevice)
public:
    void execute() override;
    bool hasConditionalOutputs() const override;
    void queryOutputPinsState(std::uint8_t* fired) const override;
    // The 3.x mode's form of the same choice.
    NPortDevice* propagate(InterpThread* thread) override;

    struct Script {
        std::vector<std::string> log;
        std::map<std::string, std::function<int(double)>> chooses;
    };
    static Script* script;

private:
    double value() const;
};

class KindTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program of tests/data/<file>; nil when it did not load.
    RootContext* load(const char* file);

    Probe::Script script;
    // The fixture frees the program.
    void keep(RootContext* program) { programs_.push_back(program); }

private:
    std::vector<RootContext*> programs_;
};

// Runs in the modes the test is instantiated with.
class KindRunTest : public KindTest, public ::testing::WithParamInterface<CompatMode> {
protected:
    // Compiles, pre-runs and runs the program in the test's mode; answers what the probes
    // logged, then "-> stop" or "-> error N".
    std::vector<std::string> run(RootContext* program);
};

std::string modeName(const ::testing::TestParamInfo<CompatMode>& info);

}  // namespace qel
