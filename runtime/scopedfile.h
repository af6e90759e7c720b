#pragma once

// A C file closed however the code that reads or writes it ends, a raise included.

#include <cstdio>
#include <memory>

namespace qel {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using ScopedFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace qel
