// The attribute editor's rows: built for the model, and rebuilt as the type and the
// number of dimensions change.

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/contatrvw.h"
#include "editor/cxfield.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "runtime/block.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/stringview.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

namespace {

// The types offered for every model. createFields adds a few others only where the model or the
// lock calls for them, so that they can be shown without being a general choice.
constexpr std::int16_t attrTypes[] = {EVAL_INT32,    EVAL_REAL,  EVAL_PCOMPLEX, EVAL_COMPLEX, EVAL_WAVEFORM,
                                        EVAL_SPECTRUM, EVAL_COORD, EVAL_TEXT,     EVAL_ENUM};
// The size a dimension starts with when the user raises the count.
constexpr std::int32_t attrNewDimSize = 10;

// The field takes v as its private model, so pass a container made for it alone. With a null
// message the field reports to nobody, as for the mapping limits; edits there show up only when
// anyChanges or newContainer reads the field.
CXField* attrNumber(Container* v, Object* receiver, const char* message) {
    CXField* f = CXField::new_();
    f->centerJustify();
    f->privateModel(v);
    if (message) f->dependentMessage(receiver, Selector(message));
    return f;
}

// Wraps the text in a Text container of its own, which is why name() can cast the field's model to
// Container and read its string.
GenField* attrText(const char* text) {
    GenField* f = GenField::new_();
    f->centerJustify();
    Container* t = Container::ofType(EVAL_TEXT);
    t->str(text);
    f->privateModel(t);
    return f;
}

// Both limits are 0 when no container of the type can be made, and rebuildNumDims then clamps the
// count to 0.
void attrDimsLimits(std::int16_t type, std::int16_t* low, std::int16_t* high) {
    Owned<Container> scratch(Container::ofTypeStr(Container::strForType(type)));
    *low = scratch ? scratch->minNumDims() : 0;
    *high = scratch ? scratch->maxNumDims() : 0;
}

// The upper limit for a mapping row that does not read the model. A dimension added to a waveform
// starts as Linear from 0 to 0.02, one added to a spectrum from 0 to 1000.
double attrUpperLimit(std::int16_t type) {
    if (type == EVAL_WAVEFORM) return 0.02;
    if (type == EVAL_SPECTRUM) return 1000;
    return 0;
}

}  // namespace

StringView* ContAtrVw::newLabel(const char* text) { return StringView::new_()->str(text); }

// One view goes into each column, which keeps labels and fields level. rebuildNumDims counts on
// this when it drops the last label together with the last size field.
void ContAtrVw::addRow(View* label, View* field) {
    label->attachTo(labelColumn());
    field->attachTo(fieldColumn());
}

// Rows the editor keeps out of its columns at times are freed here.
void ContAtrVw::clearFields() {
    // Only views outside the tree are freed here. Those still inside go with the subviews below,
    // and freeing them in both places would free them twice.
    for (View* v : {static_cast<View*>(enumLabel_), static_cast<View*>(enumButton_), static_cast<View*>(coordLabel_),
                    static_cast<View*>(coordField_)})
        if (v && !v->isDescendentOf(this)) v->free();
    enumLabel_ = coordLabel_ = nullptr;
    enumButton_ = nullptr;
    coordField_ = nullptr;
    while (subViews() && subViews()->size() > 0) static_cast<View*>(subViews()->at(subViews()->size() - 1))->free();
    // Only the pointers are dropped: the rows were attached to this editor or its columns and have
    // already gone with the subviews.
    mappingRows_.clear();
    sizeFields_.clear();
    nameField_ = nullptr;
    typeField_ = nullptr;
    dimsField_ = nullptr;
    columns_ = nullptr;
    dimCount_ = 0;
}

