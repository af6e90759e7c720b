/*
 * Holds the texts of an object's menu items and picks the ones that depend on the object. Fixed
 * groups are constants, addTerminalItems joins the terminal items into a submenu, and offeredBy
 * asks an object which optional items it wants. The texts are nested lists, so their parentheses
 * must balance after joining.
 */
#include "editor/objectmenuitems.h"

#include "model/deviceappearance.h"

namespace qel::objectmenu {

namespace {

// In a raw literal \a stays two characters, a backslash and an a, and does not become a control
// character.
const char* const dataInputItem =
    R"menu(("&Data Input...\aCtrl+A" [visibleWhen moreDataInputsAllowed] [desc "Adds a data input terminal to the object"] addDataInput))menu";
const char* const controlInputItem =
    R"menu(("&Control Input..." [visibleWhen moreControlInputsAllowed] [desc "Adds a control input terminal to the object"] addControlInput))menu";
const char* const dataOutputItem =
    R"menu(("Data &Output...\aCtrl+A" [visibleWhen moreDataOutputsAllowed] [desc "Adds a data output terminal to the object"] addDataOutput))menu";
const char* const errorOutputItem =
    R"menu(("&Error Output" [visibleWhen exceptionHandlerAllowed] [desc "Adds a error output terminal to the object"] addExceptionHandler))menu";

}  // namespace

// A const pointer at namespace scope is local to its file unless declared extern before, so the
// include above must stay.
const char* const windowItems = R"menu(
("&Restore" [visibleWhen restoreAllowed] [desc "Restores the window to normal size"] restore)
("&Move" [visibleWhen moveAllowed] [desc "Changes the position of the window"] moveFromUser)
("&Size" [visibleWhen sizingAllowed] [desc "Changes the size of the window"] sizeFromUser)
("Mi&nimize" [visibleWhen minimizeAllowed] [desc "Minimizes the window to an icon"] minimize)
("Ma&ximize" [visibleWhen maximizeAllowed] [desc "Enlarges the window to full size"] maximize)
)menu";

const char* const cloneItem =
    R"menu(("Cl&one" [visibleWhen cloneAllowed] [desc "Duplicates the object"] clone))menu";

// These items carry no visibleWhen condition. The closing separator parts them from whatever is
// appended.
const char* const infoItems = R"menu(
("&Help" [desc "Displays the online Help topic for the object"] help)
[separator]
("Prop&erties" [desc "Displays the properties of the object"] setProperties)
("&Description" [desc "Displays the description of the object"] editDescription)
[separator]
)menu";

const char* const deleteTerminalItems = R"menu(
("De&lete Terminal"
  ("&Input...\aCtrl+D" [visibleWhen deleteInputsAllowed] [desc "Deletes an input terminal from the object"] deleteInput)
  ("&Output...\aCtrl+D" [visibleWhen deleteOutputsAllowed] [desc "Deletes an output terminal from the object"] deleteOutput))
)menu";

// The item reads Cut, but its message is delete and its condition deleteAllowed.
const char* const cutItem =
    R"menu(("&Cut" [visibleWhen deleteAllowed] [desc "Cuts the object to a buffer"] delete))menu";

// A user function gets data input and data output only; other objects get data input, control
// input, a separator, data output and error output. The parenthesis opened in the first string is
// closed at the return.
std::string addTerminalItems(bool userFunction) {
    std::string items = std::string("(\"Add &Terminal\" ") + dataInputItem;
    if (userFunction)
        items += dataOutputItem;
    else
        items += std::string(controlInputItem) + "[separator]" + dataOutputItem + errorOutputItem;
    return items + ")";
}

// Without an object everything is offered. The answers fill Offered by position, so their order
// must match its members.
Offered offeredBy(const DeviceAppearance* object) {
    if (!object) return {true, true, true, true, true};
    return {object->wantCloneMenuSelection(), object->wantReplaceMenuSelection(),
            object->wantAddTerminalMenuSelection(), object->wantDeleteTerminalMenuSelection(),
            object->wantCutMenuSelection()};
}

}  // namespace qel::objectmenu
