#pragma once

// One shared library of the system, attached by file name, whose entry points are looked
// up by name. A name without "/" is looked for on the library search path
// (LD_LIBRARY_PATH, the install prefix's lib folder, the system's folders) and the file
// found is loaded by its whole path, so what was tested is what is loaded.

#include <string>

#include "runtime/object.h"

namespace qel {

class SysLib : public Object {
    QEL_CLASS(SysLib, Object)
public:
    // The same name again changes nothing; a name not found raises 700 before any load;
    // a load that fails raises the translated errno, else 716, with the name.
    SysLib* attachLibrary(const char* name);
    // Never nil: an entry the library lacks raises 999.
    void* getAnyFunctionPtr(const char* name) const;
    // Nil when the library lacks the entry.
    void* findFunctionPtr(const char* name) const;
    bool isLibraryAttached() const { return handle_ != nullptr; }
    SysLib* dropLibrary();
    const char* sharedLibFileName() const { return fileName_; }
    void* handle() const { return handle_; }
    Object* free() override;

    // The whole path of the library file the name stands for; empty when none is found.
    static std::string findLibrary(const char* name);

private:
    char* fileName_ = nullptr;
    void* handle_ = nullptr;
};

}  // namespace qel
