#pragma once

// Expression nodes marked while one formula's code is generated. Marks come and go as
// the generation nests and seldom number more than a few, so the first ones are held in
// place and searched in a line: a formula's generation makes no heap block for them.
// Deeper nestings spill the rest into a vector.

#include <array>
#include <cstddef>
#include <vector>

namespace qel {

class ExprNode;

class NodeMarks {
public:
    bool count(const ExprNode* node) const { return find(node) < size_; }
    void insert(const ExprNode* node) {
        if (count(node)) return;
        if (size_ < held_.size()) held_[size_] = node;
        else spilled_.push_back(node);
        ++size_;
    }
    // Whether the node was marked.
    bool erase(const ExprNode* node) {
        const std::size_t at = find(node);
        if (at == size_) return false;
        slot(at) = slot(size_ - 1);
        if (size_ > held_.size()) spilled_.pop_back();
        --size_;
        return true;
    }

private:
    std::size_t find(const ExprNode* node) const {
        for (std::size_t i = 0; i < size_; ++i)
            if (slot(i) == node) return i;
        return size_;
    }
    const ExprNode*& slot(std::size_t i) { return i < held_.size() ? held_[i] : spilled_[i - held_.size()]; }
    const ExprNode* slot(std::size_t i) const { return i < held_.size() ? held_[i] : spilled_[i - held_.size()]; }

    std::array<const ExprNode*, 8> held_{};
    std::vector<const ExprNode*> spilled_;
    std::size_t size_ = 0;
};

}  // namespace qel
