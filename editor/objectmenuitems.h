#pragma once

// Menu text of the items more than one of the editor's menus offer (an object's frame,
// a context's edit window, a pop-up panel), each sent to the menu's receiver.

#include <string>

namespace qel {
class DeviceAppearance;
}

namespace qel::objectmenu {

// A framed window's Restore, Move, Size, Minimize and Maximize.
extern const char* const windowItems;
extern const char* const cloneItem;
// Help, then Properties and Description, each group followed by a separator.
extern const char* const infoItems;
extern const char* const deleteTerminalItems;
extern const char* const cutItem;
// A user function takes data pins only.
std::string addTerminalItems(bool userFunction);

// Which of the items the object's kind lets its menu offer; a menu without an object
// offers them all.
struct Offered {
    bool clone;
    bool replace;
    bool addTerminal;
    bool deleteTerminal;
    bool cut;
};
Offered offeredBy(const DeviceAppearance* object);

}  // namespace qel::objectmenu
