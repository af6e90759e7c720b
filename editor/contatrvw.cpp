/*
 * Lets a user edit a container's attributes in rows of fields, then finds what differs or builds a
 * fresh container from them. Setting a model through the locking setters also builds the rows, so
 * options read during that build have to be set earlier. Edits come back through methods
 * registered by selector; these adjust the rows that depend on the edit and pass a single message
 * on to the dependent. Results are read from the fields on demand, with the findings of a
 * comparison kept in flags. Enumeration entries live in a separate working copy that the editor
 * owns.
 */
#include "editor/contatrvw.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/linesbox.h"
#include "expr/symbolicexpr.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stringview.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// Rows are wired by selector text when they are built, so each name here must stay identical to
// the one passed to Selector there, colons included.
QEL_DEFINE_CLASS(ContAtrVw, nullptr, QEL_METHOD("nameChanged:with:", &ContAtrVw::nameChanged),
                 QEL_METHOD("typeChanged:", &ContAtrVw::typeChanged),
                 QEL_METHOD("numDimsChanged:", &ContAtrVw::numDimsChanged),
                 QEL_METHOD("dimSizeChanged:with:", &ContAtrVw::dimSizeChanged),
                 QEL_METHOD("numCoordDimsChanged:with:", &ContAtrVw::numCoordDimsChanged),
                 QEL_METHOD("editEnumValues", &ContAtrVw::editEnumValues));

namespace {

// The cast is unchecked, so the field's model must be a Container; attrNumber sees to that for the
// numeric fields.
double attrRealOf(CXField* f) { return static_cast<Container*>(f->model())->realValue(); }
std::int32_t attrLongOf(CXField* f) { return static_cast<Container*>(f->model())->longValue(); }

}  // namespace

Object* ContAtrVw::initialize() {
    super::initialize();
    borderWidth(0);
    makeFlat();
    makeVertical();
    DispDriver* d = currentDispDriver;
    // Without a driver or a font table this is 0, not the member's initial -1, so tint still hands
    // font 0 to new rows.
    font_ = d && d->fontTable() ? d->allocFontByPropertyName("Dialog Box Text") : 0;
    return this;
}

// Views are not copied: the copy builds its own for the same model.
Object* ContAtrVw::copy() const {
    auto* twin = static_cast<ContAtrVw*>(super::copy());
    // These must be null before createFields runs. It starts with clearFields, which frees an enum
    // or coord view that does not descend from this editor, and a pointer to one of the original's
    // views would meet that test.
    twin->nameField_ = nullptr;
    twin->typeField_ = nullptr;
    twin->dimsField_ = nullptr;
    twin->columns_ = nullptr;
    twin->enumButton_ = nullptr;
    twin->enumLabel_ = nullptr;
    twin->coordField_ = nullptr;
    twin->coordLabel_ = nullptr;
    // The twin needs working entries of its own because each editor frees its editedEnum_ in free.
    twin->editedEnum_ = editedEnum_ ? static_cast<Enum*>(editedEnum_->copy()) : nullptr;
    twin->mappingRows_.clear();
    twin->sizeFields_.clear();
    // The copy reports to nobody until it is given a dependent.
    twin->dependent_ = nullptr;
    twin->createFields();
    return twin;
}

Object* ContAtrVw::free() {
    // Goes first, while the view tree still stands, because clearFields asks whether the optional
    // rows descend from this editor.
    clearFields();
    if (editedEnum_) editedEnum_->free();
    editedEnum_ = nullptr;
    return super::free();
}

// ---- Model and options

Container* ContAtrVw::value() const { return dynamic_cast<Container*>(model()); }

ContAtrVw* ContAtrVw::modelIsLocked(Object* m, bool locked) {
    model(m);
    // Both flags get the same value, so locking also disables a shown name field. They are set
    // before createFields because it reads them while building.
    nameLocked_ = locked_ = locked;
    createFields();
    return this;
}

ContAtrVw* ContAtrVw::privateModelIsLocked(Object* m, bool locked) {
    privateModel(m);
    nameLocked_ = locked_ = locked;
    createFields();
    return this;
}

ContAtrVw* ContAtrVw::newModelOnly(Object* m) {
    // Nothing is rebuilt: the editable fields keep their contents, and the next anyChanges
    // compares them with the new model.
    model(m);
    return this;
}

