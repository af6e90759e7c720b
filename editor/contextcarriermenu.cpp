// ContextCarrier: the window's menu, built afresh each time it opens from the model's
// answers, its tests, and the commands behind it that belong to the window.

#include <string>

#include "editor/callgenerator.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/descriptiondlg.h"
#include "editor/explorer.h"
#include "editor/finddlg.h"
#include "editor/objectmenuitems.h"
#include "editor/pinedits.h"
#include "editor/uocarrier.h"
#include "editor/workspaceframe.h"
#include "kinds/operatordialogs.h"
#include "model/context.h"
#include "model/runcontrol.h"
#include "runtime/owned.h"
#include "toolkit/help.h"
#include "toolkit/inputevent.h"
#include "toolkit/mdiframe.h"
#include "toolkit/menuview.h"

namespace qel {

namespace {

// The menu is put together as text: defaultMenu joins fragments according to what the model is,
// and MenuView turns the result into items for this window. In a fragment, the word after
// visibleWhen names a test and the last word names the command. Both are plain strings, so
// renaming a method such as canBeUnpacked or findCalls means changing its fragment too.
// rightButtonUp shows the menu, and the commands pass the work to the model, the main window or
// the user object's frame.
const char* const copyItem = R"menu(
("Co&py" [desc "Copies the object to the clipboard"] copyToClipboard)
[separator]
)menu";

const char* const locateItem =
    R"menu(("Loc&ate" [desc "Locates the object in the Program Explorer and in Parent context"] locate))menu";
const char* const callsItem =
    R"menu(("C&alls" [visibleWhen notSecured] [desc "Displays list of UserFunctions the object calls"] findCalls))menu";
const char* const calledByItem =
    R"menu(("Called &By" [desc "Displays list of objects the UserFunction is called by"] findCallers))menu";

// The two tests differ in whether a panel exists, so at most one of these items is visible at a
// time.
const char* const panelItems = R"menu(
[separator]
("Create Panel" [visibleWhen createPanelAllowed] [desc "Creates a panel for the object"] createPanelFromMenu)
("Delete Panel" [visibleWhen deletePanelAllowed] [desc "Deletes the object's panel"] deletePanelFromMenu)
)menu";

const char* const closeItem = R"menu(
[separator]
("C&lose" [desc "Closes the window"] close)
)menu";

const char* const makeFunctionItem =
    R"menu(("Make User&Function" [visibleWhen canBecomeUserFunction] [desc "Converts a UserObject to a UserFunction"] makeUserFunction))menu";
const char* const makeObjectItem =
    R"menu(("Make UserOb&ject" [visibleWhen makeUOAllowed] [desc "Converts a UserFunction to a UserObject"] convertUFtoUO))menu";
const char* const unpackItem =
    R"menu(("Un&pack" [visibleWhen canBeUnpacked] [desc "Deletes the UserObject, but not the objects contained in it"] unpack))menu";
const char* const secureItem =
    R"menu(("Save Sec&ured Version..." [visibleWhen canBeSecured] [desc "Saves a secured version of the object to file"] saveSecuredVersion))menu";

// Gives null when the main frame is not a WorkspaceFrame, so each caller tests the result before
// using it.
WorkspaceFrame* contextcarriermenuWorkspace() { return dynamic_cast<WorkspaceFrame*>(mainMDIFrame()); }

// A user object in a program, not the main program: it may become a user function and
// be unpacked.
bool isNestedUserObject(const Context* m) { return m && m->isUserObject() && !m->isRootContext(); }

}  // namespace

// Holds the items that depend on the kind of context. An unsecured nested user object gets Make
// UserFunction, Unpack and Save Secured Version; without a model the text stays empty. The caller
// owns the menu returned.
MenuView* ContextCarrier::defaultClientMenu() {
    Context* m = contextModel();
    std::string text;
    if (isNestedUserObject(m)) {
        text += makeFunctionItem;
        if (!m->isSecured()) text += unpackItem;
    }
    if (m && m->isUserFunction()) text += makeObjectItem;
    if (m && !m->isRootContext() && !m->isSecured()) text += secureItem;
    return MenuView::newOn(this, text.c_str());
}

