#pragma once

// Runs the action lists of a loaded panel driver: the byte code of its components' SET
// and GET lists, the values of its components, and its talk with the instrument. Every
// read of the code is checked against the list, so that no code reaches outside it.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "instio/actionformat.h"
#include "instio/actionvalue.h"
#include "instio/cidimage.h"
#include "instio/driverbus.h"

namespace qel {

class ActionInterpreter {
public:
    ActionInterpreter(CidImage& image, DriverBus& bus, std::string device);

    // A component's value: stored, marked valid (unless don't care), then its SET list
    // run and the driver's error check made. Raises 810 with the driver message.
    void setNumber(int component, double value);
    void setText(int component, const std::string& value);
    // An array component's rows x columns elements (Int16 ones rounded), then as above;
    // 1004 for another kind.
    void setElements(int component, const std::vector<double>& values);
    // The value alone: nothing is run.
    void storeNumber(int component, double value);
    // Runs the component's GET list, which reads its value from the instrument.
    void get(int component);
    // Runs one action list for a component (0: none), as a panel's button does.
    void runActions(int list, int component);

    // Every component not marked to be skipped back to its initial value and validity;
    // nothing is sent.
    void pokeInitial();
    // Every saved component invalid, to be sent again at the next recall.
    void invalidateAll();
    // Every saved component valid, as after a reset.
    void validateAll();
    // The saved state: a slot per component, its validity byte and its value.
    std::vector<std::uint8_t> saveState() const;
    // One component's validity and value into its slot of a saved state.
    void saveComponent(int component, std::vector<std::uint8_t>& state) const;
    // Restores the saved components of a state and sends those that changed (all of them
    // outside incremental mode), running RECALL around them.
    void recallState(const std::vector<std::uint8_t>& state);

    double number(int component) const;
    // A component's value as text: an Enum its value's name (1006 for an index of no
    // value), an Int16 in decimal, a Real in 17 significant digits; 1004 for an array.
    std::string text(int component) const;
    // An array component's elements as far as its current count, row after row; 1070 for
    // a component of another kind.
    std::vector<double> elements(int component) const;
    // `count` elements of a row counted from 1, whatever the current count; 1070 for a
    // component of another kind, a row it lacks or more elements than a row holds.
    std::vector<double> rowElements(int component, int row, int count) const;
    std::uint8_t validity(int component) const;
    int line() const { return line_; }
    // Set while panels run the actions: SHOW, HIDE and NOTIFY reach them through these
    // (a panel that cannot be shown raises); outside panel mode they do nothing.
    bool panelMode = false;
    std::function<void(int panel, bool show)> showPanel;
    std::function<void(const std::string& text)> notify;
    // Told of every component whose value or validity a run changes.
    std::function<void(int component)> posted;
    // The interpreter of the loaded driver of a device (its name compared ignoring case),
    // nil when none: the owner of the components of other drivers that actions name.
    std::function<ActionInterpreter*(const std::string& device)> findDriver;
    // Where the lines run are traced while debugging.
    const char* traceFile = "/tmp/debug.out";
    bool errorChecking = true;
    bool incremental = true;
    // Statements one run may execute, nested lists included, before it fails with 1068.
    long statementLimit = 50'000'000;

private:
    struct Run {
        std::vector<ActionValue> stack;
        std::string out;
        bool skipEol = false;
        bool skipErrorCheck = false;
        bool recalling = false;
    };
    class Code;
    // A component and the interpreter whose driver holds it.
    struct ComponentRef {
        ActionInterpreter* in;
        int ord;
    };

    // With the prefix, the instrument's sub-address goes first, under the driver's PREFIX
    // image.
    bool runProtected(int list, int component, bool recalling, bool prefix);
    void writePrefix(Run& run);
    void runList(int list, Run& run);
    // One statement; false at the list's end.
    bool step(Code& code, Run& run);
    void arithmetic(int op, Run& run);
    void errorCheck(int component);

    [[noreturn]] void fail(int code) const;
    // 1004 and 1006, whose templates name the component before the device.
    [[noreturn]] void failForComponent(int code, int component, const char* value = nullptr) const;
    void push(Run& run, ActionValue v) const;
    ActionValue pop(Run& run) const;
    double popNumber(Run& run) const;
    std::int16_t toInt16(double v) const;

    std::uint8_t* componentRecord(int ord) const;
    // Where a component's value is kept: in its record, or its array area.
    std::uint8_t* valueAt(int ord) const;
    // A number as a 1-based index (1070 for a text, 1066 out of range).
    long indexOf(const ActionValue& v) const;
    std::size_t elementAt(int ord, long row, long column) const;
    std::size_t elementIndex(int ord, bool twoIndexes, Run& run) const;
    int resolve(int ord) const;
    ActionValue fetch(int ord) const;
    double fetchElement(int ord, bool twoIndexes, Run& run) const;
    ActionValue fetchValueOrElement(int ord, Run& run) const;
    // The index of an Enum component's value of that name.
    double valueIndex(int ord, const std::string& name) const;
    void store(int ord, const ActionValue& v);
    void putElement(int ord, std::size_t at, double v);
    void storeElement(int ord, bool twoIndexes, Run& run);
    void storeInto(int ord, const ActionValue& v, Run& run);
    // The instrument setting of an assignment opcode (ADDR, SUBADDR, LIVEMODE, TIMEOUT).
    void storeSetting(std::uint8_t assignment, const ActionValue& v, Run& run);
    // The component of another loaded driver that the code names next (1070, 1141, 1071,
    // 1000 when it cannot be found).
    ComponentRef remote(Code& code) const;
    // The component a STORE or ENTER target names; none for STACK, 1134 for a mode that
    // names no component.
    ComponentRef componentTarget(std::uint8_t mode, Code& code);
    void markValid(int ord);
    void post(int ord) const;
    ActionValue readOperand(Code& code, Run& run);
    void select(Code& code, const ActionValue& selector);

    void output(Run& run, const std::string& bytes);
    void flush(Run& run);
    // Into the target, or onto the stack when it has no component.
    void enter(ComponentRef target, const std::vector<FormatItem>& format, Run& run);
    void waitForStatusBit(double bit, double timeout);
    void traceLine() const;
    void upload(const std::string& file);
    void download(const std::string& file);
    int arrayTarget(Code& code);
    bool arrayTransposed(int ord, int rows, int columns) const;
    void enterArray(int ord, int format, int skip, int rows, int columns);
    void outputArray(int ord, int format, int rows, int columns, bool end, Run& run);
    std::string readItem(bool text, std::size_t limit, bool wholeLine, bool& end);

    CidImage& img_;
    DriverBus& bus_;
    std::string device_;
    int component_ = 0;
    int line_ = 0;
    std::vector<std::pair<double, double>> forStack_;
    static constexpr int kMaxNesting = 64;
    int depth_ = 0;
    long statements_ = 0;
};

}  // namespace qel
