/*
 * Finds a class record by class name: the editor's view classes listed here are tried first, by
 * exact match, and any other name goes on to kindClassNamed, whose answer is returned unchanged.
 * So a view class hides a kind of the same name.
 */
#include "app/viewclasses.h"

#include <cstring>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/iconview.h"
#include "editor/ptabvg.h"
#include "editor/ptextdisplay.h"
#include "editor/ptoggle.h"
#include "editor/rootcarrier.h"
#include "kinds/kindclasses.h"
#include "runtime/classrecord.h"

namespace qel {

ClassRecord* viewClassNamed(const char* name) {
    ClassRecord* const views[] = {
        DevCarrier::classRecord(),    IconView::classRecord(),  ContextCarrier::classRecord(),
        RootCarrier::classRecord(),   ContextView::classRecord(), PTabVGnf::classRecord(),
        PAlphaNumeric::classRecord(), PLogAlpha::classRecord(), PLabel::classRecord(),
        PToggle::classRecord(),
    };
    for (ClassRecord* cls : views)
        if (std::strcmp(cls->className(), name) == 0) return cls;
    return kindClassNamed(name);
}

}  // namespace qel
