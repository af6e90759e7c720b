#pragma once

// GPIB addressing both bus libraries' scans share.

namespace qel::probe {

// The bus address assumed for an interface that cannot tell its own.
constexpr int defaultOwnAddress = 21;
// A secondary address goes on the bus as this plus the address.
constexpr int secondaryBase = 96;

}  // namespace qel::probe
