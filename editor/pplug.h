#pragma once

// The open view of To/From VXIplug&play: the transaction list whose lines are driver
// function calls. Each line is edited in a fresh function panel dialog; a pasted line is
// inserted as a blank call first and must be a call the object's driver takes. The
// object menu adds the driver's help and closing its session; the Properties page sets
// whether positive statuses are cautions and shows the configured device.

#include "editor/piopath.h"

namespace qel {

class CheckBox;
class Plug;
class PlugDlg;

class PPlug : public PIOPath {
    QEL_CLASS(PPlug, PIOPath)
public:
    Plug* plug() const;
    // The dialog last made is freed when the next one is made.
    static PlugDlg* transDialog();
    static PlugDlg* lastTransDialog();
    static void freeTransDialog();

    bool canCallClose() const;
    PPlug* callClose();
    bool haveWinHelp() const { return true; }
    PPlug* instrumentHelp();
    bool printAllAllowed() const { return false; }
    bool ignoreCautionsFromTransactions() const;
    PPlug* toggleIgnoreCautions();

    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    // "name (@prefix)", or the name alone when no device of that name is configured.
    std::string configuredDeviceText() const;

protected:
    TransListAdapter* makeAdapter(Object* model) const override;
    std::string menuText() const override;
};

}  // namespace qel
