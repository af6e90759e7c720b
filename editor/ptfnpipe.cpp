/*
 * Shows the two pipe names of a named pipe object and lets them be edited in place. showSettings()
 * gives each field the object's own name container, so an edit needs no copying back; the callback
 * shows the settings again and marks the object modified.
 */
#include "editor/ptfnpipe.h"

#include "editor/genfield.h"
#include "editor/subviewcopies.h"
#include "kinds/tfnpipe.h"
#include "runtime/classrecord.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(PTFNPipe, nullptr, QEL_METHOD("pipeNameChanged", &PTFNPipe::pipeNameChanged));

Object* PTFNPipe::initialize() {
    super::initialize();
    write_ = newSettingField(CString::new_());
    read_ = newSettingField(CString::new_());
    bindFields();
    addSetting("Write Pipe", write_);
    addSetting("Read Pipe", read_);
    addTransactionList();
    createFieldList();
    return this;
}

void PTFNPipe::adoptCopies(const SubViewCopies& copies) {
    super::adoptCopies(copies);
    write_ = copies.of(write_);
    read_ = copies.of(read_);
    bindFields();
}

// Runs after the fields are made and again after adoptCopies() replaces them, so that a copy's
// fields report to the copy and not to the view it came from.
void PTFNPipe::bindFields() {
    for (GenField* f : {write_, read_}) f->dependentMessage(this, Selector("pipeNameChanged"));
}

TFNPipe* PTFNPipe::pipe() const { return dynamic_cast<TFNPipe*>(model()); }

void PTFNPipe::showSettings() {
    TFNPipe* p = pipe();
    if (!p) return;
    showValue(write_, p->writePipeNameContainer());
    showValue(read_, p->readPipeNameContainer());
    editable(write_, !p->writePipeNameInput());
    editable(read_, !p->readPipeNameInput());
}

// The edit went into the object's own value, which the object took up already.
PTFNPipe* PTFNPipe::pipeNameChanged() {
    showSettings();
    setModified();
    return this;
}

}  // namespace qel
