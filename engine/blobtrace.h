#pragma once

// The blob trace: a blob tree written one line per blob, depth first, indented two
// spaces per level, with each blob's node, its links to other blobs and its guards.

#include <cstdio>

namespace qel {

class Blob;

void printBlobTree(std::FILE* out, const Blob* root);
// With debugLevel above 0: the heading (when given) and the tree go to the blob trace.
void traceBlobTree(const Blob* root, const char* heading);

}  // namespace qel
