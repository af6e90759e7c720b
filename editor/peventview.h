#pragma once

// The open views of the event objects: a column of labels beside a column of fields,
// one row per setting (what the object waits on, the event, the action and, for an
// instrument, the mask). An event list of one entry cannot be changed. A view given an
// object that never had its interface or instrument chosen has the user choose one first.

#include <string>

#include "editor/firstchoice.h"
#include "editor/pvalueview.h"
#include "kinds/eventwait.h"

namespace qel {

class Enum;
class EnumCycField;
class EnumField;

class PEventView : public PValueView {
    QEL_CLASS(PEventView, PValueView)
public:
    // The field shows and edits the object's own list; editable only with more than one row.
    static void showList(EnumField* field, Enum* list);

    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

protected:
    // The user's choice in the object's name.
    int pickFirst(const FirstChoice& first) const;

    void install() override;
    void addRow(const char* label, View* field);
    EnumField* newChoiceField(const char* name, const char* message);
    EnumCycField* newCycleField(const char* name, const char* message);
    // The model was never configured: the user's first choice (each kind's own).
    virtual bool needsFirstChoice() const { return false; }
    virtual void chooseFirst() {}

    // The event and action fields, and what they showed last: a change reaches the model
    // only when the value differs.
    int lastEvent_ = -1;
    int lastSense_ = -1;
    std::string lastTarget_;
};

}  // namespace qel
