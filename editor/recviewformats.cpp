// RecView: the number formats of the field views outlive a rebuild. They are taken out
// by field name before the views change and given back to the views of the same names.

#include "editor/genfield.h"
#include "editor/recview.h"
#include "runtime/nvlist.h"
#include "toolkit/button.h"
#include "values/formatter.h"

namespace qel {

NVList* RecView::saveFormatters() {
    auto* formats = static_cast<NVList*>(NVList::new_());
    for (int i = 0; i < numFieldViews(); ++i) {
        auto* field = dynamic_cast<GenField*>(dataViewAt(i));
        Formatter* f = field ? field->formatter() : nullptr;
        if (!f || f == GenField::defaultFormatter()) continue;
        field->releaseFormatter();
        formats->addNameValue(nameButtonAt(i)->label(), f);
        field->formatter(GenField::defaultFormatter());
    }
    return formats;
}

// The list keeps the formats it does not give back; the caller frees them with it.
RecView* RecView::restoreFormatters(NVList* formats) {
    if (!formats) return this;
    for (int i = 0; i < numFieldViews(); ++i) {
        auto* field = dynamic_cast<GenField*>(dataViewAt(i));
        Object* f = field ? formats->atName(nameButtonAt(i)->label()) : nullptr;
        if (!f) continue;
        formats->removeSymbol(nameButtonAt(i)->label());
        field->formatter(static_cast<Formatter*>(f));
    }
    return this;
}

}  // namespace qel
