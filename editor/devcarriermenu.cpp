// DevCarrier: the object menu, built afresh each time it opens from the model's answers,
// and the frame's own commands behind it (restore, clone, replace, cut, the description).

#include <string>
#include <vector>

#include "editor/contextview.h"
#include "editor/descriptiondlg.h"
#include "editor/devcarrier.h"
#include "editor/objectmenuitems.h"
#include "editor/ptabvg.h"
#include "extcall/dllfunc.h"
#include "extcall/rpcfunc.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"

namespace qel {

namespace {

constexpr int objectMenuKey = 33;

// MenuView::newOn() reads this text with the frame as its target. The names after visibleWhen and
// at the end of each entry are therefore tied to the frame's own commands by spelling alone, and
// renaming one means changing it here too.
const char* const frameItems = R"menu(
("&Restore" [visibleWhen restoreAllowed] [desc "Restores the object to the open view"] restore)
("&Move" [visibleWhen notImported] [desc "Changes the position of the object"] moveFromUser)
("&Size" [visibleWhen notImported] [desc "Changes the size of the object"] sizeFromUser)
("Mi&nimize" [visibleWhen minimizeAllowed] [desc "Minimizes the object to an icon"] close)
[separator]
)menu";

const char* const replaceItem =
    R"menu(("Re&place" [visibleWhen replacementAllowed] [desc "Replaces this object with another"] replace))menu";

}  // namespace

// An icon gives the icon menu of its open view, any other frame the default menu of its client
// view. The result is null when that view is not a PTabVG; otherwise it is the caller's to free,
// as defaultMenu() does through Owned.
MenuView* DevCarrier::defaultClientMenu() {
    if (clientType_ == clientIcon) {
        auto* open = dynamic_cast<PTabVG*>(openViewOfIcon());
        return open ? open->defaultIconMenu() : nullptr;
    }
    auto* client = dynamic_cast<PTabVG*>(clientView());
    return client ? client->defaultMenu() : nullptr;
}

// The text is joined in the order the entries appear, so moving a line here moves entries in the
// menu. Without a model the title is empty.
MenuView* DevCarrier::defaultMenu() {
    NPortDevice* m = device();
    const objectmenu::Offered offered = objectmenu::offeredBy(m);
    std::string text = frameItems;
    if (offered.clone) text += objectmenu::cloneItem;
    if (offered.replace) text += replaceItem;
    text += objectmenu::infoItems;
    if (offered.addTerminal) text += objectmenu::addTerminalItems(m && m->isUserFunction());
    if (offered.deleteTerminal) text += objectmenu::deleteTerminalItems;
    text += ownMenuItems();
    Owned<MenuView> menu(MenuView::newOn(this, text.c_str()));
    menu->title(m ? m->defaultName() : "");
    // The open view's own entries send to the view; shown as an icon, the object offers
    // those its open view keeps for the icon.
    if (Owned<MenuView> own(defaultClientMenu()); own && own->size() > 0) {
        if (offered.addTerminal) menu->addSeparator();
        menu->appendMenu(own.get());
    }
    if (offered.cut) {
        // Cut has to follow the client view's entries, and those are appended to a finished menu
        // and not to the text. It is therefore built as a small menu of its own and appended last.
        Owned<MenuView> cut(MenuView::newOn(this, (std::string("[separator]") + objectmenu::cutItem).c_str()));
        menu->appendMenu(cut.get());
    }
    return menu.release();
}

// The menu is the caller's to free, also when the chosen command raises.
DevCarrier* DevCarrier::popUpMenuAt(PackedPoint p) {
    Owned<MenuView> menu(defaultMenu());
    menu->enableTitleBar();
    menu->performMenuAt(p);
    return this;
}

bool DevCarrier::rightButtonUp() {
    // Clearing first leaves this frame as the one selected object. When notImported() is false
    // nothing is selected afterwards, yet the menu still opens.
    if (ContextView* area = workArea()) area->unSelectAll();
    if (notImported()) select();
    popUpMenuAt(currentEvent.position);
    return true;
}

