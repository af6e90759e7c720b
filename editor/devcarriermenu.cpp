// DevCarrier: the object menu, built afresh each time it opens from the model's answers,
// and the frame's own commands behind it (restore, clone, replace, cut, the description).

#include <cstdio>
#include <string>

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/ptabvg.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/okbox.h"
#include "values/container.h"

namespace qel {

namespace {

// The open description box, so that its Insert Template button reaches its text.
OKBox* openDescriptionBox = nullptr;

constexpr int objectMenuKey = 33;

const char* const frameItems = R"menu(
("&Restore" [visibleWhen restoreAllowed] [desc "Restores the object to the open view"] restore)
("&Move" [visibleWhen notImported] [desc "Changes the position of the object"] moveFromUser)
("&Size" [visibleWhen notImported] [desc "Changes the size of the object"] sizeFromUser)
("Mi&nimize" [visibleWhen minimizeAllowed] [desc "Minimizes the object to an icon"] close)
[separator]
)menu";

const char* const cloneItem =
    R"menu(("Cl&one" [visibleWhen cloneAllowed] [desc "Duplicates the object"] clone))menu";
const char* const replaceItem =
    R"menu(("Re&place" [visibleWhen replacementAllowed] [desc "Replaces this object with another"] replace))menu";

const char* const infoItems = R"menu(
("&Help" [desc "Displays the online Help topic for the object"] help)
[separator]
("Prop&erties" [desc "Displays the properties of the object"] setProperties)
("&Description" [desc "Displays the description of the object"] editDescription)
[separator]
)menu";

const char* const dataInputItem =
    R"menu(("&Data Input...\aCtrl+A" [visibleWhen moreDataInputsAllowed] [desc "Adds a data input terminal to the object"] addDataInput))menu";
const char* const controlInputItem =
    R"menu(("&Control Input..." [visibleWhen moreControlInputsAllowed] [desc "Adds a control input terminal to the object"] addControlInput))menu";
const char* const dataOutputItem =
    R"menu(("Data &Output...\aCtrl+A" [visibleWhen moreDataOutputsAllowed] [desc "Adds a data output terminal to the object"] addDataOutput))menu";
const char* const errorOutputItem =
    R"menu(("&Error Output" [visibleWhen exceptionHandlerAllowed] [desc "Adds a error output terminal to the object"] addExceptionHandler))menu";

const char* const deleteTerminalItems = R"menu(
("De&lete Terminal"
  ("&Input...\aCtrl+D" [visibleWhen deleteInputsAllowed] [desc "Deletes an input terminal from the object"] deleteInput)
  ("&Output...\aCtrl+D" [visibleWhen deleteOutputsAllowed] [desc "Deletes an output terminal from the object"] deleteOutput))
)menu";

const char* const cutItems = R"menu(
[separator]
("&Cut" [visibleWhen deleteAllowed] [desc "Cuts the object to a buffer"] delete)
)menu";

std::string addTerminalItems(bool userFunction) {
    std::string items = std::string("(\"Add &Terminal\" ") + dataInputItem;
    if (userFunction)
        items += dataOutputItem;
    else
        items += std::string(controlInputItem) + "[separator]" + dataOutputItem + errorOutputItem;
    return items + ")";
}

std::string padded(const char* text, int width) {
    char line[64];
    std::snprintf(line, sizeof line, "%-*.*s", width, width, text ? text : "");
    return line;
}

}  // namespace

MenuView* DevCarrier::defaultMenu() {
    NPortDevice* m = device();
    std::string text = frameItems;
    if (!m || m->wantCloneMenuSelection()) text += cloneItem;
    if (!m || m->wantReplaceMenuSelection()) text += replaceItem;
    text += infoItems;
    const bool addItems = !m || m->wantAddTerminalMenuSelection();
    if (addItems) text += addTerminalItems(m && m->isUserFunction());
    if (!m || m->wantDeleteTerminalMenuSelection()) text += deleteTerminalItems;
    text += ownMenuItems();
    MenuView* menu = MenuView::new_();
    menu->receiver(this);
    menu->readFromString(text.c_str());
    menu->title(m ? m->defaultName() : "");
    // The open view's own entries send to the view.
    if (auto* client = dynamic_cast<PTabVG*>(clientView()))
        if (Owned<MenuView> own(client->defaultMenu()); own && own->size() > 0) {
            if (addItems) menu->addSeparator();
            menu->appendMenu(own.get());
        }
    if (!m || m->wantCutMenuSelection()) {
        Owned<MenuView> cut(MenuView::new_());
        cut->receiver(this);
        cut->readFromString(cutItems);
        menu->appendMenu(cut.get());
    }
    return menu;
}

// The menu is the caller's to free, also when the chosen command raises.
DevCarrier* DevCarrier::popUpMenuAt(PackedPoint p) {
    Owned<MenuView> menu(defaultMenu());
    menu->enableTitleBar();
    menu->performMenuAt(p);
    return this;
}

