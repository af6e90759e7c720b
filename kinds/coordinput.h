#pragma once

// The (x, y) points a kind reads from a data input: a Coord of two fields, or a value
// whose Coord form has two (an array's index and element).

namespace qel {

class Container;
class Object;

// 434 (2 fields) after the line "Unable to convert input to 2 field Coordinate" for
// any other value. The points are pairs of doubles in the answer's element storage.
Container* twoFieldPoints(const Object* source, Container* value);

}  // namespace qel
