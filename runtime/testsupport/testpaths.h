#pragma once

// Where a test program's files lie. The build writes these into each test program as a
// source of its own, so the test sources name no folder of the machine that builds them
// and their compiled objects serve every clone from the compiler cache.

namespace qel {

// The folder of the test program's data files: <folder>/tests/data.
const char* testDataDir();

}  // namespace qel
