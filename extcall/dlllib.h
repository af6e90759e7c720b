#pragma once

// A compiled-function library: the functions a C header declares, found in a shared
// library loaded at the first run after the import. Libraries naming one file share
// one load; the file's optional libEntry runs after it is really loaded and libExit
// before it is really unloaded.

#include <cstdint>
#include <string>
#include <vector>

#include "model/library.h"

namespace qel {

class CDefines;
class DLLFunc;

class DLLLib : public Library {
    QEL_CLASS(DLLLib, Library)
public:
    Object* free() override;
    std::int16_t libType() const override { return compiledFunctions; }

    const std::string& dotHName() const { return dotHName_; }
    const std::string& sharedLibFileName() const { return sharedLibFileName_; }
    void* handle() const { return handle_; }

    // Reads the header into functions, entered in the library's name space under their
    // names; the shared library is not opened yet. An empty header path imports none.
    // The header's #define constants go into defines when it is given.
    void importFromFile(const char* libraryPath, const char* headerPath, CDefines* defines = nullptr);
    // The same files, unchanged since the import.
    bool isLibrarySame(const char* libraryPath, const char* headerPath) const;
    // Loads the shared library when this object holds none (700, 716 or the system's
    // error) and tells every function its library.
    void preRun() override;
    // Forgets this object's hold; the last hold unloads the file.
    void dropLibrary();

    int numFunctions() const { return static_cast<int>(functions_.size()); }
    DLLFunc* functionAt(int i) const { return functions_[i]; }
    // Ignoring case; nil when none.
    DLLFunc* functionNamed(const char* name) const;
    Object* callableNamed(const char* name) const override;
    void eachFunctionName(const std::function<void(const char*)>& each) const override;

    void* cFunctionPtr(const char* name) const;
    void* stdcallFunctionPtr(const char* name, int argumentBytes) const;
    void* pascalFunctionPtr(const char* name) const;
    void* dataPtr(const char* name) const;

    // The file a saved library name stands for: "~installDir" becomes the install
    // folder, a Windows name NAME.dll becomes libNAME.so; a name without a folder is
    // looked for where the dynamic loader looks. Empty when no file is there.
    static std::string resolveLibraryPath(const std::string& saved);

private:
    void freeFunctions();

    std::string dotHName_;
    std::string sharedLibFileName_;
    std::string loadedPath_;
    std::int64_t definitionTime_ = 0;
    std::int64_t libraryTime_ = 0;
    void* handle_ = nullptr;
    std::vector<DLLFunc*> functions_;
};

}  // namespace qel
