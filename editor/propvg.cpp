/*
 * Runs a row that picks a property and a value for it, which stringForConstraint returns as text.
 * The property button opens a list in selectProperty; the chosen name goes to setPropertyField,
 * which looks the property up, has makeValueEditor replace the editor and then tells the
 * dependent. The entry objectTypeName is a special case: its editor is a button that opens a list
 * of object kinds, and the choice is read with getClassList. name_, objectType_ and property_
 * change together and decide which editor exists, so makeValueEditor must follow each change of
 * them.
 */
#include "editor/propvg.h"

#include <algorithm>

#include "editor/colorfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/listdlg.h"
#include "editor/listview.h"
#include "model/ipfiler.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"

namespace qel {

// layoutVG is registered too because a colour field is given it as the message to send back to
// this row.
QEL_DEFINE_CLASS(PropVG, nullptr, QEL_METHOD("selectProperty", &PropVG::selectProperty),
                 QEL_METHOD("selectClassDlg", &PropVG::selectClassDlg), QEL_METHOD("layoutVG", &PropVG::layoutVG));

namespace {

// A list dialog of the object kinds with a tick for each, kept while it is open; OK
// only while one is ticked.
class TypesDlg : public DlgBox {
    QEL_CLASS(TypesDlg, DlgBox)
public:
    TypesDlg* listChanged() {
        // Button 0 is OK, the first button that selectClassDlg adds.
        list->indicesSelected().empty() ? disableButton(0) : enableButton(0);
        return this;
    }
    // Ends in listChanged, as clearAllTypes does, so that the OK button agrees with the new ticks.
    TypesDlg* selectAllTypes() {
        list->selectAll();
        list->repaint();
        return listChanged();
    }
    TypesDlg* clearAllTypes() {
        list->clearAll();
        list->repaint();
        return listChanged();
    }
    // Set by selectClassDlg before the dialog opens; the methods above use it without a test.
    ListView* list = nullptr;
};

QEL_DEFINE_CLASS(TypesDlg, nullptr, QEL_METHOD("listChanged", &TypesDlg::listChanged),
                 QEL_METHOD("selectAllTypes", &TypesDlg::selectAllTypes),
                 QEL_METHOD("clearAllTypes", &TypesDlg::clearAllTypes));

// The property's button keeps its width whatever name it shows.
class PropField : public Button {
    QEL_CLASS(PropField, Button)
public:
    // Only the width is fixed; the height is still the one Button works out.
    PackedPoint defaultExtent() override { return {190, Button::defaultExtent().y()}; }
};

QEL_DEFINE_CLASS(PropField, nullptr);

// Where a list dialog was left, for its next opening while the process runs.
struct ListPlace {
    bool kept = false;
    PackedPoint origin, extent;
};
// One place for each of the two dialogs, shared by all rows: a list moved from one row opens there
// from another.
ListPlace propertyListPlace, typesListPlace;

// Back where the user left it, never smaller than 180 by 100; the first time at its own
// size, at least 180 by 150, centred.
void placeList(DlgBox* box, const ListPlace& at) {
    if (at.kept) {
        // The minimum applies to each side by itself: a dialog left at 150 by 300 comes back at
        // 180 by 300.
        box->extent({std::max<int>(at.extent.x(), 180), std::max<int>(at.extent.y(), 100)});
        box->origin(at.origin);
        return;
    }
    box->setDefaultExtent();
    box->extent({std::max<int>(box->extent().x(), 180), std::max<int>(box->extent().y(), 150)});
    // Without a display driver the box stays at the origin it has.
    if (currentDispDriver) box->centerWithin(currentDispDriver);
}

void keepPlace(DlgBox* box, ListPlace& at) { at = {true, box->origin(), box->extent()}; }

}  // namespace

Object* PropVG::initialize() {
    super::initialize();
    minimumExtent({380, 30});
    // placeFields sets the positions of the button and the value itself, so the group's own layout
    // is turned off.
    doLayout(false);
    propertyButton_ = PropField::new_();
    propertyButton_->label("");
    propertyButton_->onAction(Block::new_()->receiverSelector(this, "selectProperty"));
    propertyButton_->setDefaultExtent();
    propertyButton_->attachTo(this);
    return this;
}

Rectangle* PropVG::extent(PackedPoint e) {
    // The base class goes first, as placeFields measures from the row's origin after the change.
    super::extent(e);
    placeFields();
    return this;
}

// The property's button keeps one width, so every row's value starts at one place; a
// value wider than the rest of the row runs past it.
void PropVG::placeFields() {
    const PackedPoint at = outsideOrigin();
    propertyButton_->setDefaultExtent();
    propertyButton_->outsideOrigin(at + PackedPoint(6, 5));
    if (!value_) return;
    value_->setDefaultExtent();
    // The value starts 10 to the right of the button, which itself begins at 6: with an outside
    // width of 190 the button ends at 196 and the value begins at 206.
    value_->outsideOrigin(at + PackedPoint(propertyButton_->outsideWidth() + 16, 3));
}

PropVG* PropVG::dependentMessage(Object* receiver, Selector message) {
    receiver_ = receiver;
    message_ = message;
    return this;
}

// Sent after a new property or a new choice of kinds, but not by clear. Without a receiver nothing
// is sent.
void PropVG::tellDependent() {
    if (receiver_) msgSend(receiver_, message_);
}

PropVG* PropVG::selectProperty() {
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title("Property Name");
    // Sorting is done on a copy, so the order of the list that IPFiler hands out is not disturbed.
    Owned<StrArray> sorted(StrArray::new_());
    const StrArray* searchable = IPFiler::propertyListStrings();
    for (int i = 0; i < searchable->size(); ++i) sorted->addStr(searchable->strAt(i));
    sorted->sortCaseInsensitive();
    StrArray* names = StrArray::new_();
    // Added ahead of the sorted names, so the object type heads the list whatever its spelling.
    names->addStr(objectTypeName);
    for (int i = 0; i < sorted->size(); ++i) names->addStr(sorted->strAt(i));
    dialog->model(names);
    dialog->kbdFindEnabled(true);
    dialog->allowUserResize(true);
    placeList(dialog.get(), propertyListPlace);
    if (!name_.empty()) dialog->str(name_.c_str());
    // An accepted dialog without a selected string counts as no choice, and the row keeps its
    // property.
    const bool chosen = dialog->edit() && dialog->str();
    // The place is kept after a cancel as well.
    keepPlace(dialog.get(), propertyListPlace);
    if (chosen) setPropertyField(dialog->str());
    return this;
}

PropVG* PropVG::setPropertyField(const char* name) {
    // A null name counts as an empty one, which leaves the row without an editor.
    name_ = name ? name : "";
    objectType_ = name_ == objectTypeName;
    // objectTypeName is no real property and is not looked up, so objectType_ and property_ are
    // never both set.
    property_ = objectType_ || name_.empty() ? nullptr : IPFiler::masterPropertyNamed(name_.c_str());
    propertyButton_->label(name_.c_str());
    // The editor is replaced before the dependent is told, so a receiver that reads the row at
    // once meets the new one.
    makeValueEditor();
    tellDependent();
    return this;
}

// The value is typed as the search meets it: a colour as its index, a flag as "on" or
// "off", an enumerated value as its label.
View* PropVG::newValueEditor() {
    // Needs property_ to be set; makeValueEditor tests it before the call.
    switch (property_->type) {
        case propColor: {
            ColorField* colour = ColorField::new_();
            ColorIndex shown = 0;
            // A kind that names its default colour offers it first.
            if (property_->classForDefault && property_->defFunc) {
                shown = ColorIndex(property_->defFunc(property_->classForDefault, SelectorId{0}, 0, 0, 0));
                colour->setDefaultIndex(shown);
            }
            colour->enumValue(shown);
            colour->dependentMessage(this, "layoutVG");
            return colour;
        }
        case propBoolean: {
            EnumField* flag = EnumField::new_();
            // The numbers run against a C++ bool, with "on" as 0 and "off" as 1.
            // stringForConstraint reads the text, so the numbers do not reach the search.
            flag->addEnumStrValue("on", 0)->addEnumStrValue("off", 1);
            return flag;
        }
        case propEnum: {
            EnumField* choice = EnumField::new_();
            for (const PropEnumEntry* e = property_->enumeration; e && e->internalName; ++e)
                choice->addEnumStrValue(e->externalName, e->value);
            return choice;
        }
        // Pairs have no editor: value_ stays null and stringForConstraint gives an empty string.
        case propIntegerPair:
        case propRealPair:
            return nullptr;
        default: {
            GenField* text = GenField::new_();
            text->str("");
            text->fieldWidth(12);
            return text;
        }
    }
}

void PropVG::makeValueEditor() {
    // types_ is a second pointer to the same view when the row shows the object type, so it is
    // cleared along with value_ and must not be deleted by itself.
    if (value_) value_->delete_();
    value_ = nullptr;
    types_ = nullptr;
    if (objectType_) {
        types_ = Button::new_();
        types_->label(typesLabel());
        types_->onAction(Block::new_()->receiverSelector(this, "selectClassDlg"));
        value_ = types_;
    } else if (property_) {
        value_ = newValueEditor();
    }
    if (value_) {
        value_->attachTo(this);
        // Made after the dialog coloured its views: it takes the row's colours (a field its
        // border, a colour's name its background, a swatch its frame), the text colour as
        // the property button was given it.
        const ColorIndex row = backgroundColorIndex();
        value_->backgroundColorIndex(row, row, row);
        value_->foregroundColorIndex(propertyButton_->foregroundColorIndex());
    }
    // Runs without an editor too, as placeFields then stops after the button.
    layoutVG();
}

PropVG* PropVG::layoutVG() {
    placeFields();
    repaint();
    return this;
}

// Null when there is no editor or when the editor is not a GenField.
GenField* PropVG::valueField() const { return dynamic_cast<GenField*>(value_); }

std::string PropVG::stringForConstraint() const {
    // A colour gives its index in digits, so index 12 becomes "12"; the other editors give the
    // text they show, with null turned into an empty string. The object type's button matches none
    // of the casts, and its choice is read through getClassList.
    if (auto* colour = dynamic_cast<ColorField*>(value_)) return std::to_string(colour->enumValue());
    if (auto* choice = dynamic_cast<EnumField*>(value_)) return choice->str() ? choice->str() : "";
    if (GenField* text = valueField()) return text->str() ? text->str() : "";
    return "";
}

std::vector<std::string> PropVG::getClassList() const {
    // An empty chosenTypes_ stands for all kinds, so callers get the full current list instead of
    // an empty one.
    if (!chosenTypes_.empty()) return chosenTypes_;
    std::vector<std::string> all;
    const StrArray* kinds = IPFiler::currentClassList();
    for (int i = 0; i < kinds->size(); ++i) all.emplace_back(kinds->strAt(i));
    return all;
}

const char* PropVG::typesLabel() const {
    // The buffer is shared by all rows, so a returned pointer into it holds only until the next
    // call that builds a label. One chosen kind "A" gives "  A  ", and "A" with others gives "  A
    // ...  ".
    static std::string label;
    const std::size_t every = static_cast<std::size_t>(IPFiler::currentClassList()->size());
    if (chosenTypes_.empty() || chosenTypes_.size() == every) return allTypesLabel;
    label = chosenTypes_.size() == 1 ? "  " + chosenTypes_[0] + "  " : "  " + chosenTypes_[0] + " ...  ";
    return label.c_str();
}

PropVG* PropVG::setClassList(std::vector<std::string> chosen) {
    chosenTypes_ = std::move(chosen);
    // The choice is kept even while the row shows another property; types_ is null then, and
    // makeValueEditor labels the button when it is made.
    if (types_) {
        types_->label(chosenTypes_.empty() ? "  None  " : typesLabel());
        types_->setDefaultExtent();
    }
    tellDependent();
    return this;
}

PropVG* PropVG::selectClassDlg() {
    Owned<TypesDlg> dialog(TypesDlg::new_());
    dialog->title("Select Object Type(s)");
    dialog->allowUserResize(true);
    ListView* list = ListView::new_();
    StrArray* kinds = StrArray::new_();
    const StrArray* all = IPFiler::currentClassList();
    for (int i = 0; i < all->size(); ++i) kinds->addStr(all->strAt(i));
    kinds->sortCaseInsensitive();
    list->privateModel(kinds);
    list->useCheckMarkHighlight();
    list->enableMultiSelection();
    list->textSize(30, 15);
    // Kinds are matched by name because the sorted list has other positions than currentClassList.
    // When nothing has been chosen yet, getClassList returns all kinds and the list opens with all
    // of them ticked.
    const std::vector<std::string> chosen = getClassList();
    for (int i = 0; i < kinds->size(); ++i)
        for (const std::string& c : chosen)
            if (c == kinds->strAt(i)) list->select(i);
    // Set after the first ticks, so they cannot reach listChanged while the dialog's list pointer
    // is still null.
    list->changeAction(Block::new_()->receiverSelector(dialog.get(), "listChanged"));
    dialog->list = list;
    dialog->addField(list);
    // Has to come before the other buttons, as listChanged finds OK by the number 0.
    dialog->addOKButton();
    dialog->addCancelButton();
    dialog->addButtonMessageReceiver("Select All", "selectAllTypes", dialog.get());
    dialog->addButtonMessageReceiver("Clear All", "clearAllTypes", dialog.get());
    placeList(dialog.get(), typesListPlace);
    const bool accepted = dialog->edit();
    keepPlace(dialog.get(), typesListPlace);
    // A cancel leaves the chosen kinds as they were and does not tell the dependent.
    if (!accepted) return this;
    std::vector<std::string> picked;
    // The indices are positions in the sorted kinds, so the names must be read from there.
    for (int i : list->indicesSelected()) picked.emplace_back(kinds->strAt(i));
    return setClassList(picked.size() == std::size_t(kinds->size()) ? std::vector<std::string>{} : picked);
}

PropVG* PropVG::clear() {
    chosenTypes_.clear();
    name_.clear();
    property_ = nullptr;
    objectType_ = false;
    propertyButton_->label("");
    // Comes after the fields are reset: with objectType_ false and property_ null it removes the
    // old editor and makes no new one.
    makeValueEditor();
    return this;
}

}  // namespace qel
