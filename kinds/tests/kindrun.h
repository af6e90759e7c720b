#pragma once

// Runs programs written as users' files are: the test binds the object-kind table to
// this folder's kinds, with Probe standing in for the row of probekind.h (the Meter
// display's), loads a program from tests/data and runs it to its end, compiled on
// the p-code engine or object by object on the 3.x mode's engine.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/nportdev.h"
#include "runtime/testsupport/tempfolder.h"
#include "values/compatmode.h"

namespace qel {

class Container;
class RootContext;

// A display as the tests need one: logs "<name> <input values>" (texts quoted, arrays
// and records by their elements) and hands each data output its first scalar input's
// value. A name given a choice in `chooses` fires only the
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
    // Frees the programs loaded so far.
    void dropPrograms();

private:
    std::vector<RootContext*> programs_;
};

// Runs in the modes the test names: the fast and the ole mode on the p-code engine, the
// 3.x mode on the interpretive engine.
class KindRunTest : public KindTest, public ::testing::WithParamInterface<CompatMode> {
protected:
    // Compiles, pre-runs and runs the program in the test's mode; answers what the probes logged,
    // then "-> stop" or "-> error N".
    std::vector<std::string> run(RootContext* program);
    // The same, sorted: for programs whose branches each engine orders its own way.
    std::vector<std::string> sortedRun(RootContext* program);

    // What the operator does while a compiled run waits for an event (an entry in a
    // value field); without it the wait raises, as it does with no display. (The
    // interpretive engine looks for events on the display's heartbeat, which no window
    // drives here.)
    std::function<void()> whileWaiting;
    // Steps in each thread's slice on the p-code engine; 0 keeps the engine's own.
    std::int16_t stepsPerSlice = 0;
};

// The same, run in a scratch folder of its own, where the programs' files go.
class KindRunInFolderTest : public KindRunTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The text of a file of the folder; empty when there is none.
    std::string fileText(const char* name) const;

    TempFolder folder_;

private:
    std::filesystem::path home_;
};

std::string modeName(const ::testing::TestParamInfo<CompatMode>& info);

// Runs the program in the mode (compiled first in the compiled modes); answers the
// number of the error that ended it, 0 when none did.
int runInMode(RootContext* program, CompatMode mode, const std::function<void()>& whileWaiting = {},
              std::int16_t stepsPerSlice = 0);

// The Formula at that position of the program takes the one-line text.
void setFormulaText(RootContext* program, int position, const char* text);

// A value as the probes log it.
std::string textOf(const Container* value);

}  // namespace qel
