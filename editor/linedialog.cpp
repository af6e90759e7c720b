#include "editor/linedialog.h"

#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/editview.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

bool askLine(const char* title, const char* label, std::string& text) {
    Owned<DlgBox> box(DlgBox::new_());
    box->title(title);
    ViewGroup* row = ViewGroup::horizontal();
    StringView* caption = StringView::new_();
    caption->str(label)->rightJustify();
    caption->attachTo(row);
    EditView* field = EditView::new_();
    field->insertStr(text.c_str());
    field->attachTo(row);
    box->addField(row);
    box->addOKButton();
    box->addCancelButton();
    box->setDefaultExtent();
    if (currentDispDriver) box->centerWithin(currentDispDriver);
    if (!box->edit()) return false;
    StrArray* lines = field->lines();
    text = lines && lines->size() > 0 && lines->strAt(0) ? lines->strAt(0) : "";
    return true;
}

}  // namespace qel
