#pragma once

// The split trace: every node of the graph with its flags and slots, written after
// splitting and again after the guard phases.

#include <cstdio>
#include <memory>
#include <vector>

namespace qel {

struct GraphNode;

void printSplitGraph(std::FILE* out, const std::vector<std::unique_ptr<GraphNode>>& nodes);
// To the split trace file, when debugLevel is above 0.
void traceSplitGraph(const std::vector<std::unique_ptr<GraphNode>>& nodes);

}  // namespace qel