void ContAtrVw::createFields() {
    clearFields();
    Container* v = value();
    // With no model the message is all there is. columns_ and the field pointers stay null, and
    // readers such as type() and numDims() fall back to their defaults.
    if (!v) {
        newLabel("Nil container")->centerJustify()->attachTo(this);
        return;
    }
    // Labels and fields sit in two vertical groups side by side. The label group must be attached
    // first, because labelColumn and fieldColumn find them by position.
    columns_ = ViewGroup::horizontal()->edge(false);
    ViewGroup::vertical()->edge(false)->attachTo(columns_);
    ViewGroup::vertical()->edge(false)->centerJustify()->attachTo(columns_);
    columns_->attachTo(this);
    if (showName_) {
        nameField_ = attrText(initialName_.c_str());
        nameField_->dependentMessage(this, Selector("nameChanged:with:"));
        if (nameLocked_) nameField_->disableEditing();
        addRow(newLabel("Name:"), nameField_);
    }
    typeField_ = EnumField::new_();
    typeField_->centerJustify();
    for (std::int16_t t : attrTypes) typeField_->addEnumStrValue(Container::strForType(t), t);
    // Offered only when locked, where the field cannot be edited, so a record can be displayed but
    // not chosen.
    if (locked_) typeField_->addEnumStrValue(Container::strForType(EVAL_RECORD), EVAL_RECORD);
    const std::int16_t own = v->evaltype();
    // These types join the list only when the model already has one, so that the field can show
    // it.
    if (own == EVAL_INT16 || own == EVAL_OBJECT || own == EVAL_LIBRARY)
        typeField_->addEnumStrValue(Container::strForType(own), own);
    typeField_->enumValue(own);
    typeField_->dependentMessage(this, Selector("typeChanged:"));
    if (locked_) typeField_->disableEditing();
    addRow(newLabel("Type:"), typeField_);
    if (locked_) {
        // Being a GenField rather than an EnumField, this makes the casts in setDimsEditable and
        // rebuildNumDims fail, so both leave a locked editor alone.
        GenField* shape = attrText(v->shapeStr());
        shape->disableEditing();
        dimsField_ = shape;
        addRow(newLabel("Shape:"), shape);
    } else {
        auto* dims = EnumField::new_();
        dims->centerJustify();
        // All counts from 0 to 10 are offered whatever the type; rebuildNumDims pulls a choice
        // outside the type's limits back into range.
        for (int n = 0; n <= 10; ++n) dims->addEnumStrValue(std::to_string(n).c_str(), n);
        dims->enumValue(v->numDims());
        dims->dependentMessage(this, Selector("numDimsChanged:"));
        // Must be stored before setDimsEditable, which works on the member and not on the local.
        dimsField_ = dims;
        setDimsEditable(v->maxNumDims() != v->minNumDims());
        addRow(newLabel("Num Dims:"), dims);
    }
    dimCount_ = v->numDims();
    if (v->isArray()) {
        if (locked_) {
            addLockedArrayRows(v);
        } else {
            // Size rows go into the two columns, while mapping rows are attached to the editor
            // itself, below them. Both loops run upwards because the vectors are indexed by
            // dimension.
            for (int d = 1; d <= dimCount_; ++d) addSizeRow(d, v->dimSizeAt(static_cast<std::int16_t>(d)));
            for (int d = 1; showMappings_ && d <= dimCount_; ++d) addEditableMappingAtDimUseModel(d, true);
        }
    }
    // The optional rows come after the size rows, the same order that rebuildNumDims restores.
    if (!locked_ && v->isEnum()) addEditEnumButton();
    if (!locked_ && own == EVAL_COORD) addNumCoordDims();
}

void ContAtrVw::setDimsEditable(bool editable) {
    if (auto* dims = dynamic_cast<EnumField*>(dimsField_)) editable ? dims->enableEditing() : dims->disableEditing();
}

