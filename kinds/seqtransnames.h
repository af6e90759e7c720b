#pragma once

// The names of a Sequencer's transactions, compared ignoring case, with how many
// transactions hold each: naming a new transaction then asks once rather than looking
// at every other.

#include <string>
#include <unordered_map>

namespace qel {

class SeqTransNames {
public:
    void add(const std::string& name) { ++counts_[folded(name)]; }
    void remove(const std::string& name);
    void clear() { counts_.clear(); }
    int count(const std::string& name) const;

private:
    static std::string folded(const std::string& name);

    std::unordered_map<std::string, int> counts_;
};

}  // namespace qel
