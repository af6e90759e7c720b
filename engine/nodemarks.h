#pragma once

// Expression nodes marked while one formula's code is generated. Marks come and go as
// the generation nests and seldom number more than a few, so they are held in place and
// searched in a line: a formula's generation makes no heap block for them.

#include <algorithm>

#include <boost/container/small_vector.hpp>

namespace qel {

class ExprNode;

class NodeMarks {
public:
    bool count(const ExprNode* node) const { return std::find(marks_.begin(), marks_.end(), node) != marks_.end(); }
    void insert(const ExprNode* node) {
        if (!count(node)) marks_.push_back(node);
    }
    // Whether the node was marked.
    bool erase(const ExprNode* node) {
        const auto at = std::find(marks_.begin(), marks_.end(), node);
        if (at == marks_.end()) return false;
        *at = marks_.back();
        marks_.pop_back();
        return true;
    }

private:
    boost::container::small_vector<const ExprNode*, 8> marks_;
};

}  // namespace qel
