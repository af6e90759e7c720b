/*
 * The open view of a Plug object: a list of driver calls, a menu that works on them and on the
 * driver session, and a properties page. The list reaches the model through a PlugLines adapter,
 * which opens a function panel dialog to edit or test a line. That dialog and the page's check box
 * are held in static pointers shared by all views of this class, so each must be cleared when its
 * owner goes. The model can be missing or of another kind, and plug() then answers null.
 */
#include "editor/pplug.h"

#include "editor/dialogparts.h"
#include "editor/genfield.h"
#include "editor/iotranslines.h"
#include "editor/plugdlg.h"
#include "extcall/plugdvr.h"
#include "extcall/pnpdevice.h"
#include "extcall/pplib.h"
#include "kinds/plug.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/help.h"
#include "toolkit/menuview.h"
#include "toolkit/titledvg.h"

namespace qel {

// Registers methods under names that text can call. The function menu uses haveWinHelp and
// canCallClose as conditions and instrumentHelp and callClose as actions, so a name changed here
// must be changed there too.
QEL_DEFINE_CLASS(PPlug, nullptr, QEL_METHOD("canCallClose", &PPlug::canCallClose),
                 QEL_METHOD("callClose", &PPlug::callClose), QEL_METHOD("haveWinHelp", &PPlug::haveWinHelp),
                 QEL_METHOD("instrumentHelp", &PPlug::instrumentHelp),
                 QEL_METHOD("printAllAllowed", &PPlug::printAllAllowed),
                 QEL_METHOD("toggleIgnoreCautions", &PPlug::toggleIgnoreCautions));

namespace {

// Each entry gives a label, the condition for showing it, a description and last the method to
// run. In this raw string \a stays as two characters, a backslash and an a, for the menu's reader
// to interpret.
const char* const functionMenu = R"menu(
("&Add Function..." [visibleWhen notImported] [desc "Adds a transaction to the end of the list"] addTrans)
("&Insert Function...\aCtrl+O" [visibleWhen notImported] [desc "Inserts a transaction before the currently highlighted transaction"] insertTrans)
("C&ut Function\aCtrl+K" [visibleWhen cutAllowed] [desc "Cuts the currently highlighted transaction to a buffer"] deleteTrans)
("C&opy Function" [visibleWhen cutAllowed] [desc "Copies the currently highlighted transaction to a buffer"] copyTrans)
("&Paste Function\aCtrl+Y" [visibleWhen pasteAllowed] [desc "Pastes a transaction from the buffer"] pasteTrans)
("Instrument &Help" [visibleWhen haveWinHelp] [desc "Displays the help information for the VXIplug&play driver"] instrumentHelp)
("C&lose Session" [visibleWhen canCallClose] [desc "Immediately calls the close() function of the VXIplug&play driver to close the session"] callClose)
)menu";

// Returns a reference to the static pointer, so callers can assign through it. It is null before
// the first dialog and after freeTransDialog.
PlugDlg*& lastDialog() {
    static PlugDlg* dialog = nullptr;
    return dialog;
}

// The lines are driver calls: each is edited in a fresh function panel dialog, a paste
// fills a blank call and must be one the driver takes.
class PlugLines : public IOTransLines {
public:
    explicit PlugLines(Plug* plug) : IOTransLines(plug), plug_(plug) {}
    void insertBlankAt(int index) override { plug_->insertBlankTransAt(index); }
    bool takes(const char* text) const override { return plug_->pasteAllowed(text); }
    bool editable() const override { return true; }
    // Editing frees the dialog used for the line before. The point is not needed, as the whole
    // call is edited in the dialog and not in place.
    bool editAt(int index, PackedPoint) override { return PPlug::transDialog()->transEditAt(plug_, index); }

private:
    void parseTestAt(int index) override { PPlug::transDialog()->transParseTestAt(plug_, index); }