ContAtrVw* ContAtrVw::showName(const char* name) {
    showName_ = true;
    // initialName_ is what anyChanges compares the typed name with; fallbackName_ is what a
    // rejected name goes back to. A null name counts as empty.
    initialName_ = fallbackName_ = name ? name : "";
    return this;
}

ContAtrVw* ContAtrVw::showMappings(bool flag) {
    showMappings_ = flag;
    return this;
}

ContAtrVw* ContAtrVw::showEditEnumValues(bool flag) {
    showEnumValues_ = flag;
    return this;
}

ContAtrVw* ContAtrVw::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    dependentMessage_ = message;
    return this;
}

void ContAtrVw::sendDependentMessage() {
    if (dependent_ && dependentMessage_.value) dependent_->perform(dependentMessage_);
}

View* ContAtrVw::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    return ViewGroup::foregroundColorIndex(c);
}

View* ContAtrVw::font(FontIndex f) {
    font_ = f;
    return ViewGroup::font(f);
}

// Rows added after the first build take the editor's look.
void ContAtrVw::tint(View* v) {
    // A negative index means none was set, and the view then keeps its own.
    if (foreground_ >= 0) v->foregroundColorIndex(foreground_);
    if (font_ >= 0) v->font(font_);
    v->backgroundColorIndex(backgroundColorIndex(), backgroundColorIndex(), backgroundColorIndex());
}

// ---- Readers

const char* ContAtrVw::name() const {
    // Null means there is no name row, as when showName was not called; newContainer then sets no
    // name.
    return nameField_ ? static_cast<Container*>(nameField_->model())->str() : nullptr;
}

std::int16_t ContAtrVw::type() const {
    return typeField_ ? static_cast<std::int16_t>(typeField_->enumValue()) : std::int16_t(EVAL_NIL);
}

std::int16_t ContAtrVw::numDims() const {
    // An unlocked editor keeps the count in an EnumField. A locked one shows the shape as text
    // instead, so the cast fails and the model's own count is the answer.
    if (auto* f = dynamic_cast<EnumField*>(dimsField_)) return static_cast<std::int16_t>(f->enumValue());
    return value() ? value()->numDims() : 0;
}

std::int16_t ContAtrVw::numCoordDims() const {
    return coordField_ ? static_cast<std::int16_t>(attrLongOf(coordField_)) : 0;
}

ViewGroup* ContAtrVw::labelColumn() const {
    // Position 0 is the label column and 1 the field column because createFields attaches them in
    // that order.
    return columns_ ? static_cast<ViewGroup*>(columns_->subViews()->at(0)) : nullptr;
}

ViewGroup* ContAtrVw::fieldColumn() const {
    return columns_ ? static_cast<ViewGroup*>(columns_->subViews()->at(1)) : nullptr;
}

CXField* ContAtrVw::dimSizeField(int d) const {
    // Dimensions count from 1 and the vector from 0, so dimension 2 is entry 1. The answer is null
    // for a number out of range, which covers a locked editor, where no size fields are made.
    return d >= 1 && d <= int(sizeFields_.size()) ? sizeFields_[std::size_t(d - 1)] : nullptr;
}

EnumCycField* ContAtrVw::mappingField(int d) const {
    // Null too when mappings are not shown. The three fields of a row exist together, so testing
    // this one is enough before reading the limits.
    return d >= 1 && d <= int(mappingRows_.size()) ? mappingRows_[std::size_t(d - 1)].mapping : nullptr;
}

CXField* ContAtrVw::lowerLimitField(int d) const {
    return d >= 1 && d <= int(mappingRows_.size()) ? mappingRows_[std::size_t(d - 1)].lower : nullptr;
}

CXField* ContAtrVw::upperLimitField(int d) const {
    return d >= 1 && d <= int(mappingRows_.size()) ? mappingRows_[std::size_t(d - 1)].upper : nullptr;
}


// ---- The fields' messages

ContAtrVw* ContAtrVw::nameChanged(Object*, int) {
    const char* typed = name();
    if (!SymbolicExpr::isValidNameIsIO(typed ? typed : "", false)) {
        // The name given to showName comes back, not the last valid one: start with a, accept b,
        // then type a rejected name, and a is shown. The text changes in the model behind the
        // field, hence the repaint.
        static_cast<Container*>(nameField_->model())->str(fallbackName_.c_str());
        nameField_->repaint();
        errorNumber(622);
    }
    sendDependentMessage();
    return this;
}

