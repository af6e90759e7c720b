/*
 * Builds the one-item clear menu from menu source text, and clears a view's device when that
 * device is a Clearable.
 */
#include "editor/clearmenu.h"

#include <string>

#include "editor/ptabvg.h"
#include "kinds/clearable.h"
#include "toolkit/menuview.h"

namespace qel {

MenuView* clearMenu(Object* view, const char* description, bool onlyWhenNotImported) {
    std::string text = "(\"C&lear\" ";
    if (onlyWhenNotImported) text += "[visibleWhen notImported] ";
    text += std::string("[desc \"") + description + "\"] clear)";
    return MenuView::newOn(view, text.c_str());
}

void clearModelOf(PTabVG* view) {
    // A device of another kind makes the cast null and nothing happens.
    if (auto* model = dynamic_cast<Clearable*>(view->device())) model->clear();
}

}  // namespace qel
