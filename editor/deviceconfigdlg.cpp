/*
 * Shows one instrument's settings in a modal dialog and writes them back through a DeviceEditor.
 * The editor holds the accepted values while the fields hold what was typed, and the handlers move
 * data between the two. Calls that the editor may refuse go through reported, whose false result
 * keeps the dialog going or restores a field. The editor is kept by pointer, so it must outlive
 * the dialog, and show has to run before any handler.
 */
#include "editor/deviceconfigdlg.h"

#include <cstdlib>
#include <string>

#include "editor/advdeviceconfigdlg.h"
#include "editor/enumfield.h"
#include "editor/gatewaychoice.h"
#include "editor/genfield.h"
#include "editor/reported.h"
#include "instio/deviceeditor.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/statusbar.h"
#include "toolkit/stringview.h"

namespace qel {

// The selector strings given to fields and buttons in show must match these names, colon included;
// the two with a colon take one argument.
QEL_DEFINE_CLASS(DeviceConfigDlg, nullptr, QEL_METHOD("busTypeChanged", &DeviceConfigDlg::busTypeChanged),
                 QEL_METHOD("showGatewayListBox", &DeviceConfigDlg::showGatewayListBox),
                 QEL_METHOD("showAdvConfigPanel", &DeviceConfigDlg::showAdvConfigPanel),
                 QEL_METHOD("deviceStrChanged:", &DeviceConfigDlg::deviceStrChanged),
                 QEL_METHOD("deviceEnumChanged:", &DeviceConfigDlg::deviceEnumChanged),
                 QEL_METHOD("help", &DeviceConfigDlg::help));

namespace {

GenField* line(const std::string& text) {
    GenField* field = GenField::new_();
    field->str(text.c_str());
    return field;
}

std::string deviceconfigdlgTextOf(const GenField* field) { return field->str() ? field->str() : ""; }

}  // namespace

DeviceConfigDlg* DeviceConfigDlg::show(DeviceEditor& editor) {
    title("Device Configuration");
    editor_ = &editor;
    if (!runOnly) addButtonMessageReceiver("Help", "help", this);
    const bool editable = editor.editable();
    // Exactly one of names_ and name_ is made, and the other stays null. Each handler is tied to
    // the field that exists in its mode.
    if (editor.mode() == DeviceEditor::Mode::pick) {
        names_ = EnumField::new_();
        for (const std::string& name : DeviceEditor::pickableNames()) names_->addEnumStr(name.c_str());
        names_->str(editor.name().c_str());
        names_->dependentMessage(this, "deviceEnumChanged:");
        addLineLabeledArg("Name:", names_);
    } else {
        name_ = line(editor.name());
        name_->dependentMessage(this, "deviceStrChanged:");
        addLineLabeledArg("Name:", name_, editable);
    }
    busType_ = EnumField::new_();
    busType_->name("Interface Type");
    for (const auto& [kind, text] : DeviceEditor::offeredKinds()) busType_->addEnumStrValue(text.c_str(), kind);
    // A refused starting value is reported and the dialog still opens. The change message is
    // connected only afterwards, so this first value cannot reach busTypeChanged while
    // addressLabel_ and address_ are still null.
    reported([&] { busType_->enumValue(editor.busType()); });
    busType_->dependentMessage(this, "busTypeChanged");
    addLineLabeledArg("Interface:", busType_, editable);
    addressLabel_ = StringView::new_();
    addressLabel_->str(DeviceEditor::addressLabel(editor.busType()));
    address_ = line(std::to_string(editor.address()));
    addLineLabelArg(addressLabel_, address_, editable);
    gateway_ = Button::new_();
    gateway_->label(editor.gateway().c_str());
    gateway_->action(Block::new_()->receiverSelector(this, "showGatewayListBox"));
    addLineLabeledArg("Gateway:", gateway_, editable);
    Button* advanced = Button::new_();
    advanced->label("Advanced I/O Config ...");
    advanced->action(Block::new_()->receiverSelector(this, "showAdvConfigPanel"));
    advanced->setDefaultExtent();
    addLineLabelArg(advanced, advanced);
    layoutLines();
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    return this;
}

DeviceConfigDlg* DeviceConfigDlg::deviceStrChanged(Object*) {
    if (!editor_->editable()) return this;
    editor_->nameChanged(deviceconfigdlgTextOf(name_));
    // The editor may keep a name other than the typed one, so the field is written back when the
    // two differ.
    if (deviceconfigdlgTextOf(name_) != editor_->name()) {
        name_->str(editor_->name().c_str());
        name_->repaint();
    }
    return this;
}

DeviceConfigDlg* DeviceConfigDlg::deviceEnumChanged(Object*) {
    // If the choice is refused, the list returns to the editor's current name and the other fields
    // stay as they were.
    if (!reported([&] { editor_->deviceChosen(names_->str()); })) {
        names_->str(editor_->name().c_str());
        return this;
    }
    busType_->enumValue(editor_->busType());
    addressLabel_->str(DeviceEditor::addressLabel(editor_->busType()));
    addressLabel_->outsideExtent({addressLabel_->defaultExtent().x(), addressLabel_->outsideHeight()});
    // Written after the interface type, since busTypeChanged resets the address to 0 if setting
    // the type triggers it.
    address_->str(std::to_string(editor_->address()).c_str());
    gateway_->label(editor_->gateway().c_str());
    layoutLines();
    if (!erased()) repaint();
    return this;
}

DeviceConfigDlg* DeviceConfigDlg::help() {
    Help::help("Device-Config");
    StatusBar::displayReady();
    return this;
}

DeviceConfigDlg* DeviceConfigDlg::busTypeChanged() {
    // The label follows the list's value, not the editor's: the editor learns of the new type only
    // in putInto or showAdvConfigPanel.
    addressLabel_->str(DeviceEditor::addressLabel(busType_->enumValue()));
    addressLabel_->outsideExtent({addressLabel_->defaultExtent().x(), addressLabel_->outsideHeight()});
    layoutLines();
    if (!erased()) repaint();
    // An address of one interface type means nothing for another.
    address_->str("0");
    return this;
}

DeviceConfigDlg* DeviceConfigDlg::showGatewayListBox() {
    chooseGateway(gateway_);
    return this;
}

// A read-only editor counts as accepted, so OK closes the dialog with nothing written. Otherwise
// the type goes in before the address that depends on it. Values taken before a refusal stay in
// the editor, and the next OK sends them all again.
bool DeviceConfigDlg::putInto(DeviceEditor& editor) {
    if (!editor.editable()) return true;
    return reported([&] {
        editor.busTypeChanged(busType_->enumValue());
        // strtod reads the leading number: "7x" gives 7, and text without a number gives 0.
        editor.addressChanged(std::strtod(deviceconfigdlgTextOf(address_).c_str(), nullptr));
        editor.gatewayChosen(gateway_->label());
        editor.nameChanged(deviceconfigdlgTextOf(name_));
    });
}

DeviceConfigDlg* DeviceConfigDlg::showAdvConfigPanel() {
    DeviceEditor& editor = *editor_;
    // The type and address on show go in first, so that advanced() starts from them. If either is
    // refused, the advanced dialog does not open.
    if (editor.editable() && !reported([&] {
            editor.busTypeChanged(busType_->enumValue());
            editor.addressChanged(std::strtod(deviceconfigdlgTextOf(address_).c_str(), nullptr));
        }))
        return this;
    StatusBar::displayStr("Setting up advanced configuration...");
    AdvancedEditor edited = editor.advanced();
    StatusBar::displayReady();
    // The edited copy lives outside the loop, so refused settings are still there when the dialog
    // opens again. Cancel or an accepted copy ends it.
    while (AdvDeviceConfigDlg::run(edited))
        if (reported([&] { editor.applyAdvanced(edited); })) break;
    return this;
}

bool DeviceConfigDlg::run(DeviceEditor& editor, void* context) {
    Owned<DeviceConfigDlg> dialog(DeviceConfigDlg::new_());
    dialog->show(editor);
    dialog->centerOn(static_cast<const ViewGraphics*>(context));
    // The same dialog object is edited again after a refusal, which keeps the typed text. Owned
    // releases it on either return.
    for (;;) {
        if (!dialog->edit()) return false;
        if (dialog->putInto(editor)) return true;
    }
}

}  // namespace qel