ContAtrVw* ContAtrVw::typeChanged(Object*) {
    std::int16_t low = 0, high = 0;
    // A throwaway container of the chosen type is made just to ask its dimension limits. If none
    // can be made both stay 0, which disables the count field.
    Owned<Container> scratch(Container::ofTypeStr(Container::strForType(type())));
    if (scratch) {
        low = scratch->minNumDims();
        high = scratch->maxNumDims();
    }
    auto* dims = dynamic_cast<EnumField*>(dimsField_);
    if (low == high) {
        setDimsEditable(false);
    } else if (dims && !dims->editEnabled()) {
        setDimsEditable(true);
        dimCount_ = numDims();
    }
    // Fits the count and size rows to the new type before an optional row is added, so that row
    // lands at the bottom. The answer is ignored because a type change is reported in any case.
    rebuildNumDims();
    type() == EVAL_ENUM ? addEditEnumButton() : removeEditEnumButton();
    type() == EVAL_COORD ? addNumCoordDims() : removeNumCoordDims();
    sendDependentMessage();
    return this;
}

ContAtrVw* ContAtrVw::numDimsChanged(Object*) {
    // A choice that leaves the row count as it was, after clamping to the type's limits, sends
    // nothing.
    if (rebuildNumDims()) sendDependentMessage();
    return this;
}

ContAtrVw* ContAtrVw::dimSizeChanged(Object*, int) {
    sendDependentMessage();
    return this;
}

ContAtrVw* ContAtrVw::numCoordDimsChanged(Object*, int) {
    sendDependentMessage();
    return this;
}

ContAtrVw* ContAtrVw::enumValuesChanged() {
    sendDependentMessage();
    return this;
}

// ---- The enumeration's entries

ContAtrVw* ContAtrVw::editEnumValues() {
    // The first opening copies the model's entries and numbers them by position, so ordinals 5 and
    // 9 become 0 and 1. Later openings start from the entries accepted before.
    const bool madeNow = !editedEnum_;
    if (madeNow) {
        editedEnum_ = static_cast<Enum*>(Enum::new_());
        if (auto* own = dynamic_cast<Enum*>(value()))
            for (std::int32_t k = 0; k < own->numEnumPairs(); ++k) editedEnum_->addEnumStrValue(own->enumStrAt(k), k);
    }
    std::vector<std::string> lines;
    for (std::int32_t k = 0; k < editedEnum_->numEnumPairs(); ++k) lines.emplace_back(editedEnum_->enumStrAt(k));
    // Hung from the middle of the button's bottom edge.
    LinesBoxPlace below;
    if (Button* b = enumButton_)
        below = [b](PackedPoint extent) {
            // A button at x 100, 80 wide, has its middle at 140; a box 200 wide then starts at x
            // 40, with its top on the button's lower edge.
            const PackedPoint mid = b->screenOrigin() + PackedPoint(b->outsideWidth() / 2, b->outsideHeight());
            return PackedPoint(mid.x() - extent.x() / 2, mid.y());
        };
    const auto edited = editLinesInBox("Edit Enum Values", lines, below);
    if (!edited) {
        // Renumbered copies of the model's entries would count as an edit.
        if (madeNow) editedEnum_ = static_cast<Enum*>(editedEnum_->free());
        // Entries accepted in an earlier round survive a cancel.
        return this;
    }
    Owned<StrArray> texts(StrArray::new_());
    for (const std::string& line : *edited) texts->addStr(line.c_str());
    return takeEnumTexts(texts.get());
}

ContAtrVw* ContAtrVw::takeEnumTexts(const StrArray* texts) {
    if (!editedEnum_) editedEnum_ = static_cast<Enum*>(Enum::new_());
    const std::int32_t n = texts->size();
    // Pairs are reused in place, then added or cut to fit: with a, b, c held and x, y given, the
    // first two become x and y and position 2 is deleted.
    for (std::int32_t k = 0; k < n; ++k) {
        if (k < editedEnum_->numEnumPairs()) {
            editedEnum_->replaceEnumStrAt(texts->strAt(k), k);
            editedEnum_->replaceEnumOrdinalAt(k, k);
        } else {
            editedEnum_->addEnumStrValue(texts->strAt(k), k);
        }
    }
    while (editedEnum_->numEnumPairs() > n) editedEnum_->deleteEnumPairAtPos(editedEnum_->numEnumPairs() - 1);
    sendDependentMessage();
    return this;
}

