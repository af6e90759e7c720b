#pragma once

// What the I/O objects ask the user when a program names an interface or instrument the
// configuration lacks: the editor's list box and its device configuration dialog. Until
// the editor fills these (qelrun, a run without a screen) nobody is asked, and the
// objects raise their configuration errors instead.

#include <string>
#include <vector>

namespace qel {

class DeviceEditor;

// The list box's answer: the row chosen, or -1 when confirmed with a text no row has
// (typed holds it); cancelled when the user cancelled.
struct ListChoice {
    bool cancelled = true;
    int row = -1;
    std::string typed;
};

struct IOConfigDialogs {
    // A modal list box with the title over the names, sized to them and centred on the
    // main window.
    ListChoice (*listBox)(const char* title, const std::vector<std::string>& names) = nullptr;
    // The device configuration dialog on an editor: answers whether it was accepted.
    bool (*deviceDialog)(DeviceEditor& editor, void* context) = nullptr;
};

IOConfigDialogs& ioConfigDialogs();

// A user can be asked: the error reporter shows its cautions to one, and the dialogs are there.
bool ioConfigCanAsk();

}  // namespace qel
