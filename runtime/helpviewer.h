#pragma once

// Showing help with the desktop's opener: the system has no help viewer of its own.

#include <string>

namespace qel {

// What the opener is given: a web page with a topic becomes a file address with the
// topic as its anchor; anything else is the file's absolute path.
std::string helpDocumentFor(const char* path, const char* topic);

// Starts the opener on the help and leaves it running; when no opener can start, a
// caution says so and nothing else happens. Answers whether it started.
bool helpShowTopic(const char* path, const char* topic);

}  // namespace qel
