#pragma once

// The binary blocks an instrument answers: deterministic waveform points in the format
// and byte order a script gives, behind a definite (#<n><count>) or indefinite (#0)
// header, and the broken forms a test asks for.

#include <string>

namespace qel::qelsim {

struct BlockSpec;

enum class BlockFlaw { None, Short, HugeHeader };

// Point i of the block's n points: sin(2*pi*i/n), times 16000 rounded for 16-bit integers.
double wavePoint(int i, int points);

// The block without the line feed that ends the answer. Short: half the data the header
// announces; HugeHeader: a header announcing 999999999 bytes before the real data.
std::string waveBlock(const BlockSpec& spec, BlockFlaw flaw = BlockFlaw::None);

}  // namespace qel::qelsim
