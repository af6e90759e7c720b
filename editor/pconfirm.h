#pragma once

// The open view of the OK object: the Start object's button, enabled only while the
// thread waits at the object; a press lets the thread go on. On an operator panel it may
// be the panel's Enter or Escape button.

#include "editor/pstart.h"

namespace qel {

class CheckBox;
class Confirm;
class Enum;
class EnumField;

class PConfirm : public PStart {
    QEL_CLASS(PConfirm, PStart)
public:
    Object* initialize() override;
    PStart* trigger() override;

    bool canBeDefaultButton() override { return true; }
    bool isEnterButton() override;
    bool isEscapeButton() override;
    PTabVG* isEnterButton(bool flag) override;
    PTabVG* isEscapeButton(bool flag) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // The property page: "Function Keys" and "Panel View Operation".
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    PConfirm* enableFKeySelect();
    PConfirm* disableFKeySelect();
    struct ConfirmPage {
        CheckBox* fKey = nullptr;
        EnumField* key = nullptr;
        CheckBox* enter = nullptr;
        CheckBox* escape = nullptr;
    };
    const ConfirmPage& confirmPage() const { return page_; }

    // The function key stands before the name: "F5:OK".
    bool isFKeyInLabel() const;
    PConfirm* removeFKeyFromName();
    PConfirm* addNewFKeyToName();

private:
    Confirm* confirmModel() const;
    void waiting(bool flag);

    ConfirmPage page_;
};

}  // namespace qel
