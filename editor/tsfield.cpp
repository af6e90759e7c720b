#include "editor/tsfield.h"

#include "runtime/classrecord.h"
#include "values/real.h"
#include "values/timestamp.h"

namespace qel {

QEL_DEFINE_CLASS(TSField, nullptr);

Object* TSField::initialize() {
    super::initialize();
    fieldWidth(28);
    return this;
}

Container* TSField::defaultModel() const { return static_cast<Real*>(Real::new_()); }

// Without a value there is no date to show.
std::string TSField::strAt(int i) const {
    if (editingActive() && i == currentElement()) return editText();
    return dateAt(i);
}

std::string TSField::dateAt(int i) const {
    auto* seconds = dynamic_cast<Real*>(container());
    if (!seconds) return {};
    const double s = seconds->realValueAt(i);
    return TimeStamp::convertToStrClass(&s);
}

void TSField::initializeEditBuffer() { setEditText(dateAt(currentElement())); }

// A text that is no date raises its error here; the accept keeps the value then.
HomoField* TSField::strAtPut(const char* t, int i) {
    if (editingActive() && i == currentElement()) return super::strAtPut(t, i);
    if (!container()) privateModel(defaultModel());
    const double seconds = *TimeStamp::revertFromStrClass(t ? t : "");
    auto* real = dynamic_cast<Real*>(container());
    if (!real) return this;
    real->realValueAt(seconds, i);
    real->changed();
    return this;
}

}  // namespace qel