    Plug* plug_;
};

// The Properties page's box, between building the page and applying it.
CheckBox*& cautionBox() {
    // One pointer serves the whole class and holds the box of the page built last.
    static CheckBox* box = nullptr;
    return box;
}

}  // namespace

Plug* PPlug::plug() const { return dynamic_cast<Plug*>(model()); }

// Frees the previous dialog before making the new one, so a pointer from an earlier call must not
// be used after this. To reach the current dialog without replacing it, call lastTransDialog,
// which may answer null.
PlugDlg* PPlug::transDialog() {
    freeTransDialog();
    lastDialog() = PlugDlg::new_();
    return lastDialog();
}

PlugDlg* PPlug::lastTransDialog() { return lastDialog(); }

void PPlug::freeTransDialog() {
    if (lastDialog()) lastDialog()->free();
    // Cleared so that a second call does not free the same dialog again.
    lastDialog() = nullptr;
}

std::string PPlug::menuText() const { return functionMenu; }

TransListAdapter* PPlug::makeAdapter(Object* m) const {
    auto* model = dynamic_cast<Plug*>(m);
    return model ? new PlugLines(model) : nullptr;
}

// False without a model or without a driver, so Close Session shows only for a session that still
// needs its close.
bool PPlug::canCallClose() const {
    PlugDvr* session = plug() ? plug()->driverIfExists() : nullptr;
    return session && session->needClose();
}

PPlug* PPlug::callClose() {
    if (plug()) plug()->doCloseIfNeeded();
    return this;
}

PPlug* PPlug::instrumentHelp() {
    if (Plug* model = plug()) Help::helpInFile(nullptr, model->library()->helpFileName().c_str());
    return this;
}

bool PPlug::ignoreCautionsFromTransactions() const { return plug() && plug()->ignoreCautionsFromTransactions(); }

// Flips the model's flag and marks the view modified. Without a model nothing changes and nothing
// is marked.
PPlug* PPlug::toggleIgnoreCautions() {
    if (Plug* model = plug()) {
        model->ignoreCautionsFromTransactions(!model->ignoreCautionsFromTransactions());
        setModified();
    }
    return this;
}

// The device name, followed by the driver prefix if settings are found for it: a device "meter"
// with prefix "abc" gives "meter (@abc)". Without settings the bare name is shown, and without a
// model the name is empty.
std::string PPlug::configuredDeviceText() const {
    const std::string name = plug() ? plug()->ioDeviceName() : "";
    const auto settings = pnpSettingsOf(name.c_str());
    return settings ? name + " (@" + settings->prefix + ")" : name;
}

ViewGroup* PPlug::privateMainVG() {
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false);
    TitledVG* caution = addTitledGroup("Caution Reporting", page);
    caution->makeVertical();
    caution->canStretchX(false)->canStretchY(false);
    cautionBox() = addBox<CheckBox>("Ignore Cautions Returned", ignoreCautionsFromTransactions(), caution);
    TitledVG* device = addTitledGroup("Configured Device", page);
    device->makeVertical();
    device->canStretchX(false)->canStretchY(false);
    GenField* shown = GenField::new_();
    shown->str(configuredDeviceText().c_str());
    // The device is shown for information only; setPrivateMain does not read this field.
    shown->disableEditing();
    shown->setDefaultExtent();
    shown->attachTo(device);
    return page;
}

void PPlug::setPrivateMain(ViewGroup*) {
    // Since toggling is the only change offered, it is done just when the box differs from the
    // model. Accepting an untouched page thus does not mark the view modified.
    if (cautionBox() && cautionBox()->isActive() != ignoreCautionsFromTransactions()) toggleIgnoreCautions();
    cautionBox() = nullptr;
}

PTabVG* PPlug::cancelledPropertiesFrom(PropDlg* dialog) {
    // Drops the pointer without applying the box, so the choice is discarded and a later
    // setPrivateMain finds no box to read.
    cautionBox() = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
