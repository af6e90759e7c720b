#include "editor/qstringfield.h"

#include "runtime/classrecord.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(QStringField, nullptr);

std::string QStringField::strAt(int i) const {
    if (editingActive() && i == currentElement()) return editText();
    return CString::convertToQStr(super::strAt(i).c_str());
}

void QStringField::initializeEditBuffer() { setEditText(CString::convertToQStr(formattedStringAt(currentElement()).c_str())); }

// A bad escape raises its error here; the accept keeps the value then.
GenField* QStringField::strAtPut(const char* t, int i) {
    if (editingActive() && i == currentElement()) return super::strAtPut(t, i);
    return super::strAtPut(CString::revertFromQStr(t ? t : ""), i);
}

}  // namespace qel
