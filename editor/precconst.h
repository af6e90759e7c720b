#pragma once

// The open view of the Record Constant: its record in a record editor, one record of an
// array at a time. The object menu adds, inserts and deletes records while the size may
// change; the number formats the operator gives the numeric fields are kept with the
// view by field name.

#include <cstdint>

#include "editor/ptabvg.h"

namespace qel {

class Container;
class MenuView;
class RecConst;
class RecView;

class PRecConst : public PTabVG {
    QEL_CLASS(PRecConst, PTabVG)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    RecView* recordView() const { return recordView_; }
    RecConst* recConst() const;
    PRecConst* isSizeFixed(bool flag);
    PRecConst* isSchemaFixed(bool flag);

    // The tests of the object menu's entries.
    bool isSizeChangeable() const;
    bool isSizeChangeableBigger() const;
    bool isSizeChangeableSmaller() const;
    bool isSchemaChangeable() const;
    bool isFieldDeleteable() const;

    MenuView* defaultMenu() override;
    PRecConst* addRecord();
    PRecConst* insertRecord();
    PRecConst* deleteRecord();
    PRecConst* addField();
    PRecConst* insertField();
    PRecConst* deleteField();
    // A new field's name, type and shape asked in a pop-up: nil when cancelled, else a
    // value of that type and shape named as configured, the caller's.
    Container* newFieldConfig();
    // The record editor's notice.
    PRecConst* updateFromRecord(int code);

    PackedPoint defaultExtent() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    void saveToLevel(Stream* writer, int level) override;
    using PTabVG::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    void bindEditor();
    // Add Record copies the last record, Insert Record the one shown.
    void duplicateRecordAt(bool atShown);
    void getFormattersFrom(Stream* reader);
    // The configured field goes into the record before field index.
    void putFieldAt(Container* field, std::int16_t index);

    RecView* recordView_ = nullptr;
};

}  // namespace qel
