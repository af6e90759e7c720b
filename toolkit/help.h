#pragma once

// The one way into help: the environment's help file, any help file a caller names, and
// the instrument help files of drivers. A key picks what shows (the Help menu, F1 and
// every dialog's Help button pass one); the development tools install what shows it.
// Until then a request shows nothing.

#include "runtime/object.h"

namespace qel {

class Help : public Object {
    QEL_CLASS(Help, Object)
public:
    // The commands of the help engine, with their published values.
    static constexpr int helpContext = 1, helpQuit = 2, helpContents = 3, helpFinder = 11, helpCommand = 258,
                         helpPartialKey = 261;

    struct Viewer {
        // The help engine: the command on the (expanded) help file, with a topic (nil for
        // none) or a context number.
        void (*engine)(const char* file, int command, const char* topic, int context);
        // Shows a plain-text help file in the instrument help window.
        void (*instrFile)(const char* title, const char* file);
        // Lets the user pick an instrument help file, then shows it.
        void (*instruments)();
    };

    static void help(const char* key);
    // Command 0 stands for helpContents.
    static void helpInFileKey(const char* topic, const char* file, int command);
    // At the topic, or at the file's contents when the topic is nil.
    static void helpInFile(const char* topic, const char* file) {
        helpInFileKey(topic, file, topic ? helpCommand : helpContents);
    }
    // The file name goes unexpanded.
    static void helpContextInFile(int context, const char* file);
    static void helpInstrFile(const char* title, const char* file);
    static void helpInstruments();
    // The platform's help on help, the file "qel-helponhelp" opens; a viewer maps it to
    // its own.
    static constexpr const char* platformHelpOnHelp = "winhelp.hlp";
    // The environment's help file: qel.hlp in the install folder, fixed at the first help:.
    static const char* defaultHelpFile();
    // Nil: requests show nothing.
    static void viewer(const Viewer* v);
};

}  // namespace qel
