#pragma once

#include <cstdint>
#include <vector>

#include "tools/xoidc/driver.h"

namespace qel::xoidc {

struct WriteOptions {
    bool debugMarkers = false;  // "**" before the size table and each record: not for loading
    bool listNames = false;     // named action lists carry their names
};

// The whole compiled driver file for a parsed and checked driver.
std::vector<std::uint8_t> writeCid(const Driver& driver, const WriteOptions& options);

}  // namespace qel::xoidc
