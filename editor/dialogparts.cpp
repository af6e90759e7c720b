#include "editor/dialogparts.h"

#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"

namespace qel {

StringView* addLabel(const char* text, ViewGroup* into) {
    StringView* l = StringView::new_();
    l->str(text);
    l->setDefaultExtent();
    l->attachTo(into);
    return l;
}

TitledVG* addTitledGroup(const char* title, ViewGroup* into) {
    TitledVG* group = TitledVG::new_();
    group->title(title);
    group->makeVertical()->canStretchX(false)->canStretchY(false);
    group->attachTo(into);
    return group;
}

template <class Box>
Box* addBox(const char* text, bool on, ViewGroup* into) {
    Box* b = Box::new_();
    b->label(text);
    b->setState(on);
    b->setDefaultExtent();
    b->attachTo(into);
    return b;
}

template CheckBox* addBox<CheckBox>(const char*, bool, ViewGroup*);
template DiamondBox* addBox<DiamondBox>(const char*, bool, ViewGroup*);

}  // namespace qel
