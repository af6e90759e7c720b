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
    MenuView* menu = MenuView::new_();
    menu->receiver(view);
    menu->readFromString(text.c_str());
    return menu;
}

void clearModelOf(PTabVG* view) {
    if (auto* model = dynamic_cast<Clearable*>(view->device())) model->clear();
}

}  // namespace qel
