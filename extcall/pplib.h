#pragma once

// A plug-and-play instrument driver as the environment knows it: the compiled-function
// library of the driver's header and shared library, its constants, and its function
// panel file, all found from the driver's prefix inside the framework folder. Drivers a
// function panel file lists for loading with it become its children. Libraries are
// registered once per prefix and live as long as their sessions (or, for a child, its
// parents).

#include <string>
#include <vector>

#include "extcall/cheader.h"
#include "extcall/dlllib.h"
#include "instio/fpfile.h"

namespace qel {

class PlugDvr;

class PPLib : public DLLLib {
    QEL_CLASS(PPLib, DLLLib)
public:
    // The framework folder with its system subfolder, ending in '/': $VXIPNPPATH (else
    // /opt/vxipnp) followed by "linux/"; computed once.
    static const std::string& vxipnppath();
    static std::string vxipnpBinpath() { return vxipnppath() + "bin/"; }
    static PPLib* ppLibForPrefix(const char* prefix);
    static PPLib* ppChildLibForPrefix(const char* prefix);
    // A library read for the configured device of that name, registered, not loaded.
    static PPLib* createForIODev(const char* deviceName);
    static void addPPLib(PPLib* library);
    static int numPPLibs();
    // Frees every library and forgets the framework folder.
    static void freeAll();

    Object* free() override;
    bool isHidden() const override { return true; }

    // Sets the prefix, the library's name and the files' paths (700 for a missing one).
    void prefixName(const char* prefix);
    const std::string& prefixName() const { return prefix_; }
    const std::string& fpPath() const { return fpPath_; }
    const std::string& helpFileName() const { return helpPath_; }
    // Reads the header: its functions, and its constants after the VISA ones.
    void parseDotH();
    // Reads the function panel file, loads the drivers it lists, and requires init and
    // close panels of a library that is no child (405).
    void parseFpFile();
    const CDefines& definesList() const { return defines_; }
    // A name for an expression that is no constant of the header.
    bool isValidName(const char* text) const;
    std::string initFuncName() const;
    std::string closeFuncName() const;

    const FpFile& fp() const { return fp_; }
    // Offset -1: this library; i >= 0: its i-th child (999 beyond them).
    PPLib* libraryAt(int offset) const;
    std::string prefixNameForChild(int offset) const { return libraryAt(offset)->prefixName(); }
    const FpHeader& fpHeaderAt(int offset) const { return libraryAt(offset)->fp_.header; }
    DLLFunc* symFuncNamed(const char* name, int offset) const { return libraryAt(offset)->functionNamed(name); }
    int numChildren() const { return static_cast<int>(children_.size()); }
    int totNumNodes() const;
    // The translated type of a user data type id, found here or in a child; 22 when none
    // has it (999 for a library that is no child).
    int userDataTypeForId(int id) const;

    // Sessions: a child takes none (999); the last one removed frees the library.
    void addPlugDvr(PlugDvr* session);
    void removePlugDvr(PlugDvr* session);
    int numPlugDvrs() const { return static_cast<int>(plugDvrs_.size()); }
    // Closes and forgets every session, then unloads the shared library.
    void dropLibrary();

    bool autoLoadListed() const { return autoLoadListed_; }
    void autoLoadListed(bool on) { autoLoadListed_ = on; }
    void addChild(PPLib* child);
    void removeChild(PPLib* child);
    // Parents of a library that is no child: 999. The last parent removed frees the child.
    void addParent(PPLib* parent);
    void removeParent(PPLib* parent);
    int numParents() const { return static_cast<int>(parents_.size()); }

private:
    void loadChildren();
    std::string functionNameFor(const std::string& instrPrefix, const char* suffix) const;

    std::vector<PlugDvr*> plugDvrs_;
    CDefines defines_;
    std::string prefix_;
    std::string headerPath_;
    std::string fpPath_;
    std::string helpPath_;
    FpFile fp_;
    bool autoLoadListed_ = false;
    std::vector<PPLib*> children_;
    std::vector<PPLib*> parents_;
};

}  // namespace qel
