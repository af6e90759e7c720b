#pragma once

// The plug-and-play instruments of the I/O configuration, listed, added, renamed and
// deleted without their dialogs' windows. The To/From VXIplug&play objects that use an
// instrument are the edits' users: an instrument in use keeps its name and driver, and
// a changed address or init option closes the user's session so that the next call
// initialises the instrument anew.

#include <string>
#include <vector>

namespace qel {

class DeviceUser;
class IOPath;
class PPDevice;

struct PlugLine {
    std::string fullName;
    std::string name;
};

// The configured plug-and-play instruments, sorted by their full names; withPrefixOnly
// leaves out those with no driver.
std::vector<PlugLine> plugConfiguredLines(bool withPrefixOnly);
bool haveVXIppConfigured();
// The plug-and-play objects among the Instrument Manager's dependents.
std::vector<DeviceUser*> plugUsers();
// The first of the users of the instrument of that name (case ignored), its session
// closed; nil when none uses it.
DeviceUser* closeSessionOf(const std::vector<DeviceUser*>& users, const std::string& name);
// The configured plug-and-play instrument of that name; 999 "Device not found".
PPDevice& plugDeviceNamed(const std::string& name);
// 801 while a user has it; else it leaves the configuration and is freed.
void deletePlugDevice(const std::string& name, const std::vector<DeviceUser*>& users);
// A driver session needs the instrument of that name and the configuration lacks it.
// With nobody to ask (ioConfigCanAsk) 801 names it and the driver directory wanted;
// else the user configures it in the device dialog, as a VXI instrument with that
// directory as its driver, as IODevCreat's missing-device procedure does.
IOPath* createDefaultDriverDefaultDirectory(const char* name, const char* directory);
// The text that places a To/From VXIplug&play object for the instrument.
std::string plugCreateText(const std::string& name);

class PlugEditor {
public:
    // An instrument of the configuration; nil: a new one under the next free name.
    explicit PlugEditor(PPDevice* device);
    ~PlugEditor();
    PlugEditor(const PlugEditor&) = delete;
    PlugEditor& operator=(const PlugEditor&) = delete;

    bool isNew() const { return isNew_; }
    std::string name;
    std::string prefix;
    std::string address;
    bool performQuery = true;
    bool performReset = true;

    // OK: the fields into the configuration. Answers the instrument, or nil when no
    // driver is chosen (the instrument leaves the configuration, with a caution). A
    // refused name raises and the dialog may try again.
    PPDevice* accept(const std::vector<DeviceUser*>& users);

private:
    PPDevice* device_;
    bool isNew_;
};

}  // namespace qel
