#pragma once

// The detail view of a Component Driver object. It builds no panels: attached to an
// object just made from the Instrument Manager's template, it names the object after the
// instrument and, when no other object shares the driver, resets the instrument. Its
// menu shows the instrument's configuration.

#include "editor/ptabvg.h"

namespace qel {

class IdNPort;

class IdIncrView : public PTabVG {
    QEL_CLASS(IdIncrView, PTabVG)
public:
    using PTabVG::model;
    View* model(Object* m) override;
    bool haveForegroundColor() override { return false; }
    bool haveForegroundFont() override { return false; }
    MenuView* defaultMenu() override;
    // Show Config: the instrument's configuration dialog.
    void config();

private:
    IdNPort* object() const;
};

}  // namespace qel
