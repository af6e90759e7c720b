/*
 * Keeps the recent-file list as one registry text value, each name ended by a line break. Reading
 * splits that text into a new list; writing rebuilds the whole text, so a successful save replaces
 * the earlier one.
 */
#include "toolkit/desktop.h"

#include <string>

#include "platform/registry.h"
#include "runtime/strfifo.h"

namespace qel {

namespace {

constexpr const char mruKey[] = "Software\\Tessaly\\Qel";
constexpr const char mruValue[] = "MRU File List";

}  // namespace

// The names are kept one a line: the store refuses NUL bytes.
StrFifo* recentFileList(int max) {
    StrFifo* list = StrFifo::new_();
    list->maxElements(max);
    const auto stored = registryReadText(RegistryRoot::currentUser, mruKey, mruValue);
    if (!stored) return list;
    std::size_t start = 0;
    while (start < stored->size()) {
        const std::size_t end = stored->find('\n', start);
        // A last name without a line break is still read, and empty pieces are skipped: "a\n\nb"
        // gives a and b.
        const std::string name = stored->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty()) list->addStr(name.c_str());
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return list;
}

bool storeRecentFileList(const StrArray* list) {
    std::string value;
    for (int i = 0; list && i < list->size(); ++i) {
        const std::string name = list->strAt(i) ? list->strAt(i) : "";
        // Such a name would read back as two. Returning before the write leaves the stored list as
        // it was.
        if (name.find('\n') != std::string::npos) return false;
        value += name + "\n";
    }
    return registryWriteText(RegistryRoot::currentUser, mruKey, mruValue, value);
}

}  // namespace qel
