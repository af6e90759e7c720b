#pragma once

// The profiler's rows: one per context that ran (or every context when asked), and the
// record array the profiler window shows them in.

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class Container;

struct ProfileRow {
    std::string name;
    double executions = 0;
    double percentTime = 0;
    double seconds = 0;
    std::int32_t objects = 0;
    std::int32_t allObjects = 0;
    std::int32_t crc = 0;
    // The context's identity, by which the window finds it again.
    std::int32_t id = 0;
};

// A one-dimensional array of records with the fields "Name", "# Executions", "% Time",
// "Time(sec)", "# Objects", "# Objects(all)", "crc" and "id", one element per row;
// the caller owns it.
Container* profileRecordArray(const std::vector<ProfileRow>& rows);

}  // namespace qel
