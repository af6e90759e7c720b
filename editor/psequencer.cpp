/*
 * Presents a Sequencer as a list of transaction lines and adds a logging page to its Properties
 * dialog. makeAdapter wraps the model in a SequencerLines, which turns the list's line commands
 * into calls on the Sequencer. Editing and the check after a paste go through one shared SeqDlg,
 * while each printed transaction gets a new one. loggingTab_ links the view to its page from
 * addPropertiesTo until the dialog is applied or cancelled.
 */
#include "editor/psequencer.h"

#include <deque>
#include <string>

#include "editor/propdlg.h"
#include "editor/seqconfigvg.h"
#include "editor/seqdlg.h"
#include "editor/translistadapter.h"
#include "kinds/sequencer.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/rolodex.h"

namespace qel {

QEL_DEFINE_CLASS(PSequencer, nullptr);

namespace {

// Returned by reference, so that transDialog can fill the pointer and freeTransDialog can reset
// it.
SeqDlg*& psequencerSharedDialog() {
    static SeqDlg* dialog = nullptr;
    return dialog;
}

// The Sequencer as a transaction list: its lines are the transactions' summaries, its
// dialog the sequence transaction dialog. A pasted or stored transaction uncompiles.
class SequencerLines : public TransListAdapter {
public:
    explicit SequencerLines(Sequencer* s) : seq_(s) {}
    Object* list() const override { return seq_; }
    int numTransactions() const override { return seq_->numTransactions(); }
    // One line more than there are transactions: with 3 transactions there are 4 lines, and
    // lineAt(3) gives "".
    int numLines() const override { return seq_->numTransactions() + 1; }
    const char* lineAt(int i) const override {
        // A deque keeps the other lines in place while one is made again.
        if (int(lines_.size()) < numLines()) lines_.resize(std::size_t(numLines()));
        // The caller gets a pointer into lines_, which holds until the same index is asked for
        // again. The bound test keeps transAt from being called for the blank last line.
        lines_[std::size_t(i)] = i < numTransactions() ? seq_->transAt(i)->str() : "";
        return lines_[std::size_t(i)].c_str();
    }
    bool insertTransAt(int index) override {
        seq_->insertTransAt(index);
        return true;
    }
    void insertBlankAt(int index) override { seq_->insertTransAt(index); }
    void deleteTransAt(int index) override { seq_->deleteTransAt(index); }
    void addTransStr(const char* text) override { seq_->addTransStr(text); }
    std::string saveStrAt(int index) const override { return seq_->transAt(index)->saveStr(); }
    std::string transactionKind() const override { return "SeqTrans"; }
    void pasteAt(const char* text, int index) override {
        // The text has to be in the sequencer first, because the dialog's test finds the
        // transaction by its index.
        seq_->parseAt(text, index);
        PSequencer::transDialog()->transParseTestAt(seq_, index);
        seq_->uncompile();
    }
    bool editable() const override { return true; }
    bool editAt(int index, PackedPoint where) override {
        SeqDlg* dialog = PSequencer::transDialog();
        dialog->outsideOrigin(where);
        return dialog->transEditAt(seq_, index);
    }
    bool printable() const override { return true; }
    void printAt(int index, PrintLayout* layout) override {
        // A dialog of its own per transaction: the print-out keeps it.
        Owned<SeqDlg> dialog(PSequencer::getANewDlg());
        dialog->transPrintDlgFor(seq_, index, layout);
        // Gives up ownership so that leaving the scope does not free the dialog; until here it
        // would be freed if transPrintDlgFor threw.
        dialog.release();
    }

private:
    // Borrowed from the view's model, so the adapter must not outlive it.
    Sequencer* seq_;
    mutable std::deque<std::string> lines_;
};

}  // namespace

SeqDlg* PSequencer::transDialog() {
    if (!psequencerSharedDialog()) psequencerSharedDialog() = SeqDlg::new_();
    return psequencerSharedDialog();
}

void PSequencer::freeTransDialog() {
    if (psequencerSharedDialog()) psequencerSharedDialog()->free();
    // Lets the next transDialog call make a new dialog; pointers from earlier calls must not be
    // used any more.
    psequencerSharedDialog() = nullptr;
}

SeqDlg* PSequencer::getANewDlg() { return SeqDlg::new_(); }

Sequencer* PSequencer::sequencer() const { return dynamic_cast<Sequencer*>(model()); }

TransListAdapter* PSequencer::makeAdapter(Object* m) const {
    auto* s = dynamic_cast<Sequencer*>(m);
    return s ? new SequencerLines(s) : nullptr;
}

PTabVG* PSequencer::addPropertiesTo(PropDlg* dialog) {
    super::addPropertiesTo(dialog);
    // Without a Sequencer as model no page is made, and setPropertiesFrom then finds no tab to
    // accept.
    if (!sequencer()) return this;
    loggingTab_ = SeqConfigVG::new_();
    loggingTab_->configureSequencer(sequencer());
    dialog->roloDex()->addTabVg(SeqConfigVG::defaultTabName(), loggingTab_);
    return this;
}

PTabVG* PSequencer::setPropertiesFrom(PropDlg* dialog) {
    // The base's apply ends by forgetting the pages.
    SeqConfigVG* tab = loggingTab_;
    super::setPropertiesFrom(dialog);
    if (tab) {
        // The logging settings go in after the base's own, and the object counts as modified
        // whenever the page existed, changed or not.
        tab->accept();
        setModified();
    }
    return this;
}

PTabVG* PSequencer::cancelledPropertiesFrom(PropDlg* dialog) {
    loggingTab_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
