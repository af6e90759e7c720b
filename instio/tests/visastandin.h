#pragma once

// The VISA stand-in's controls (tests/standin/visastandin.cpp), reached through the loaded
// file itself, which stays loaded while this holds it.

#include <dlfcn.h>

namespace qel {

class VisaStandin {
public:
    explicit VisaStandin(const char* path) : handle_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~VisaStandin() {
        if (handle_) ::dlclose(handle_);
    }
    VisaStandin(const VisaStandin&) = delete;
    VisaStandin& operator=(const VisaStandin&) = delete;

    // NAME, NAME@CODE (its vendor attribute holds the select code), NAME! (will not
    // open), separated by ';'.
    void resources(const char* list) const { entry<void (*)(const char*)>("visaStandinResources")(list); }
    void managerFails(bool fails) const { entry<void (*)(int)>("visaStandinManagerFails")(fails ? 1 : 0); }
    // Sessions and find lists left open.
    int openObjects() const { return entry<int (*)()>("visaStandinOpenObjects")(); }

private:
    template <class F>
    F entry(const char* name) const {
        return reinterpret_cast<F>(::dlsym(handle_, name));
    }
    void* handle_;
};

}  // namespace qel
