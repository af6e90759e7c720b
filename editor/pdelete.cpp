/*
 * Keeps one text field in step with the library name held by the object. refresh copies the name
 * into the field's own string, and setLibName takes typed text back through acceptedLibraryName.
 */
#include "editor/pdelete.h"

#include "editor/cxfield.h"
#include "editor/libraryname.h"
#include "kinds/deletelib.h"
#include "runtime/classrecord.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/container.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(PDelete, nullptr, QEL_METHOD("setLibName:element:", &PDelete::setLibName));

void PDelete::install() {
    makeHorizontal();
    centerJustify();
    StringView* label = StringView::new_();
    label->str("Library Name");
    label->attachTo(this);
    name_ = CXField::new_();
    name_->privateModel(CString::new_());
    name_->borderWidth(2);
    name_->centerJustify();
    name_->dependentMessage(this, Selector("setLibName:element:"));
    attachField(name_);
}

void PDelete::refresh() {
    auto* m = dynamic_cast<Delete*>(device());
    if (!m || !name_) return;
    // The cast is unchecked and relies on install having given the field a CString as its model.
    static_cast<Container*>(name_->model())->str(m->libraryNameStr());
    name_->repaint();
}

PDelete* PDelete::setLibName(Object* text, int) {
    auto* m = dynamic_cast<Delete*>(device());
    if (!m) return this;
    // The callback runs refresh, which puts the object's present name back in the field.
    m->libraryNameStr(acceptedLibraryName(m, text, [this] { refresh(); }).c_str());
    setModified();
    return this;
}

}  // namespace qel
