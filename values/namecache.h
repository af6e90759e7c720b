#pragma once

// What a variable instruction or a formula's name found, kept for the rest of a run:
// the declared variable's table and place. It is trusted while no table anywhere has changed which
// names it holds (DeclSymTab::generation) and, for a look-up through the current
// object's scope, while that object is the same. The engine keeps the place itself too.

#include <cstdint>

namespace qel {

class DeclSymTab;
class Object;
struct DeclVarPlace;

struct NameCache {
    std::uint32_t generation = 0;  // 0: nothing found yet
    Object* current = nullptr;
    DeclSymTab* table = nullptr;
    std::int32_t offset = -1;
    DeclVarPlace* place = nullptr;  // the table's entry at offset, where the engine set it
};

}  // namespace qel
