#pragma once

// Option bits of the objects the graph, sort and compile tests make: their node kinds
// (optNodeKindMask), an iterator's bit and the asynchronous bit.

#include <cstdint>

#include "model/ipfiler.h"

namespace qel {

inline constexpr std::uint32_t optConfirm = 0x0200;
inline constexpr std::uint32_t optContext = 0x0300;
inline constexpr std::uint32_t optTimer = 0x0400;
inline constexpr std::uint32_t optJunction = 0x0600;
inline constexpr std::uint32_t optBreak = 0x0A00;
inline constexpr std::uint32_t optCollector = 0x0F00;
inline constexpr std::uint32_t optAsync = 0x10000;

}  // namespace qel
