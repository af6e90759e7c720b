#pragma once

// The open views of the stream kinds: their transaction list, and for the writers the
// "Data Format" card of the Properties dialog (To String's without the end-of-line
// text, which its lines end by themselves).

#include "editor/dataformatvg.h"
#include "editor/piopath.h"

namespace qel {

// A transaction list whose object writes: the card is added with the kind's pages and
// applied when the dialog is accepted.
class PWritingIOPath : public PIOPath {
    QEL_CLASS(PWritingIOPath, PIOPath)
public:
    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    PTabVG* setPropertiesFrom(PropDlg* dialog) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    DataFormatVG* formatTab() const { return formatCard_.tab(); }

protected:
    virtual bool showsEOL() const { return true; }

private:
    DataFormatCard formatCard_;
};

class PFromStdin : public PIOPath {
    QEL_CLASS(PFromStdin, PIOPath)
};

class PToString : public PWritingIOPath {
    QEL_CLASS(PToString, PWritingIOPath)

protected:
    bool showsEOL() const override { return false; }
};

class PToStdout : public PWritingIOPath {
    QEL_CLASS(PToStdout, PWritingIOPath)
};

class PToPrinter : public PWritingIOPath {
    QEL_CLASS(PToPrinter, PWritingIOPath)
};

}  // namespace qel