// As Restore: an object whose file kept only its icon opens with its kind's open view.
bool DevCarrier::doubleClick() {
    restore();
    return true;
}

// The function keys and Help stay with the frame, away from the work area.
bool DevCarrier::keyboardEvent() {
    const int code = currentEvent.keyCode;
    if (code == objectMenuKey) {
        popUpMenuAt(currentEvent.position);
        return true;
    }
    // True claims the key without acting on it. Codes 21 to 32 are kept, for example, while 20
    // gives false and is left to others.
    return code == 1 || code == 14 || code == 19 || (code >= 21 && code <= 32) || code == 34;
}

// On a work area the answer is that of the whole area, not of this object alone. Off it, the
// object's own model decides, and a frame without a model counts as not running.
bool DevCarrier::notRunning() const {
    ContextView* area = workArea();
    return area ? area->notRunning() : !(device() && device()->isRunning());
}

bool DevCarrier::cloneAllowed() const {
    ContextView* area = workArea();
    // The selector must stay spelled as in clone(), which sends it without asking again.
    return notRunning() && notImported() && area && area->respondsTo("cloneDevicesIn:");
}

bool DevCarrier::replacementAllowed() const {
    ContextView* area = workArea();
    // Unlike cloneAllowed(), this asks the object's own model whether it runs, not the work area.
    // The cast is there because hasConn() takes a frame that is not const.
    return device() && !device()->isRunning() && area && area->hasConn(const_cast<DevCarrier*>(this)) && notImported();
}

DevCarrier* DevCarrier::clone() {
    ContextView* area = workArea();
    if (!area) return this;
    if (currentDispDriver) currentDispDriver->setFocus(static_cast<View*>(nullptr));
    // The message takes a collection, so the single frame is wrapped in one. The list is freed on
    // return, so the receiver can use it only during the call.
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
    // Tested before the work area, so error 900 is reported for a running program even when there
    // is no area to cut from. The model is then stopped before the area deletes the frame.
    if (!notRunning()) errNumber(900);
    if (!area) return this;
    if (device()) device()->stopProgram();
    area->deleteDevice(this);
    return this;
}

std::string DevCarrier::descriptionTitle() {
    return qel::descriptionTitle(name(), device() ? device()->defaultName() : nullptr);
}

std::string DevCarrier::descriptionTemplate() { return qel::descriptionTemplate(name(), device()); }

DevCarrier* DevCarrier::insertTemplate() {
    insertIntoOpenDescription(descriptionTemplate());
    return this;
}

// Three kinds of object carry a description, each with its own accessors; anything else, null
// included, returns without showing a thing. A model without a description still opens with its
// name and kind, just with no lines.
void DevCarrier::showDescription(Object* object) {
    std::vector<std::string> lines;
    const char* kind = nullptr;
    if (auto* m = dynamic_cast<NPortDevice*>(object)) {
        kind = m->defaultName();
        for (int i = 0; m->description() && i < m->description()->size(); ++i) lines.emplace_back(m->description()->strAt(i));
    } else if (auto* compiled = dynamic_cast<DLLFunc*>(object)) {
        kind = compiled->defaultName();
        lines = compiled->description();
    } else if (auto* remote = dynamic_cast<RPCFunc*>(object)) {
        kind = remote->defaultName();
        lines = remote->description();
    } else {
        return;
    }
    showDescriptionLines(object->name(), kind, lines);
}

DevCarrier* DevCarrier::editDescription() {
    NPortDevice* m = device();
    // The third argument is false for a locked model or when notImported() is false. The program
    // is marked modified only when the call reports true, so looking at a description without a
    // change need not mark it.
    if (editDescriptionOf(m, name(), notImported() && !(m && m->isLocked()), this)) setModified();
    return this;
}

}  // namespace qel
