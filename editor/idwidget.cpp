/*
 * Enters a view in the ordinal list under its negated ordinal; slots outside the list are ignored.
 */
#include "editor/idwidget.h"

#include "toolkit/view.h"

namespace qel {

void IdWidget::addWidgetsTo(std::vector<View*>& list) {
    const int slot = -widgetOrd_;
    if (slot > 0 && slot < static_cast<int>(list.size())) list[static_cast<std::size_t>(slot)] = dynamic_cast<View*>(this);
}

}  // namespace qel
