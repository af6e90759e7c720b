/*
 * Maps positive ids to links in one table for the whole process, with each function holding its
 * mutex while it works. findSession hands out a shared owner, so a link removed during a call
 * lives until that call lets go.
 */
#include "tarq/sessions.h"

#include <mutex>
#include <unordered_map>

#include "tarq/link.h"

namespace qel::tq {

namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<std::int32_t, std::shared_ptr<Link>> links;
    std::int32_t last = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

std::int32_t addSession(std::unique_ptr<Link> link) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    for (std::int32_t tries = 0; tries < INT32_MAX; ++tries) {
        // After INT32_MAX comes 1, so 0 is never an id and can mean failure; ids in use are
        // skipped.
        r.last = r.last == INT32_MAX ? 1 : r.last + 1;
        if (!r.links.count(r.last)) {
            r.links.emplace(r.last, std::shared_ptr<Link>(std::move(link)));
            return r.last;
        }
    }
    return 0;
}

std::shared_ptr<Link> findSession(std::int32_t id) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    const auto at = r.links.find(id);
    return at == r.links.end() ? nullptr : at->second;
}

bool removeSession(std::int32_t id) {
    // Declared before the guard, so it is destroyed after the unlock and a link's destructor does
    // not run under the registry's mutex.
    std::shared_ptr<Link> gone;
    Registry& r = registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    const auto at = r.links.find(id);
    if (at == r.links.end()) return false;
    gone = std::move(at->second);
    r.links.erase(at);
    return true;
}

std::vector<std::int32_t> sessionIds() {
    Registry& r = registry();
    const std::lock_guard<std::mutex> hold(r.lock);
    std::vector<std::int32_t> ids;
    ids.reserve(r.links.size());
    for (const auto& [id, link] : r.links) ids.push_back(id);
    return ids;
}

}  // namespace qel::tq