// The menu is made in two halves because the items of defaultClientMenu go between them. The
// client and rest menus stay owned here after appendMenu, while release hands the finished menu to
// the caller.
MenuView* ContextCarrier::defaultMenu() {
    Context* m = contextModel();
    const bool function = m && m->isUserFunction();
    const bool secured = !notSecured();
    const objectmenu::Offered offered = objectmenu::offeredBy(m);
    std::string text = objectmenu::windowItems;
    if (offered.cut) text += objectmenu::cutItem;
    text += copyItem;
    if (offered.clone) text += objectmenu::cloneItem;
    text += objectmenu::infoItems;
    if (offered.addTerminal) text += objectmenu::addTerminalItems(function);
    if (offered.deleteTerminal) text += objectmenu::deleteTerminalItems;
    if (offered.addTerminal) text += "[separator]";
    Owned<MenuView> menu(MenuView::newOn(this, text.c_str()));
    menu->title(m ? m->defaultName() : "");
    // A client menu without items is not appended.
    if (Owned<MenuView> client(defaultClientMenu()); client->size() > 0) menu->appendMenu(client.get());
    // The text starts afresh here for the second half. A secured context loses Print, Calls and
    // the panel items.
    text = secured ? "" : std::string(R"menu(("&Print..." [desc "Prints the )menu") + (function ? "UserFunction" : "UserObject") + R"menu("] print))menu";
    text += locateItem;
    if (function) text += "[separator]" + generateMenuText(true);
    // For a user function the separator already stands before the Generate items, so only other
    // contexts need one in front of Calls.
    if (!secured) text += std::string(function ? "" : "[separator]") + callsItem;
    if (function) text += calledByItem;
    if (!secured) text += panelItems;
    text += closeItem;
    Owned<MenuView> rest(MenuView::newOn(this, text.c_str()));
    menu->appendMenu(rest.get());
    return menu.release();
}

// Over the work area the click is the work area's (the main window's Edit menu); the
// menu is freed also when the chosen command raises.
bool ContextCarrier::rightButtonUp() {
    // A minimized window answers true without showing a menu.
    if (isMinimized()) return true;
    if (clientType_ == clientTypeDetail && detailView_ && detailView_->displayBoxContains(currentEvent.position))
        return false;
    Owned<MenuView> menu(defaultMenu());
    menu->enableTitleBar();
    menu->performMenuAt(currentEvent.position);
    return true;
}

// Tests

bool ContextCarrier::notRunning() const { return !isRunning(); }

// A window without a model counts as not imported, just as it counts as not secured.
bool ContextCarrier::notImported() const {
    const Context* m = contextModel();
    return !m || !m->isImported();
}

// Beyond the base window's own rule, sizing is refused in one case: an imported context showing
// its panel. The same context showing its work area can still be sized.
bool ContextCarrier::sizingAllowed() {
    return Window::sizingAllowed() && !(!notImported() && clientType_ == clientTypePanel);
}

namespace {

// Pins change only on a stopped, editable, open context.
bool pinsEditable(const ContextCarrier* w) { return w->notRunning() && w->notImported() && w->notSecured(); }

}  // namespace

// The window's state is asked first, through pinsEditable, and then the model says whether it can
// take another pin of this kind. The next three tests work the same way.
bool ContextCarrier::moreDataInputsAllowed() const {
    return pinsEditable(this) && contextModel()->moreDataInputsAllowed();
}

bool ContextCarrier::moreDataOutputsAllowed() const {
    return pinsEditable(this) && contextModel()->moreDataOutputsAllowed();
}

bool ContextCarrier::moreControlInputsAllowed() const {
    return pinsEditable(this) && contextModel()->moreControlInputsAllowed();
}

bool ContextCarrier::exceptionHandlerAllowed() const {
    return pinsEditable(this) && contextModel()->exceptionHandlerAllowed();
}

// Deleting is offered only if there is an optional pin, since deleteInput and deleteOutput choose
// among optional pins.
bool ContextCarrier::deleteInputsAllowed() const { return pinsEditable(this) && contextModel()->hasOptionalInputs(); }

bool ContextCarrier::deleteOutputsAllowed() const {
    return pinsEditable(this) && contextModel()->hasOptionalOutputs();
}

// This does not check that the context is a nested, unsecured user object: defaultClientMenu does
// so before it adds the item.
bool ContextCarrier::canBeUnpacked() const {
    const Context* m = contextModel();
    return m && !m->isLocked() && notRunning() && !m->isImported();
}

// Applies the same nesting test as defaultClientMenu, so the answer also holds when asked outside
// the menu.
bool ContextCarrier::canBecomeUserFunction() const {
    return isNestedUserObject(contextModel()) && notRunning() && notImported();
}

bool ContextCarrier::programExplorerVisible() const {
    WorkspaceFrame* w = contextcarriermenuWorkspace();
    return w && w->programExplorerVisible();
}

// Commands

ContextCarrier* ContextCarrier::help() {
    if (Context* m = contextModel()) Help::help(m->helpLinkName());
    return this;
}

ContextCarrier* ContextCarrier::print() {
    if (WorkspaceFrame* w = contextcarriermenuWorkspace()) w->printContextCarrier(this);
    return this;
}

ContextCarrier* ContextCarrier::editDescription() {
    Context* m = contextModel();
    // The description counts as editable when the context is neither imported nor locked. The
    // model is marked modified only if editDescriptionOf answers true, and the test of m comes
    // last because the call is made even without a model.
    if (editDescriptionOf(m, name(), notImported() && !(m && m->isLocked()), this) && m) m->setModified();
    return this;
}

ContextCarrier* ContextCarrier::insertTemplate() {
    insertIntoOpenDescription(descriptionTemplate(name(), contextModel()));
    return this;
}

// The running check comes before any change to the model, as the command does not ask
// moreDataInputsAllowed itself. The other pin commands keep this order.
ContextCarrier* ContextCarrier::addDataInput() {
    refuseWhileRunning();
    if (Context* m = contextModel()) pinedits::addDataInputAt(m, -1, [] {});
    return this;
}

ContextCarrier* ContextCarrier::addDataOutput() {
    refuseWhileRunning();
    if (Context* m = contextModel()) pinedits::addDataOutputAt(m, -1, [] {});
    return this;
}

ContextCarrier* ContextCarrier::addControlInput() {
    refuseWhileRunning();
    if (Context* m = contextModel()) pinedits::addControlInput(m, [] {});
    return this;
}

ContextCarrier* ContextCarrier::deleteInput() {
    refuseWhileRunning();
    Context* m = contextModel();
    // A negative number means that no pin was chosen or that there is no model, and nothing is
    // deleted. Zero is passed on as a pin number. The running check above comes first so that
    // nobody is asked to choose in vain.
    const int n = m ? pinedits::chooseOptionalPin(m, true, bottomCenter()) : -1;
    return n < 0 ? this : deleteInputPin(static_cast<std::int16_t>(n));
}

ContextCarrier* ContextCarrier::deleteOutput() {
    refuseWhileRunning();
    Context* m = contextModel();
    // The false argument asks for an output instead of an input.
    const int n = m ? pinedits::chooseOptionalPin(m, false, bottomCenter()) : -1;
    return n < 0 ? this : deleteOutputPin(static_cast<std::int16_t>(n));
}

ContextCarrier* ContextCarrier::locate() {
    Context* m = contextModel();
    if (WorkspaceFrame* w = contextcarriermenuWorkspace()) {
        // The explorer is enabled before it is fetched, and the result is still tested for null.
        // The highlighting below does not depend on the main window and happens in either case.
        w->enableProgramExplorer();
        if (Explorer* e = w->explorer()) e->showObject(m);
    }
    ConViewUtils::highlightObject(m);
    return this;
}

ContextCarrier* ContextCarrier::findCalls() {
    // The objects this context calls are its callees; findCallers asks the same dialog for the
    // opposite direction.
    if (WorkspaceFrame* w = contextcarriermenuWorkspace(); w && contextModel()) w->findDlg()->postCallees(contextModel());
    return this;
}

ContextCarrier* ContextCarrier::findCallers() {
    if (WorkspaceFrame* w = contextcarriermenuWorkspace(); w && contextModel()) w->findDlg()->postCallers(contextModel());
    return this;
}

ContextCarrier* ContextCarrier::createPanelFromMenu() {
    createPanel();
    // createPanel leaves the selection alone because addToUserPanel still needs it, so this
    // command clears it itself.
    if (detailView_) detailView_->unSelectAll();
    if (!erased()) repaint();
    return this;
}

ContextCarrier* ContextCarrier::deletePanelFromMenu() {
    MessageRequest question;
    question.place.title = "Confirm Panel Delete";
    question.place.centered = true;
    question.message = "Are you sure you want to delete the panel?";
    question.symbol = 1;
    question.buttons = {"Yes", "No"};
    question.defaultButton = 0;
    PopupAnswer answer;
    const auto ask = operatorDialogs().messageBox;
    // The panel goes only on an answer of 0, the index of "Yes" in the buttons. If no message box
    // function is installed, or it returns false, the panel is kept.
    if (ask && ask(question, answer) && answer.chosen == 0) deletePanel();
    return this;
}

// A user object's conversions are its frame's, on the parent's work area.
ContextCarrier* ContextCarrier::makeUserFunction() {
    Context* m = contextModel();
    // Nothing happens if the context has no view or its view is not a UOCarrier.
    if (auto* frame = m ? dynamic_cast<UOCarrier*>(m->viewIfExists()) : nullptr) frame->makeUserFunction();
    return this;
}

ContextCarrier* ContextCarrier::unpack() {
    Context* m = contextModel();
    // As in makeUserFunction, the frame does the work and without one the command has no effect.
    if (auto* frame = m ? dynamic_cast<UOCarrier*>(m->viewIfExists()) : nullptr) frame->unpack();
    return this;
}

}  // namespace qel
