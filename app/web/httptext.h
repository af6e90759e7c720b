#pragma once

// The daemon's text rules: URL patterns, Basic credentials, URL-encoded arguments, and
// where a URL may reach below the document root.

#include <optional>
#include <string>
#include <string_view>

namespace qel {

// Alternatives separated by blanks or tabs; letters ignore case; "*" skips to the first
// place its literal segment occurs, or, last, takes the rest.
bool httpMatchPatterns(std::string_view pattern, std::string_view text);

// Standard alphabet, "=" counts as 0, other characters skipped, a short last group dropped.
std::string httpDecodeBase64(std::string_view text);

// "+" a blank, "%XY" a byte.
std::string httpUrlDecode(std::string_view text);

// Compares without an early exit, so the time taken tells nothing of where they differ.
bool httpConstantTimeEqual(std::string_view a, std::string_view b);

// The file a URL names below the root. Refused when it would lie outside it: a segment
// "..", a link that leads out. Missing when the file (for reading) or its folder (for
// writing) does not exist, or the root does not. For writing, the path is the folder's
// real path joined with the last segment.
struct HttpRootPath {
    enum State { found, missing, refused } state;
    std::string path;
};
HttpRootPath httpPathUnderRoot(const std::string& root, const std::string& url, bool forWriting);

}  // namespace qel
