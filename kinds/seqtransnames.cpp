/*
 * Keeps one count per name in lower case, so "Test1" and "test1" share an entry. remove() drops an
 * entry that reaches zero and ignores a name not held.
 */
#include "kinds/seqtransnames.h"

namespace qel {

// ASCII case only, as the names compare elsewhere.
std::string SeqTransNames::folded(const std::string& name) {
    std::string text = name;
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void SeqTransNames::remove(const std::string& name) {
    const auto at = counts_.find(folded(name));
    if (at == counts_.end()) return;
    if (--at->second == 0) counts_.erase(at);
}

int SeqTransNames::count(const std::string& name) const {
    const auto at = counts_.find(folded(name));
    return at == counts_.end() ? 0 : at->second;
}

}  // namespace qel
