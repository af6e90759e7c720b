#include "expr/parsedtrees.h"

#include <unordered_map>

#include "expr/exprnode.h"
#include "values/compatmode.h"

namespace qel {

namespace {

struct Kept {
    ExprNode* tree;
    std::string printed;
};

// More distinct texts than this empty the store: the texts a program repeats come back.
constexpr std::size_t keptTexts = 512;

// Kept for the process: trees are not freed while static objects go away.
std::unordered_map<std::string, Kept>& keptTrees() {
    static auto* trees = new std::unordered_map<std::string, Kept>;
    return *trees;
}

// The lexer reads literals and keywords by the mode; assignment is a setting of its own.
std::string keyOf(const char* text, bool allowGuzinta) {
    std::string key = std::to_string(currentCompatMode());
    key += allowGuzinta ? "g:" : "-:";
    key += text;
    return key;
}

}  // namespace

ExprNode* parsedTreeCopy(const char* text, bool allowGuzinta, std::string& printed) {
    const auto& trees = keptTrees();
    const auto found = trees.find(keyOf(text, allowGuzinta));
    if (found == trees.end()) return nullptr;
    printed = found->second.printed;
    return static_cast<ExprNode*>(found->second.tree->copy());
}

void keepParsedTree(const char* text, bool allowGuzinta, const ExprNode* tree) {
    auto& trees = keptTrees();
    if (trees.size() >= keptTexts) {
        for (auto& [key, kept] : trees) kept.tree->free();
        trees.clear();
    }
    std::string key = keyOf(text, allowGuzinta);
    if (trees.count(key)) return;
    trees.emplace(std::move(key), Kept{static_cast<ExprNode*>(tree->copy()), tree->text()});
}

}  // namespace qel
