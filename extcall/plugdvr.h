#pragma once

// A plug-and-play driver session for one configured instrument: the driver library of
// the instrument's prefix and the session number the driver's init gave for its
// resource. Every object naming the instrument (in any letter case) shares one. The
// session calls the driver's init, close and error_message and turns the driver's
// statuses into errors (negative) and cautions (positive).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/depobject.h"

namespace qel {

class DLLFunc;
class PPLib;

class PlugDvr : public DepObject {
    QEL_CLASS(PlugDvr, DepObject)
public:
    // A registered session with its library read and loaded. An instrument the
    // configuration lacks is configured on the spot, with defaultDir (nil: none) as its
    // driver.
    static PlugDvr* createPlugDvrForIODeviceName(const char* name, const char* defaultDir = nullptr);
    static PlugDvr* driverNamed(const char* name);
    static int numDrivers();
    static void freeAll();
    // Raises error (815 after a function, 816 after init) or cautions for a nonzero status.
    static void handleErrorCaution(std::int32_t status, int error);

    Object* free() override;

    const std::string& ioDeviceName() const { return name_; }
    PPLib* library();
    const std::string& prefixName();
    void dropLibraryPointer() { library_ = nullptr; }
    void addPlugNPort(Object* user) { users_.push_back(user); }
    // The last user removed frees the session.
    void removePlugNPort(Object* user);
    int numPlugNPorts() const { return static_cast<int>(users_.size()); }

    bool isOpen() const { return session_.has_value(); }
    std::int32_t viSession() const { return session_.value_or(0); }
    void doInitIfNeeded();
    bool needClose() const { return needClose_; }
    void doCloseIfNeeded();
    // Adds the driver's explanation of status to the pending error lines; offset -1 asks
    // the library's own error_message, i >= 0 its i-th child's.
    void callErrorMessage(std::int32_t status, int offset);

private:
    void getLibrary();
    void callInit();
    void callClose();

    std::string name_;
    PPLib* library_ = nullptr;
    std::vector<Object*> users_;
    std::optional<std::int32_t> session_;
    bool needInit_ = true;
    bool needClose_ = false;
};

}  // namespace qel
