/*
 * Puts one interface's kind, select code and gateway into three fields and hands each change to an
 * InterfaceEditor, whose values are the ones that count. show() fills the fields from the editor;
 * the callbacks push a changed value into it, and showSelectCode() then copies its select code
 * back, because a change in one field can alter the code. run() ties this together and repeats
 * until the user cancels or the editor accepts. The dialog keeps a bare pointer to the editor,
 * which must therefore outlive it.
 */
#include "editor/interfaceconfigdlg.h"

#include "editor/enumfield.h"
#include "editor/gatewaychoice.h"
#include "editor/reported.h"
#include "editor/spinfield.h"
#include "instio/interfaceeditor.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/statusbar.h"
#include "values/container.h"
#include "values/longint.h"

namespace qel {

// show() passes these selectors to the fields as strings, so a renamed method has to be changed in
// both places.
QEL_DEFINE_CLASS(InterfaceConfigDlg, nullptr, QEL_METHOD("busTypeChanged", &InterfaceConfigDlg::busTypeChanged),
                 QEL_METHOD("addressChanged:", &InterfaceConfigDlg::addressChanged),
                 QEL_METHOD("showGatewayListBox", &InterfaceConfigDlg::showGatewayListBox),
                 QEL_METHOD("help", &InterfaceConfigDlg::help));

// Has to run before the callbacks and showSelectCode(), which use the editor and field pointers it
// sets without testing them.
InterfaceConfigDlg* InterfaceConfigDlg::show(InterfaceEditor& editor) {
    title("Interface Configuration");
    editor_ = &editor;
    addButtonMessageReceiver("Help", "help", this);
    busType_ = EnumField::new_();
    busType_->name("Interface");
    for (const auto& [kind, text] : editor.offeredKinds()) busType_->addEnumStrValue(text.c_str(), kind);
    busType_->enumValue(editor.busKind());
    busType_->centerJustify();
    busType_->dependentMessage(this, "busTypeChanged");
    addLineLabeledArg("Interface:", busType_);
    address_ = SpinField::new_();
    address_->privateModel(LongInt::new_());
    // The editor bounds the code, not the field: a typed code out of range must reach it
    // whole, so that the last accepted one is kept.
    address_->noMaxMinForType(EVAL_INT32);
    address_->detentSize(1);
    address_->realValue(editor.selectCode());
    address_->centerJustify();
    address_->dependentMessage(this, "addressChanged:");
    address_->setDefaultExtent();
    addLineLabeledArg("Address:", address_);
    gateway_ = Button::new_();
    gateway_->label(editor.gateway().c_str());
    gateway_->action(Block::new_()->receiverSelector(this, "showGatewayListBox"));
    gateway_->setDefaultExtent();
    addLineLabeledArg("Gateway:", gateway_);
    layoutLines();
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    return this;
}

void InterfaceConfigDlg::showSelectCode() {
    // An edit in progress is refreshed even when the two numbers agree, since its buffer has to be
    // rebuilt; an idle field that agrees is left alone.
    if (address_->realValue() == editor_->selectCode() && !address_->editingActive()) return;
    address_->realValue(editor_->selectCode());
    // A step or an entry leaves the field being edited on the code it asked for.
    if (address_->editingActive()) {
        address_->initializeEditBuffer();
        address_->startEditSessionCursorPos(true, -1);
    }
    address_->repaint();
}

InterfaceConfigDlg* InterfaceConfigDlg::busTypeChanged() {
    reported([&] { editor_->busTypeChanged(*this, busType_->enumValue()); });
    showSelectCode();
    return this;
}

InterfaceConfigDlg* InterfaceConfigDlg::addressChanged(Object*) {
    editor_->addressChanged(address_->realValue());
    showSelectCode();
    return this;
}

InterfaceConfigDlg* InterfaceConfigDlg::showGatewayListBox() {
    // When no gateway was chosen the editor is not told, and the select code stays as it was.
    if (!chooseGateway(gateway_)) return this;
    editor_->gatewayChosen(gateway_->label());
    showSelectCode();
    return this;
}

InterfaceConfigDlg* InterfaceConfigDlg::help() {
    Help::help("Interface-Config");
    StatusBar::displayReady();
    return this;
}

std::optional<InterfaceSlot> InterfaceConfigDlg::run(InterfaceEditor& editor, const ViewGraphics* at) {
    Owned<InterfaceConfigDlg> dialog(InterfaceConfigDlg::new_());
    dialog->show(editor);
    dialog->centerOn(at);
    // A false edit() is a cancel. When accept() answers nothing, the address field goes back to
    // the editor's code and the same dialog opens again, its other fields untouched. The dialog is
    // freed on either return.
    for (;;) {
        if (!dialog->edit()) return std::nullopt;
        if (std::optional<InterfaceSlot> edited = editor.accept()) return edited;
        dialog->showSelectCode();
    }
}

}  // namespace qel
