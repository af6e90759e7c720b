/*
 * Builds the byte string of one answer: wavePoint gives the points of a single sine period, data()
 * packs them in the script's format and byte order, and waveBlock puts the header in front. A flaw
 * is applied after the data and the normal header are made, so only the part it spoils differs.
 */
#include "tools/qelsim/waveform.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "tools/qelsim/script.h"

namespace qel::qelsim {
namespace {

template <class T>
void append(std::string& out, T value, bool bigEndian) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // True when the wanted order is not the host's: both sides hold on a little-endian host asked
    // for big-endian, neither does the other way round.
    if (bigEndian == (std::endian::native == std::endian::little))
        for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    out.append(bytes, sizeof(T));
}

std::string data(const BlockSpec& spec) {
    std::string out;
    for (int i = 0; i < spec.points; ++i) {
        const double value = wavePoint(i, spec.points);
        switch (spec.format) {
        case SampleFormat::Int16: append(out, static_cast<std::int16_t>(std::lround(value * 16000)), spec.bigEndian); break;
        case SampleFormat::Real32: append(out, static_cast<float>(value), spec.bigEndian); break;
        case SampleFormat::Real64: append(out, value, spec.bigEndian); break;
        }
    }
    return out;
}

}  // namespace

double wavePoint(int i, int points) { return std::sin(2 * std::numbers::pi * i / points); }

std::string waveBlock(const BlockSpec& spec, BlockFlaw flaw) {
    std::string body = data(spec);
    const std::string count = std::to_string(body.size());
    // Sixteen Real32 points are 64 bytes, so count is "64" and the header "#264".
    std::string header = spec.definite ? "#" + std::to_string(count.size()) + count : "#0";
    if (flaw == BlockFlaw::HugeHeader) header = "#9999999999";
    if (flaw == BlockFlaw::Short) body.resize(body.size() / 2);
    return header + body;
}

}  // namespace qel::qelsim