// ---- Results

bool ContAtrVw::anyChanges() {
    // The flags describe the latest call, so their readers give old answers until this runs again.
    nameChanged_ = typeChanged_ = dimsChanged_ = sizesChanged_ = mappingChanged_ = otherChanged_ = false;
    Container* v = value();
    // The name is compared with the one given to showName, not with the model's name.
    if (nameField_) nameChanged_ = !name() || initialName_ != name();
    if (locked_ || !v) return nameChanged_;
    typeChanged_ = type() != v->evaltype();
    // A changed type already counts as a change, so the type's special attributes are compared
    // only when it is the same.
    if (!typeChanged_) {
        if (v->evaltype() == EVAL_COORD && coordField_)
            otherChanged_ = attrLongOf(coordField_) != v->numExplicitFields();
        // Without a working copy the entries count as unedited. Ordinals matter as well as texts:
        // a model with ordinals 5 and 9 differs once the dialog is accepted, even unaltered,
        // because the copy holds 0 and 1.
        if (auto* own = dynamic_cast<Enum*>(v); own && editedEnum_) {
            otherChanged_ = own->numEnumPairs() != editedEnum_->numEnumPairs();
            for (std::int32_t k = 0; !otherChanged_ && k < own->numEnumPairs(); ++k)
                otherChanged_ = std::strcmp(own->enumStrAt(k), editedEnum_->enumStrAt(k)) != 0 ||
                                own->enumOrdinalAt(k) != editedEnum_->enumOrdinalAt(k);
        }
    }
    if (numDims() != v->numDims()) {
        // With different counts the dimensions no longer pair up, so sizes and mappings are marked
        // without being compared.
        dimsChanged_ = sizesChanged_ = mappingChanged_ = true;
    } else {
        for (int d = dimCount_; d >= 1; --d) {
            const auto dim = static_cast<std::int16_t>(d);
            if (CXField* size = dimSizeField(d); size && attrLongOf(size) != v->dimSizeAt(dim)) sizesChanged_ = true;
            if (!showMappings_ || !mappingField(d)) continue;
            const std::int32_t own = v->mappingAtDim(dim);
            // The field has no choice for mapping 0 and shows it as 1, so the model's 0 is read as
            // 1 here; otherwise an untouched row would look edited.
            if (mappingField(d)->enumValue() != (own == 0 ? 1 : own) ||
                attrRealOf(lowerLimitField(d)) != v->lowerLimitAtDim(dim) ||
                attrRealOf(upperLimitField(d)) != v->upperLimitAtDim(dim)) {
                mappingChanged_ = true;
                break;
            }
        }
    }
    return nameChanged_ || typeChanged_ || dimsChanged_ || sizesChanged_ || mappingChanged_ || otherChanged_;
}

Container* ContAtrVw::newContainer() {
    Owned<Container> made(Container::ofType(type()));
    if (const char* n = name()) made->name(n);
    if (type() == EVAL_COORD && coordField_) made->numExplicitFields(static_cast<std::int16_t>(attrLongOf(coordField_)));
    if (auto* e = dynamic_cast<Enum*>(made.get())) {
        if (editedEnum_ && editedEnum_->numEnumPairs() > 0)
            e->useEnumPairsFrom(editedEnum_);
        else
            e->addEnumStrValue("", 0);
    }
    const std::int16_t n = numDims();
    made->numDims(n);
    if (n >= 1) {
        std::vector<std::int32_t> sizes;
        // One size per dimension, in order, with 1 where there is no size field.
        for (int d = 1; d <= n; ++d) sizes.push_back(dimSizeField(d) ? attrLongOf(dimSizeField(d)) : 1);
        made->dimSizes(sizes.data());
        // Stops at the first dimension without a mapping row. A dimension with mapping 0 in the
        // model is written as 1, since that is what its field holds.
        for (int d = 1; showMappings_ && d <= n && mappingField(d); ++d) {
            const auto dim = static_cast<std::int16_t>(d);
            made->atDimPutMapping(dim, static_cast<std::int16_t>(mappingField(d)->enumValue()));
            made->atDimPutLowerLimit(dim, attrRealOf(lowerLimitField(d)));
            made->atDimPutUpperLimit(dim, attrRealOf(upperLimitField(d)));
        }
    }
    return made.release();
}

}  // namespace qel
