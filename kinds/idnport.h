#pragma once

// Component Driver: reads and writes single components of one instrument's panel driver
// without its panels. Each data input sets the component its tag names, each data output
// reads its component back from the instrument. The driver is shared by every object
// naming the same configured instrument.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
    // after it and takes its type at once. 405 for no such component, 315 for one already
    // on an input; a Modulation Wf trace is refused (313), a trace of no known type is a
    // driver error (810).
    InputTerm* addDataInputAt(const char* text, std::int16_t n) override;
    // The same for an output, which holds an empty value of the component's type at once.
    // A row name (rowTag) adds the output of that row of a waveform.
    OutputTerm* addDataOutputAt(const char* text, std::int16_t n) override;
    // The component the text names, or for a waveform trace of several rows a row name
    // for each row.
    StrArray* outputsToAddForName(const char* text) const override;
    // The rows of a waveform trace of more than one row, else 0; 405 for no such component.
    int is2DWf(const std::string& component) const;
    // What a row output's tag holds: the prefix, a byte with the row, the component's name.
    static std::string rowTag(int row, const std::string& component);

    // A trace's descriptor: its value expressions (points, XMIN, XINCR, XLOG, TRACETYPE)
    // by their offset in it, read as an integer or a real, or stored into; 999 for an
    // expression of no number.
    std::int32_t traceInt(int ord, int at) const;
    double traceReal(int ord, int at) const;
    void traceValue(int ord, int at, double value);
    // 0 for an array that is no trace.
    int traceTypeOf(int ord) const;
    // The same; 313 for a Modulation Wf, 810 for a type of no trace.
    int checkedTraceType(int ord) const;
    // The part of an array the driver's panels show: 1 one row (r1), 2 two rows, size
    // points each; 0 none, -1 more rows than two.
    int traceSize(int ord, int& r1, int& r2, int& size) const;
    // A panel value expression: a number, or a component's value.
    virtual double valueAtExpr(const std::uint8_t* expr) const;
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
    // The same, an array with a trace named by its trace type.
    const char* compTypeStrOf(int ord) const;
    // Enum, Int16, Real and Text: no arrays.
    static bool isScalarKind(std::uint8_t kind) { return kind >= 1 && kind <= 4; }
    // The kind a saved name stands for, older names included; 0 for none.
    static std::uint8_t compTypeNamed(const char* name);

protected:
    // The widgets of a component, a link standing for the widget it links.
    std::vector<int> widgetsOf(int ord) const;
    // Brings the instrument to the object's state before the pins' values go to it.
    virtual void prepareRun();
    // Shows the outcome of a run, also of one that failed.
    virtual void runEnded();

private:
    // The component a pin stands for; 405 with the message lines when the driver lacks it.
    int componentOf(const Terminal* pin, const char* side) const;
    // The same, 0 when the driver lacks it.
    int findComponentOf(const Terminal* pin) const;
    // 315 when one of the first `before` pins of the side has the tag.
    void checkPinFor(const std::string& tag, std::int16_t before, bool input) const;
    // The component of a pin to add to the side, checked as above; 405 for none.
    int componentForNewPin(const std::string& component, const std::string& tag, bool input) const;
    // An empty value of the component's output type, named after it.
    Container* newOutputContainerFor(int ord) const;
    // The pin requires the component's type and shape.
    void addInputOrd(int ord, InputTerm* pin) const;
    // The type and shape an output of the component gives.
    std::pair<std::int16_t, std::int16_t> outputTypeOf(int ord) const;
    void copyDataIn();
    void copyDataOut();
    void copyArrayIn(int ord, Container* value);
    // The trace's x settings follow an input's x axis.
    void takeXAxis(int ord, double first, double step, bool logarithmic);
    Container* arrayOut(int ord, int row) const;
    Container* traceOut(int ord, int row) const;
    // A trace's points, checked against its columns.
    int tracePoints(int ord) const;
    // A waveform trace's own row output: the row from its tag, else 0.
    static int rowOfTag(const char* tag);
    // The component a pin's tag names.
    static std::string tagComponent(const char* tag);
    static double roundedHalfAway(double v);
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