bool DevCarrier::rightButtonUp() {
    if (ContextView* area = workArea()) area->unSelectAll();
    if (notImported()) select();
    popUpMenuAt(currentEvent.position);
    return true;
}

bool DevCarrier::doubleClick() {
    open();
    return true;
}

// The function keys and Help stay with the frame, away from the work area.
bool DevCarrier::keyboardEvent() {
    const int code = currentEvent.keyCode;
    if (code == objectMenuKey) {
        popUpMenuAt(currentEvent.position);
        return true;
    }
    return code == 1 || code == 14 || code == 19 || (code >= 21 && code <= 32) || code == 34;
}

bool DevCarrier::notRunning() const {
    ContextView* area = workArea();
    return area ? area->notRunning() : !(device() && device()->isRunning());
}

bool DevCarrier::cloneAllowed() const {
    ContextView* area = workArea();
    return notRunning() && notImported() && area && area->respondsTo("cloneDevicesIn:");
}

bool DevCarrier::replacementAllowed() const {
    ContextView* area = workArea();
    return device() && !device()->isRunning() && area && area->hasConn(const_cast<DevCarrier*>(this)) && notImported();
}

DevCarrier* DevCarrier::clone() {
    ContextView* area = workArea();
    if (!area) return this;
    if (currentDispDriver) currentDispDriver->setFocus(static_cast<View*>(nullptr));
    Owned<Collection> list(Collection::new_());
    list->add(this);
    msgSend(area, "cloneDevicesIn:", reinterpret_cast<Word>(list.get()));
    return this;
}

DevCarrier* DevCarrier::replace() {
    if (ContextView* area = workArea()) area->doReplaceObject(this);
    return this;
}

DevCarrier* DevCarrier::cut() {
    ContextView* area = workArea();
    if (!notRunning()) errNumber(900);
    if (!area) return this;
    if (device()) device()->stopProgram();
    area->deleteDevice(this);
    return this;
}

std::string DevCarrier::descriptionTitle() {
    NPortDevice* m = device();
    const char* n = name();
    std::string title = std::string("Description of \"") + (n ? n : "") + "\"";
    const char* kind = m ? m->defaultName() : nullptr;
    if (title.size() < 35 && kind && (!n || std::string(n) != kind)) title += std::string(" (") + kind + ")";
    return title;
}

// Pins are listed from 1: the sequence pins are not the user's to describe.
std::string DevCarrier::descriptionTemplate() {
    NPortDevice* m = device();
    const int ins = m ? m->numInputs() : 0, outs = m ? m->numOutputs() : 0;
    const char* n = name();
    std::string text = std::string("Title: ") + (n ? n : "") + "\nInputs:\n";
    if (ins == 0) {
        text += "        None\n";
    } else {
        text += "        Name              Type      Shape\n        ------------------------------------\n";
        for (int i = 1; i <= ins; ++i) {
            const InputTerm* pin = m->inputAt(static_cast<std::int16_t>(i));
            text += "        " + padded(pin->name(), 16) + "  " + padded(Container::strForType(pin->requiredType()), 8) +
                    "  " + padded(Container::strForShape(pin->requiredShape()), 8) + "\n";
        }
    }
    text += "\nOutputs:\n";
    if (outs == 0) return text + "        None\n";
    text += "        Name           \n        ---------------\n";
    for (int i = 1; i <= outs; ++i)
        text += "        " + padded(m->outputAt(static_cast<std::int16_t>(i))->name(), 16) + "\n";
    return text;
}

DevCarrier* DevCarrier::insertTemplate() {
    if (openDescriptionBox && openDescriptionBox->textView())
        openDescriptionBox->textView()->insertStr(descriptionTemplate().c_str());
    return this;
}

DevCarrier* DevCarrier::editDescription() {
    DispDriver* d = currentDispDriver;
    if (d) {
        d->setFocus(static_cast<View*>(nullptr));
        if (d->getFocus()) return this;
    }
    NPortDevice* m = device();
    const bool editable = notImported() && !(m && m->isLocked());
    Owned<OKBox> box(OKBox::new_());
    openDescriptionBox = box.get();
    struct Clear {
        ~Clear() { openDescriptionBox = nullptr; }
    } clear;
    if (m && m->description())
        for (int i = 0; i < m->description()->size(); ++i) box->print(m->description()->strAt(i));
    if (editable) {
        box->addCancelButton();
        box->addButtonMessageReceiver("Insert Template", "insertTemplate", this);
        box->addButtonMessageReceiver("Insert File", "insertFile", box->textView());
        box->addButtonMessageReceiver("Clear All", "clearAllText", box->textView());
        box->enableEditing();
    }
    box->title(descriptionTitle().c_str());
    box->textSize(50, 12);
    if (d) box->centerWithin(d);
    if (box->edit() && editable && m) {
        StrArray* lines = StrArray::new_();
        if (StrArray* typed = box->textView()->lines()) lines->addContentsOf(typed);
        m->description(lines);
        setModified();
    }
    return this;
}

}  // namespace qel
