#pragma once

// Import Library: loads a library into the program under a name of the user's choice,
// when it runs (never merely because the program is read): the user functions of
// another program file, or the compiled functions of a shared library that a C header
// describes, or the user functions a service on another host loads from a program file
// there. Importing the same files again under the same name does nothing; a change of
// kind or of the files replaces the library.

#include <cstdint>
#include <optional>
#include <string>

#include "model/nportdev.h"

namespace qel {

class Library;
class RootContext;
class RPCLib;

class Import : public NPortDevice {
    QEL_CLASS(Import, NPortDevice)
public:
    enum LibKind : std::int32_t { userFunction = 2, compiledFunction = 3, remoteFunction = 4 };

    Object* initialize() override;
    // The library goes with the object.
    Object* free() override;
    PropertyList* createPropertyList() override;

    std::int32_t libType() const { return libType_; }
    Import* libType(std::int32_t kind);
    const char* libraryNameStr() const { return libName_.c_str(); }
    Import* libraryNameStr(const char* text);
    const char* fileNameStr() const { return fileName_.c_str(); }
    Import* fileNameStr(const char* text);
    const char* defnFileNameStr() const { return defnFileName_.c_str(); }
    Import* defnFileNameStr(const char* text);
    const char* hostNameStr() const { return hostName_.c_str(); }
    Import* hostNameStr(const char* text);
    const char* remoteFileNameStr() const { return remoteFile_.c_str(); }
    Import* remoteFileNameStr(const char* text);
    std::int32_t timeoutVal() const { return timeout_; }
    Import* timeoutVal(std::int32_t seconds);
    const char* displayServerStr() const { return display_.c_str(); }
    Import* displayServerStr(const char* text);
    const char* geometryStr() const { return geometry_.c_str(); }
    Import* geometryStr(const char* text);
    bool remoteDebug() const { return remoteDebug_; }
    Import* remoteDebug(bool flag);
    // The time-out (0 or less becomes 60) and the debug flag as the user sets them: a
    // remote library loaded under the name takes them at once, for all its functions.
    Import* setTimeout(std::int32_t seconds);
    Import* debugMode(bool flag);

    // The kind's settings that a control input can set.
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    void pingLibraryName();
    void pingFileName();
    void pingHfileName();
    void pingHostName();
    void pingRemoteFileName();
    void pingTimeout();
    void pingDisplayServer();
    void pingGeometry();
    void pingRemoteDebug();

    // Whether executing would replace the library loaded under the name.
    bool reloadLibrary() const;
    bool libLoaded() const;
    // Imports the library now, as a run would.
    void loadLib() { execute(); }
    void deleteLib();

    NPortDevice* preRun() override;
    NPortDevice* postRun(bool endedInError) override;
    // 642 for a missing setting, 660 for an invalid library name, 627 for a name in use,
    // and the errors of reading the files.
    void execute() override;

private:
    RootContext* program() const;
    Library* makeLibrary();
    RPCLib* loadedRemoteLibrary() const;
    // The host a remote library is loaded from: this computer's name for "localhost".
    std::string serviceHost() const;
    const char* pinText(const char* tag) const;
    std::optional<std::int32_t> pinInteger(const char* tag) const;
    // The text on the pin becomes the setting when it differs.
    void takePinText(const char* tag, std::string& setting);

    std::int32_t libType_ = userFunction;
    std::string libName_ = "myLib";
    std::string fileName_ = "myFile";
    std::string defnFileName_ = "myFile.h";
    std::string hostName_ = "localhost";
    std::string remoteFile_ = "/users/myDir/myFile.qel";
    std::int32_t timeout_ = 60;
    std::string display_;
    std::string geometry_;
    bool remoteDebug_ = false;
    bool inPreRun_ = false;
};

}  // namespace qel