void ContAtrVw::addLockedArrayRows(Container* v) {
    const int n = v->numDims();
    std::string size = "[";
    char part[48];
    // A single dimension shows the current number of elements, so five elements read "[ 5 ]".
    if (n == 1) {
        std::snprintf(part, sizeof part, " %ld", static_cast<long>(v->curNumElements()));
        size += part;
        size += " ]";
    } else {
        for (int d = 1; d <= n; ++d) {
            std::snprintf(part, sizeof part, " %ld, ", static_cast<long>(v->dimSizeAt(static_cast<std::int16_t>(d))));
            size += part;
        }
        // Each part ends in a comma and a space, and the last pair gives way to the closing
        // bracket: sizes 3 and 4 build "[ 3,  4, " and end as "[ 3,  4 ]".
        size.replace(size.size() - 2, 2, " ]");
    }
    GenField* sizes = attrText(size.c_str());
    sizes->disableEditing();
    addRow(newLabel("Size:"), sizes);
    if (!showMappings_) return;
    bool mapped = false;
    // One mapped dimension is enough to list them all; with none mapped a single "None" row stands
    // for the lot.
    for (int d = 1; d <= n; ++d) mapped = mapped || v->mappingAtDim(static_cast<std::int16_t>(d)) != 0;
    if (!mapped) {
        GenField* none = attrText("None");
        none->disableEditing();
        addRow(newLabel("Mappings:"), none);
        return;
    }
    for (int d = 1; d <= n; ++d) {
        const auto dim = static_cast<std::int16_t>(d);
        char label[32], text[96];
        if (n == 1)
            std::snprintf(label, sizeof label, "Mappings:");
        else
            std::snprintf(label, sizeof label, "Map Dim %d:", d);
        // Mapping 1 with limits 0 and 0.02 reads "LIN: 0 .. 0.02".
        std::snprintf(text, sizeof text, "%s: %g .. %g", v->mappingAtDim(dim) == 1 ? "LIN" : "LOG",
                      v->lowerLimitAtDim(dim), v->upperLimitAtDim(dim));
        GenField* shown = attrText(text);
        shown->disableEditing();
        addRow(newLabel(label), shown);
    }
}

void ContAtrVw::addSizeRow(int d, std::int32_t size) {
    char label[32];
    std::snprintf(label, sizeof label, "Dim %d Size:", d);
    CXField* f = attrNumber(LongInt::new_()->longValue(size), this, "dimSizeChanged:with:");
    // Appending makes dimension d entry d - 1, as dimSizeField expects, so rows must be added in
    // dimension order with none skipped.
    sizeFields_.push_back(f);
    StringView* l = newLabel(label);
    addRow(l, f);
    tint(l);
    tint(f);
}

void ContAtrVw::addEditableMappingAtDimUseModel(int d, bool useModel) {
    if (!showMappings_) return;
    Container* v = value();
    const auto dim = static_cast<std::int16_t>(d);
    char label[24];
    std::snprintf(label, sizeof label, "Map %d: ", d);
    MappingRow row{};
    row.row = ViewGroup::horizontal()->edge(false);
    newLabel(label)->attachTo(row.row);
    row.mapping = static_cast<EnumCycField*>(EnumCycField::new_());
    // Linear is 1 and Log is 2, the numbers newContainer passes on as the mapping. There is no
    // entry for 0, so an unmapped dimension is shown as Linear.
    auto* choices = static_cast<Enum*>(Enum::new_());
    choices->addEnumStrValue("Linear", 1);
    choices->addEnumStrValue("Log", 2);
    row.mapping->privateModel(choices);
    // A dimension the user has just added has no counterpart in the model, so useModel is false
    // for it and it starts out Linear with default limits.
    const std::int32_t mapping = useModel && v ? v->mappingAtDim(dim) : 1;
    row.mapping->enumValue(mapping == 0 ? 1 : mapping);
    row.mapping->attachTo(row.row);
    row.lower = attrNumber(newReal(useModel && v ? v->lowerLimitAtDim(dim) : 0), nullptr, nullptr);
    row.lower->attachTo(row.row);
    newLabel("...")->attachTo(row.row);
    row.upper = attrNumber(newReal(useModel && v ? v->upperLimitAtDim(dim) : attrUpperLimit(type())), nullptr,
                               nullptr);
    row.upper->attachTo(row.row);
    // The whole line hangs from one group, so rebuildNumDims can remove it through the row pointer
    // alone.
    row.row->attachTo(this);
    tint(row.row);
    mappingRows_.push_back(row);
}

