/*
 * Puts the "Data Format" card of a writing object into the Properties dialog: the card is added
 * with the pages, applied on acceptance and dropped on cancel.
 */
#include "editor/piostreamviews.h"

#include "editor/dataformatvg.h"
#include "editor/propdlg.h"
#include "kinds/miostream.h"
#include "runtime/classrecord.h"
#include "textio/iostream.h"

namespace qel {

QEL_DEFINE_CLASS(PWritingIOPath, nullptr);
QEL_DEFINE_CLASS(PFromStdin, nullptr);
QEL_DEFINE_CLASS(PToString, nullptr);
QEL_DEFINE_CLASS(PToStdout, nullptr);
QEL_DEFINE_CLASS(PToPrinter, nullptr);

PTabVG* PWritingIOPath::addPropertiesTo(PropDlg* dialog) {
    // Asked before the base class adds its pages, so the card learns how things stood without
    // them.
    const bool claimed = dialog->kindPagesClaimed();
    super::addPropertiesTo(dialog);
    auto* stream = dynamic_cast<MIOStream*>(model());
    // A model that is no stream passes a null path.
    formatCard_.addTo(dialog, claimed, stream ? stream->ioPathForWrite() : nullptr, showsEOL());
    return this;
}

PTabVG* PWritingIOPath::setPropertiesFrom(PropDlg* dialog) {
    if (formatCard_.apply()) setModified();
    return super::setPropertiesFrom(dialog);
}

PTabVG* PWritingIOPath::cancelledPropertiesFrom(PropDlg* dialog) {
    formatCard_.drop();
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
