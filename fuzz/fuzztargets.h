#pragma once

// The fuzz targets the corpus runner can run, by name; the build writes the table.

#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;  // null in the last row
    int (*run)(const std::uint8_t* data, std::size_t size);
};

extern const FuzzTarget fuzzTargets[];
