#pragma once

// Test helper: the install, home and start directories set for the length of a test.

#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

class ScopedDirs {
public:
    ScopedDirs(const char* install, const char* home, const char* start)
        : install_(installDir), home_(homeDir), start_(startDir) {
        installDir = sc_strdup(install);
        homeDir = sc_strdup(home);
        startDir = sc_strdup(start);
    }
    ~ScopedDirs() {
        sc_free(installDir);
        sc_free(homeDir);
        sc_free(startDir);
        installDir = install_;
        homeDir = home_;
        startDir = start_;
    }
    ScopedDirs(const ScopedDirs&) = delete;
    ScopedDirs& operator=(const ScopedDirs&) = delete;

private:
    char* install_;
    char* home_;
    char* start_;
};

}  // namespace qel
