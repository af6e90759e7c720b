#pragma once

// The objects the Generate commands place, through the main window, to call a function:
// a Call, a Formula or an If/Then/Else call, and for a user function the formulas that
// show and hide its panel. A user function's edit window and the Program Explorer's
// compiled and remote functions share them.

#include <string>

namespace qel {

struct CallGenerator {
    // How a caller names the function: with its library's name for one not the program's.
    std::string name;
    // The names of its inputs, separated by ", ".
    std::string inputs;
    // The main window's kind of function for the Call object (the browser's kinds).
    int callKind = 0;

    void callBox() const;
    void formulaCallBox() const;
    void ifThenElseBox() const;
    void showPanel() const;
    void hidePanel() const;
};

// The "&Generate" sub-menu, its items sent to the menu's receiver; the panel items only
// for a function that has a panel.
std::string generateMenuText(bool withPanelItems);

}  // namespace qel
