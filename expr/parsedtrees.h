#pragma once

// Trees of texts parsed before, kept as the parser made them: owned by no object, bound
// to nothing, never typed or compiled. The same text parsed again in the same
// compatibility mode, with assignment allowed or not alike, gets a copy of the kept tree,
// which costs a fraction of the parse: a long sequence of tests repeats a few texts.

#include <string>

namespace qel {

class ExprNode;

// A new copy of the tree kept for the text, with its printed form; nil when none is kept.
ExprNode* parsedTreeCopy(const char* text, bool allowGuzinta, std::string& printed);
// Keeps a copy of the tree the text has just parsed into, still unowned and unbound.
void keepParsedTree(const char* text, bool allowGuzinta, const ExprNode* tree);

}  // namespace qel
