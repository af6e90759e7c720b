#pragma once

// The record editor: a record's fields as a table, the field's name on a button beside a
// view of its value. Scalar fields are edited in place; an array or record field shows
// its type and shape on a button. For an array of records an index row above the table
// chooses the element shown and First, Prev, Next and Last step through them. The
// owning object is marked modified by each edit, and a dependent hears of every rebuild
// and edit. The names-only form (a declared variable's schema) shows no values.

#include <cstdint>

#include "toolkit/viewgroup.h"

namespace qel {

class Button;
class Collection;
class GenField;
class NPortDevice;
class NVList;
class Record;
class StringView;

class RecView : public ViewGroup {
    QEL_CLASS(RecView, ViewGroup)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    // Options.
    RecView* dataEditable(bool flag);
    bool dataEditable() const { return dataEditable_; }
    RecView* isSchemaFixed(bool flag);
    bool isSchemaFixed() const { return schemaFixed_; }
    RecView* forDeclVar(bool flag);
    bool forDeclVar() const { return namesOnly_; }
    RecView* recConstNport(NPortDevice* owner);
    // The dependent is sent the message with a notice: the table was rebuilt (its views
    // may be new), or the operator edited a value.
    static constexpr int rebuilt = 11;
    static constexpr int edited = 12;
    RecView* dependentMessage(Object* dependent, Selector message);
    Object* dependent() const { return dependent_; }

    Record* record() const;
    int numFieldViews() const;
    Button* nameButtonAt(int i) const;
    // The view of field i's value; nil in the names-only form.
    View* dataViewAt(int i) const;
    StringView* indexRange() const { return indexRange_; }
    GenField* indexField() const { return indexField_; }
    Button* navigationButton(int i) const { return nav_[i]; }

    // The element shown, and the steps between elements; each clamps to the elements.
    std::int32_t indexFieldValue() const;
    RecView* indexFieldValue(std::int32_t i);
    RecView* firstRecord();
    RecView* prevRecord();
    RecView* nextRecord();
    RecView* lastRecord();
    RecView* indexFieldHit(Object* field, int element);

    RecView* updateContents();
    RecView* updateAndDisplay();
    // The value of a scalar field's view was entered: into the record at the element shown.
    RecView* newScalarValue(Object* value, int element);
    // The field views forget their values (the record's layout is about to change).
    RecView* dropViews();
    // A name button's action: the field's name, type and shape edited in a pop-up.
    RecView* viewContainerAttr(Button* nameButton);
    // An array button's action: the data of the field under the pointer in a pop-up.
    RecView* viewContainerData();
    RecView* viewContainerDataOf(int field);

    // The number formats of the field views, by field name, kept across rebuilds.
    NVList* saveFormatters();
    RecView* restoreFormatters(NVList* formats);

    using ViewGroup::extent;
    Rectangle* extent(PackedPoint e) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    void build();
    void updateContentsWith(NVList* formats);
    void showIndexRow(std::int32_t count);
    void showNavigationRow(std::int32_t index, std::int32_t count);
    void tell(int code);
    std::int32_t elementCount() const;

    GenField* indexField_ = nullptr;
    StringView* indexRange_ = nullptr;
    StringView* nameHeader_ = nullptr;
    StringView* valueHeader_ = nullptr;
    Collection* nameButtons_ = nullptr;
    Collection* dataViews_ = nullptr;
    Button* nav_[4] = {};
    ViewGroup* nameColumn_ = nullptr;
    ViewGroup* valueColumn_ = nullptr;
    ViewGroup* navigationRow_ = nullptr;
    ViewGroup* indexRow_ = nullptr;
    ViewGroup* tableRow_ = nullptr;
    ViewGroup* headerRow_ = nullptr;
    ViewGroup* tableGroup_ = nullptr;
    ViewGroup* body_ = nullptr;
    Object* dependent_ = nullptr;
    Selector dependentMessage_ = Selector(0);
    NPortDevice* owner_ = nullptr;
    bool dataEditable_ = true;
    bool schemaFixed_ = false;
    bool namesOnly_ = false;
};

}  // namespace qel
