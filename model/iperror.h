#pragma once

// The error reporter of a program being edited and run: before an error is shown it
// adds the lines that tie it to the program (a caution that the loaded program may be
// corrupted after a serious internal error; the title and kind of the object where it
// arose, or the user function, and the user function around it) and turns on the error
// highlight of that object and of those that called it. Showing is left to the
// reporter it wraps: the error dialog on a display, the console without one.

namespace qel {

class ClassRecord;

class IPError {
public:
    // The reporter to install as errorState.errorReporter; it shows through shows,
    // which is kept for the process (the last call's wins).
    static ClassRecord* reporter(ClassRecord* shows);
    // Adds the program's lines to the current error's information; an error raised
    // while gathering them is dropped and the reported error kept as it was.
    static void addProgramLines(bool interactive);
};

}  // namespace qel
