#pragma once

// The whole compile of a list of objects, phase by phase as the pipeline runs them, for
// tests that read the code listing: build, split, sort, guards, junction expansion with
// guarded blobs, then the context's activation and body.

#include <string>
#include <vector>

#include "engine/tests/graphtesting.h"

namespace qel {

class PCode;

// A context made only to hold objects' names; the code of `objects` as listed.
std::string compiledListing(const std::vector<NPortDevice*>& objects, bool debugging);

}  // namespace qel
