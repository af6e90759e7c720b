#pragma once

// The change notices a watched object sends its dependents (`changed`, `changedAt`) and
// that they decode in `updateBecauseChangedAt`, by the numbers models and views agree
// on. A few numbers mean one thing from one kind of sender and another from another: each
// meaning has its name.

#include <cstdint>

namespace qel {

enum class Change : std::int16_t {
    any = 0,               // changed, without detail
    executionBegins = 1,   // the object starts executing (execution flow shown)
    executionEnds = 2,     // the object ended or was aborted (execution flow shown)
    waitBegins = 1,        // a constant waits for the operator's entry
    waitEnds = 2,          // a constant's wait is over
    dataArrived = 3,       // index: the input a value arrived at (data flow shown)
    inputAdded = 4,        // index: the input added
    outputAdded = 5,       // index: the output added
    inputDeleted = 6,      // index: the input gone
    outputDeleted = 7,     // index: the output gone
    title = 11,            // index 0: the title (a name) changed; index n: pin n's layout
    value = 12,            // the value or text changed
    range = 13,            // an indicator's scale range or a colour alarm's text changed
    newModel = 14,         // a view was given its model
    lineChanged = 15,      // index: the line of a text model that changed
    limits = 15,           // an indicator's limits or sub-ranges changed
    lineInserted = 16,     // index: the line inserted
    lineRemoved = 17,      // index: the line removed
    transactions = 20,     // a transaction list was parsed anew
    cleared = 22,          // a value was cleared or its record structure changed
    runBegins = 23,        // a run begins: what starts one by hand is disabled
    runEnds = 24,          // the run has ended: it is enabled again
    executedNewValue = 25, // the object executed and holds a new value
    resized = 26,          // a multi-line field's model gained a line
    expression = 26,       // an expression's text changed
    inputDeleting = 30,    // index: the input about to be deleted
    outputDeleting = 31,   // index: the output about to be deleted
    highlight = 39,        // a highlight or the breakpoint mark of the object changed
    configuration = 40,    // the object's configuration changed (its shape, its settings)
    currentTransaction = 42, // index: the transaction about to run (-1: none)
    stepping = 43,         // a constant's stepping field was switched on or off
    widgetsChanged = 51,   // a panel driver's changed widgets are listed for redrawing
    panelShown = 52,       // index: the driver panel shown
    panelHidden = 53,      // index: the driver panel hidden
    driverMessage = 54,    // the driver has a message to show
    postRun = 56,          // an iterator's run ended (compiled modes)
    preRun = 57,           // an iterator's run begins (compiled modes)
    editingOn = 56,        // a constant's value may be edited
    editingOff = 57,       // a constant's value may not be edited
    lineColors = 70,       // the context's line colours must be renewed
    panelCopies = 71,      // the copies of a context's panel must be rebuilt
    runState = 99,         // the program's run state changed
};

// A notice's agreed number, as it travels in a message word.
constexpr int aspectOf(Change change) { return static_cast<int>(change); }

}  // namespace qel
