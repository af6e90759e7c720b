#pragma once

// The open view of a Sequencer: its transactions, one summary line each, with the
// transaction list's commands; the sequence transaction dialog edits
// a transaction, and the Properties dialog gets the "Logging" card.

#include "editor/piopath.h"

namespace qel {

class SeqConfigVG;
class SeqDlg;
class Sequencer;

class PSequencer : public PIOPath {
    QEL_CLASS(PSequencer, PIOPath)
public:
    // The dialog every edit shares, made at the first; a new one to print.
    static SeqDlg* transDialog();
    static void freeTransDialog();
    static SeqDlg* getANewDlg();

    Sequencer* sequencer() const;

    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    PTabVG* setPropertiesFrom(PropDlg* dialog) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    SeqConfigVG* loggingTab() const { return loggingTab_; }

protected:
    TransListAdapter* makeAdapter(Object* model) const override;

private:
    // Held from addPropertiesTo until applied or cancelled; the dialog owns it.
    SeqConfigVG* loggingTab_ = nullptr;
};

}  // namespace qel
