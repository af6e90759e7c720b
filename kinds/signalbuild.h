#pragma once

// Build Waveform, Build Spectrum, UnBuild Waveform and UnBuild Spectrum: a Waveform from
// a Real array and a time span, a Spectrum from a PComplex array and a frequency range
// (start and stop, or center and span; linear or logarithmic), and the reverse. The
// Build kinds' settings are components that inputs of the same names can feed.

#include <cstdint>

#include "kinds/componentset.h"

namespace qel {

class Enum;
class Real;

class ToWf : public WithComponents<NPortDevice> {
    QEL_CLASS(ToWf, NPortDevice)
public:
    static constexpr double defaultSpan = 0.02;

    Object* initialize() override;
    Real* interval() const { return timeSpan_; }
    // A span of 0 or less is set back to the default and refused with 402, whether the
    // editor or an input set it.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

    NPortDevice* preRun() override;
    // Input 1 stands for an untagged "Array"; 400 without a value.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    Real* timeSpan_ = nullptr;  // a component
};

// The two ways a spectrum's range is given; the component names follow the mode.
enum FreqMode : std::int16_t { startStopFreq = 0, centerSpanFreq = 1 };

class ToSpec : public WithComponents<NPortDevice> {
    QEL_CLASS(ToSpec, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    FreqMode freqMode() const;
    // Renames the two range components and the inputs that feed them; 999 for a mode
    // that is neither.
    ToSpec* freqMode(std::int16_t mode);
    // The choices the editor shows: "Freq mode" and "Freq. Sampling".
    Enum* freqModeChoice() const { return mode_; }
    Enum* xMappingChoice() const { return mapping_; }
    Real* startComponent() const { return start_; }
    Real* stopComponent() const { return stop_; }
    // 1 linear, 2 logarithmic, the codes of a dimension's mapping.
    std::int16_t xMapping() const;
    ToSpec* xMapping(std::int16_t mapping);
    // A mode chosen in the editor renames the range as freqMode: does.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // Either name of each range component, whatever the mode, so that a pin saved
    // under the other one binds on reading.
    Container* componentNamed(const char* name) override;
    StrArray* dataInputNames() const override;

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

    // 308 without output 1.
    NPortDevice* preRun() override;
    // 999 without the "Array" input, 400 without its value, 520 for a logarithmic range
    // that does not start above 0.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    void modeChanged();

    Enum* mode_ = nullptr;  // owned, not fed by inputs
    Enum* mapping_ = nullptr;
    Real* start_ = nullptr;  // components
    Real* stop_ = nullptr;
};

class FromWf : public NPortDevice {
    QEL_CLASS(FromWf, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    NPortDevice* preRun() override;
    // 400 without a value; 308 when the user deleted the array output.
    void execute() override;
    NPortDevice* inferTypes() override;
};

class FromSpec : public NPortDevice {
    QEL_CLASS(FromSpec, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    FreqMode freqMode() const;
    // Renames the range outputs; 999 for a mode that is neither.
    FromSpec* freqMode(std::int16_t mode);
    Enum* freqModeChoice() const { return mode_; }
    // A mode chosen in the editor renames the outputs.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

    NPortDevice* preRun() override;
    // 306 without the "Spec Data" input, 400 without its value, 308 for an output it
    // needs that is missing.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    void modeChanged();

    Enum* mode_ = nullptr;  // owned
};

}  // namespace qel
