#pragma once

// Test helper: a text compared whole with its golden file under tests/data/. Run the
// tests with QEL_WRITE_GOLDEN=1 to rewrite the files from what they produce instead; a
// rewritten file is read by a person before it is committed.

#include <source_location>
#include <string>

namespace qel {

// Fails the calling test, at the caller's line, when the file's text differs from
// actual, showing the lines that differ.
void expectGolden(const std::string& path, const std::string& actual,
                  std::source_location at = std::source_location::current());

// The lines that differ between two texts, numbered as in each: "-N: " for a line of
// want alone, "+N: " for a line of got alone, a line around each change for context.
std::string lineDiff(const std::string& want, const std::string& got);

}  // namespace qel
