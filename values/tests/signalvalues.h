/*
 * Builds waveforms and spectra for tests from in-memory lists, passing the list's length and data
 * pointer to a qdc creator and casting the wrapped result down to its class.
 */
#pragma once

// Waveforms and spectra made from lists of samples and bins.

#include <cstdint>
#include <vector>

#include "runtime/qdc.h"
#include "values/freqdomain.h"
#include "values/tests/complexvalues.h"
#include "values/waveform.h"

namespace qel {

inline Waveform* waveform(double span, const std::vector<double>& samples) {
    return static_cast<Waveform*>(
        wrap(qdcCreateWaveform(static_cast<std::int32_t>(samples.size()), 0, span, QDC_LINEAR, samples.data())));
}

inline Spectrum* spectrum(double start, double stop, const std::vector<Pair>& bins, std::int32_t mapping = QDC_LINEAR) {
    // The size counts bins, not doubles, so the cast relies on a Pair being two adjacent doubles.
    return static_cast<Spectrum*>(wrap(qdcCreateSpectrum(static_cast<std::int32_t>(bins.size()), start, stop, mapping,
                                                         reinterpret_cast<const double*>(bins.data()))));
}

}  // namespace qel
