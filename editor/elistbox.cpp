/*
 * Lets the user pick one or several lines from a list in a dialog. The setters for button texts,
 * fonts and line count only store their values; multipleSelection then rebuilds the list and
 * buttons from them. Call it after those setters, for either kind of selection, and before name,
 * because the highlight is not carried over to the new list.
 */
#include "editor/elistbox.h"

#include "editor/listview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"

namespace qel {

QEL_DEFINE_CLASS(EListBox, nullptr, QEL_METHOD("selectAll", &EListBox::selectAll),
                 QEL_METHOD("clearAll", &EListBox::clearAll));

Object* EListBox::initialize() {
    super::initialize();
    // A list exists from the start, so addStr works before multipleSelection; the lines are copied
    // across when the list is replaced.
    list_ = newList();
    addField(list_);
    addOKButton(labels_[0].c_str());
    addCancelButton(labels_[1].c_str());
    setCancelButton(1);
    return this;
}

ListView* EListBox::newList() {
    ListView* list = ListView::new_();
    list->selectedAction(Block::new_()->receiverSelector(this, "accept"));
    list->kbdFindEnabled(true);
    return list;
}

EListBox* EListBox::addStr(const char* text) {
    list_->addStr(text);
    return this;
}

int EListBox::size() const { return list_->lines() ? list_->lines()->size() : 0; }

const char* EListBox::strAt(int i) const { return list_->lines() ? list_->lines()->strAt(i) : nullptr; }

EListBox* EListBox::label(const char* text) {
    title(text);
    return this;
}

EListBox* EListBox::okButtonText(const char* text) {
    labels_[0] = text ? text : "";
    return this;
}

EListBox* EListBox::cancelButtonText(const char* text) {
    labels_[1] = text ? text : "";
    return this;
}

EListBox* EListBox::selAllButtonText(const char* text) {
    labels_[2] = text ? text : "";
    return this;
}

EListBox* EListBox::clrAllButtonText(const char* text) {
    labels_[3] = text ? text : "";
    return this;
}

EListBox* EListBox::listEntryFont(FontIndex f) {
    entryFont_ = f;
    return this;
}

EListBox* EListBox::buttonFont(FontIndex f) {
    buttonFont_ = f;
    return this;
}

EListBox* EListBox::numElements(int lines) {
    visibleLines_ = lines;
    return this;
}

// Keeps at most the first 20 characters: a text of 25 loses its last 5, and a shorter one is
// unchanged. It is applied only in multiple selection, where four buttons are shown.
std::string EListBox::clipButtonText(const std::string& text) { return text.substr(0, 20); }

EListBox* EListBox::multipleSelection(bool flag) {
    multi_ = flag;
    // The lines are copied before the old list is freed. Owned holds the copy until release hands
    // it to the new list's privateModel.
    Owned<StrArray> lines(list_->lines() ? static_cast<StrArray*>(list_->lines()->copy()) : StrArray::new_());
    removeField(list_);
    list_->removeFromSuperView();
    list_->free();
    removeAllButtons();
    const auto label = [this](int i) { return multi_ ? clipButtonText(labels_[i]) : labels_[i]; };
    addOKButton(label(0).c_str());
    addCancelButton(label(1).c_str());
    // Index 1 is the cancel button because it is added second, right after OK.
    setCancelButton(1);
    if (multi_) {
        addButtonMessage(label(2).c_str(), "selectAll");
        addButtonMessage(label(3).c_str(), "clearAll");
    }
    list_ = newList();
    list_->privateModel(lines.release());
    if (entryFont_) {
        list_->font(entryFont_);
        font(entryFont_);
    }
    if (multi_) list_->enableMultiSelection();
    list_->numLines(visibleLines_);
    list_->layoutScrollbars();
    list_->setDefaultExtent();
    addField(list_);
    // Runs after the buttons have been added, so each is sized with its final font before the
    // dialog takes its own size.
    for (int i = 0; i < buttonCount(); ++i) {
        if (buttonFont_) buttonAt(i)->font(buttonFont_);
        buttonAt(i)->setDefaultExtent();
    }
    setDefaultExtent();
    return this;
}

EListBox* EListBox::name(const char* text) {
    // An unknown or null text gives -1 and leaves the highlight alone. In multiple selection the
    // line is also marked as selected, not just highlighted.
    const int line = list_->lines() && text ? list_->lines()->offsetOfStr(text) : -1;
    if (line < 0) return this;
    list_->highlightAndShow(line);
    if (multi_) list_->preSelectEntry(line);
    return this;
}

// Answers the highlighted line, or null when there is none. The marked lines of a multiple
// selection come from stringsSelected instead.
const char* EListBox::str() const {
    const int line = index();
    return line >= 0 ? strAt(line) : nullptr;
}

int EListBox::index() const { return list_->highlightedLine(); }

std::vector<std::string> EListBox::stringsSelected() const { return list_->stringsSelected(); }

std::vector<int> EListBox::indicesSelected() const { return list_->indicesSelected(); }

void EListBox::selectAll() { list_->selectAll(); }

void EListBox::clearAll() { list_->clearAll(); }

}  // namespace qel