bool ContAtrVw::rebuildNumDims() {
    std::int16_t low = 0, high = 0;
    attrDimsLimits(type(), &low, &high);
    auto* dims = dynamic_cast<EnumField*>(dimsField_);
    if (!dims) return false;
    // With limits 1 and 2, a field showing 0 gives 1 and one showing 5 gives 2. A clamped value is
    // written back so that the field agrees with the rows.
    const std::int16_t wanted = std::clamp<int>(numDims(), low, high);
    if (wanted != numDims()) {
        dims->enumValue(wanted);
        dims->repaint();
    }
    // The rows already match, and false tells numDimsChanged that there is nothing to report.
    if (wanted == dimCount_) return false;
    // Taken out but not freed, so that the last label in the column belongs to the last dimension.
    // Otherwise the shrinking loop would free the enum or coord label in its place.
    for (View* v : {static_cast<View*>(coordLabel_), static_cast<View*>(coordField_), static_cast<View*>(enumLabel_),
                    static_cast<View*>(enumButton_)})
        if (v) v->removeFromSuperView();
    // Going from 3 to 1 drops dimension 3, then 2, each with its label, size field and mapping
    // row. The remaining rows keep what the user typed.
    while (dimCount_ > wanted) {
        Collection* labels = labelColumn()->subViews();
        static_cast<View*>(labels->at(labels->size() - 1))->free();
        sizeFields_.back()->free();
        sizeFields_.pop_back();
        // Empty when mappings are not shown, unlike the size fields.
        if (!mappingRows_.empty()) {
            mappingRows_.back().row->free();
            mappingRows_.pop_back();
        }
        --dimCount_;
    }
    while (dimCount_ < wanted) {
        // Raised first because the new rows are labelled with the number of the dimension they
        // add.
        ++dimCount_;
        addSizeRow(dimCount_, attrNewDimSize);
        addEditableMappingAtDimUseModel(dimCount_, false);
    }
    // Back to the bottom, below the new size rows, with their contents untouched.
    if (enumLabel_) addRow(enumLabel_, enumButton_);
    if (coordLabel_) addRow(coordLabel_, coordField_);
    return true;
}

void ContAtrVw::addEditEnumButton() {
    // An existing button is kept, so repeated type messages do not add a second row.
    if (!showEnumValues_ || enumButton_) return;
    enumLabel_ = newLabel("Values");
    enumButton_ = Button::new_()->label("Edit Enum Values");
    enumButton_->onAction(Block::new_()->receiverSelector(this, Selector("editEnumValues")));
    addRow(enumLabel_, enumButton_);
    tint(enumLabel_);
    tint(enumButton_);
}

void ContAtrVw::removeEditEnumButton() {
    // editedEnum_ is left alone, so entries already accepted are still there if the user switches
    // to another type and back.
    if (enumLabel_) enumLabel_->free();
    if (enumButton_) enumButton_->free();
    enumLabel_ = nullptr;
    enumButton_ = nullptr;
}

void ContAtrVw::addNumCoordDims() {
    if (coordField_) return;
    Container* v = value();
    // A model that is a Coord supplies its own count; any other model starts the field at 2.
    const std::int32_t fields = v && v->evaltype() == EVAL_COORD ? v->numExplicitFields() : 2;
    coordLabel_ = newLabel("Num Coord Dims:");
    coordField_ = attrNumber(LongInt::new_()->longValue(fields), this, "numCoordDimsChanged:with:");
    if (locked_) coordField_->disableEditing();
    addRow(coordLabel_, coordField_);
    tint(coordLabel_);
    tint(coordField_);
}

void ContAtrVw::removeNumCoordDims() {
    if (coordLabel_) coordLabel_->free();
    if (coordField_) coordField_->free();
    // Unlike the enum entries, a typed count goes with its field. Nulling the pointer lets
    // addNumCoordDims build a new one, which starts again from the model or from 2.
    coordLabel_ = nullptr;
    coordField_ = nullptr;
}

}  // namespace qel
