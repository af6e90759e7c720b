#pragma once

// The open view of Message Box: the message, the symbol with its picture, the set of
// buttons and the default one. The buttons cannot change while a compiled program
// runs; the message is read-only while a "Message" input gives it.

#include "editor/pdialog.h"

namespace qel {

class MsgBox;
class PixmapView;

class PMsgBox : public PDialog {
    QEL_CLASS(PMsgBox, PDialog)
public:
    std::vector<Setting> settings() override;
    // The symbol's picture beside the fields.
    PixmapView* symbolPicture() const;

protected:
    void install() override;
    void refresh() override;
    bool lockedByRun() override { return false; }
    bool rowEnabled(const Row& row) override;
    Container* newMirror(const Setting& s) override;
    void load(const Setting& s, Container* mirror) override;
    void store(const Setting& s, Container* mirror) override;

private:
    MsgBox* msgModel() const;
};

}  // namespace qel
