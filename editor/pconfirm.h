#pragma once

// The open view of the OK object: the Start object's button, enabled only while the
// thread waits at the object; a press lets the thread go on. On an operator panel it may
// be the panel's Enter or Escape button.

#include "editor/pstart.h"

namespace qel {

class Confirm;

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

private:
    Confirm* confirmModel() const;
    void waiting(bool flag);
};

}  // namespace qel
