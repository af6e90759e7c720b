#pragma once

// What an interface operation and its dialog exchange: the choice lists, Enums that the
// dialog's fields take as models, each holding the line's choice, and the argument, an
// expression the argument field edits.
// Which lists are in use follows the interface kind: a GPIB bus offers SEND and every
// bus-wide action, the others only their own EXECUTE commands. The lists are made from
// this record's tables, where each choice is written once.

#include <cstdint>
#include <string>

namespace qel {

class Enum;
class Object;
class SymbolicExpr;

class IntfTransDialogValues {
public:
    enum class Lists { gpib, vxi, serial, gpio };
    // By the interface's bus type (1 GPIB, 2 GPIO, 3 serial, 4 VXI); 999 "Unsupported
    // interface" for any other.
    static Lists listsFor(int busType);

    explicit IntfTransDialogValues(Lists lists = Lists::gpib);
    ~IntfTransDialogValues();
    IntfTransDialogValues(const IntfTransDialogValues&) = delete;
    IntfTransDialogValues& operator=(const IntfTransDialogValues&) = delete;

    // Points the lists in use at the interface kind's; each keeps its choice.
    void useLists(Lists lists);
    Lists lists() const { return lists_; }

    // The choice of a list; an empty one (nil) answers 0.
    static std::int16_t chosen(const Enum* list);
    // A value the list has no entry for chooses its first; an empty list takes nothing.
    static void choose(Enum* list, std::int16_t value);

    // Every list that can be in use, owned here.
    Enum* const actionSendExecute;
    Enum* const actionExecuteOnly;
    Enum* const sendOperations;
    Enum* const gpibCommands;
    Enum* const vxiCommands;
    Enum* const serialCommands;
    Enum* const gpioCommands;
    Enum* const busMessages;
    Enum* const triggerLine;
    Enum* const triggerMode;
    Enum* const eoi;

    // The lists in use: SEND and EXECUTE on GPIB, else EXECUTE alone; no SEND operation
    // and no bus message off GPIB.
    Enum* action = nullptr;
    Enum* sendOperation = nullptr;
    Enum* executeCommand = nullptr;
    Enum* busMessage = nullptr;

    // Parsed as an expression of the line's object; a text that does not parse is kept
    // as typed and raises nothing, so that the line takes it and its run refuses it.
    SymbolicExpr* const argument;
    std::string argumentText() const;
    void argumentText(const char* text);
    // The object whose names the argument uses.
    void owner(Object* object);

    // A line's bus message that the list does not offer (PPC, PPU), kept while the list
    // still shows what it showed when the line was loaded; 0 for none.
    std::int16_t keptMessage = 0;
    std::int16_t keptMessageShown = 0;

private:
    Lists lists_ = Lists::gpib;
};

}  // namespace qel
