#pragma once

// Picking a panel driver file for an instrument from its identification: each file name of
// the driver folder is read as a pattern (a maker prefix of letters, then the pattern: "X"
// any digit, "a_b" one position from a to b) and scored against the product name.

#include <string>

namespace qel {

// The quality of a file name for a product name.
enum IdMatchKind { noMatch = 0, partialWild = 1, wholeWild = 2, partialMatch = 3, exactMatch = 4 };

// Upper case, cut at the first dot.
std::string normalizedDriverName(const std::string& fileName);
// The maker of a normalized file name fits the product (same first letter) or the
// manufacturer of the identification reply.
bool manufMatch(const std::string& file, const std::string& product, const std::string& manufacturer);
IdMatchKind whatKindOfMatch(const std::string& file, const std::string& product);
// The best file of the folder (its name as listed, with its extension) for the product
// name, else the model name; empty when none fits or the folder cannot be listed. Files
// are looked at in name order, the first of the best kept.
std::string findDriverFileIn(const std::string& folder, const std::string& product, const std::string& model,
                             const std::string& idString);
// The same in the install directory's driver folder.
std::string findIDPathFromProductName(const std::string& product, const std::string& model,
                                      const std::string& idString);

}  // namespace qel
