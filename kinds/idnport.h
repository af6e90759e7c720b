#pragma once

// Component Driver: reads and writes single components of one instrument's panel driver
// without its panels. Each data input sets the component its tag names, each data output
// reads its component back from the instrument. The driver is shared by every object
// naming the same configured instrument.

#include <cstdint>
#include <string>
#include <utility>

#include "model/nportdev.h"

namespace qel {

class Container;
class Driver;
class IODevice;
class Terminal;

class IdNPort : public NPortDevice {
    QEL_CLASS(IdNPort, NPortDevice)
public:
    Object* free() override;

    Driver* driver() const { return driver_; }
    // Binds the object to the driver; the driver's first Component Driver puts its
    // components back to their initial values.
    virtual IdNPort* driver(Driver* d);
    virtual bool isComponentDriver() const { return true; }
    // Which state the driver holds current for this object: none, the instrument's own.
    virtual void setCurrent();
    // Named after the instrument's full name.
    virtual void setName();
    // The title as the device shows it for its live mode: "(NOT LIVE)" while it is not.
    NPortDevice* name(const char* title) override;
    using NPortDevice::name;
    // A configuration change (the Instrument Manager) reaches the driver, and the title
    // follows the device's live mode.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // True once after the object was made from the Instrument Manager's template.
    bool takeCreatedFromMenu() { return std::exchange(createdFromMenu_, false); }
    IODevice* ioDevice() const;
    const char* helpLinkName() const override;
    // A Text component's value as the driver holds it, in a buffer shared by every object
    // and overwritten by the next call: a text longer than the buffer's 32000 characters
    // is cut there.
    const char* strValueAtOrd(int ord) const;

    // Pins offered to the editor: the names of the components not yet on a pin. A pin
    // stands for the component its tag names, or while it has none its name; one read
    // from a file takes the component's type and tag when it is checked
    // (dataPinsFollowComponents).
    // Offered as "NAME (Type) ", an Enum as "NAME (Enum, 0 to LAST) ".
    StrArray* dataInputNames() const override;
    StrArray* dataOutputNames() const override;
    // An offered text's first word names the component; the input is named and tagged
    // after it and takes its type at once. 405 for no such component, 313 for an array
    // (on an output: for one of more rows or a trace), 315 for one already on an input.
    InputTerm* addDataInputAt(const char* text, std::int16_t n) override;
    // The same for an output, which holds an empty value of the component's type at once.
    OutputTerm* addDataOutputAt(const char* text, std::int16_t n) override;
    StrArray* outputsToAddForName(const char* text) const override;
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    NPortDevice* deleteInput(std::int16_t n) override;
    NPortDevice* deleteOutput(std::int16_t n) override;
    // Tags and types the data pins after their components; 405 for a pin whose component
    // the driver lacks, 315 for a second pin of a component on one side.
    void dataPinsFollowComponents();
    const std::string& addressPinLabel() const { return addressLabel_; }
    const std::string& timeoutPinLabel() const { return timeoutLabel_; }

    // Control pins.
    void addressPinPing();
    void timeoutPinPing();
    void resetComp();

    NPortDevice* preRun() override;
    NPortDevice* inferTypes() override;
    void execute() override;

    bool hasImplementation() const override { return true; }
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getImplementationFrom(Stream* reader) override;
    void getComponentFrom(const char* key, Stream* reader) override;
    void getInterfaceComponentFrom(const char* key, Stream* reader) override;
    Object* awake() override;

    // A caution met while a saved object is read; those of one object are reported
    // together once it is read.
    static void recordGetCaution(const std::string& line);

    // The name of a component kind as messages show it; nil for none.
    static const char* compTypeStr(std::uint8_t kind);
    // The kind a saved name stands for, older names included; 0 for none.
    static std::uint8_t compTypeNamed(const char* name);

protected:
    // Brings the instrument to the object's state before the pins' values go to it.
    virtual void prepareRun();
    // Shows the outcome of a run, also of one that failed.
    virtual void runEnded();

private:
    // The component a pin stands for; 405 with the message lines when the driver lacks it.
    int componentOf(const Terminal* pin, const char* side) const;
    // The same, 0 when the driver lacks it.
    int findComponentOf(const Terminal* pin) const;
    // 313 for an array component, 315 when one of the first `before` pins of the side has it.
    void checkPinFor(int ord, std::int16_t before, bool input) const;
    // The component of a pin to add to the side, checked as above; 405 for none.
    int componentForNewPin(const std::string& component, bool input) const;
    // An empty value of the component's output type, named after it.
    Container* newOutputContainerFor(int ord) const;
    void takeComponentsType(InputTerm* pin, int ord) const;
    void copyDataIn();
    void copyDataOut();
    void setComponentMaxima();
    void useDriverNamed(const char* deviceName, bool rename);
    void checkPinsAgainstDriver();

    Driver* driver_ = nullptr;
    std::string addressLabel_ = "Address";
    std::string timeoutLabel_ = "Timeout";
    // The ID file a saved program names, for a device it has to configure.
    std::string idFileRead_;
    bool createdFromMenu_ = false;
};

}  // namespace qel
