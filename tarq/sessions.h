#pragma once

// The open sessions by id. Ids count up and are not given again soon, so a stale id
// meets TQ_EBADID rather than another session.

#include <cstdint>
#include <memory>
#include <vector>

namespace qel::tq {

class Link;

// The new session's id; 0 when no id is left.
std::int32_t addSession(std::unique_ptr<Link> link);
// The session, held for the length of a call; null for an unknown id.
std::shared_ptr<Link> findSession(std::int32_t id);
// False for an unknown id.
bool removeSession(std::int32_t id);
// The ids of every open session.
std::vector<std::int32_t> sessionIds();

}  // namespace qel::tq
