#pragma once

// To Data Set and From Data Set: records of one structure kept in a text file. The file
// holds one "schema" block, written when the file is empty, then one "record" block per
// record in the order written. To Data Set appends the Record on its input (each element
// of an array of Records); From Data Set reads records back in order and keeps those for
// which its formula (over "Rec", the record read) is not zero: the next one, or all that
// are left. Both are file objects, sharing their file as To File and From File do.

#include <cstdint>
#include <string>

#include "kinds/tffile.h"
#include "runtime/qdc.h"

namespace qel {

class Enum;
class IOBuffer;
class MemStream;
class Record;
class StrArray;
class SymbolicExpr;

class TFDataSet : public TFFile {
    QEL_CLASS(TFDataSet, TFFile)
public:
    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    virtual TFDataSet* rewindPing();
    virtual TFDataSet* closePing();
    // The structure at the start of the file; nil for an empty or missing file. A file
    // that holds anything else raises 701 with a hint.
    static VS* getSchema(const char* fileName);
    // A reader of a data set's text after its structure, which schema takes (nil for an
    // empty text); a text that does not start with one raises 701.
    static MemStream* openText(const std::string& text, VS*& schema);
    // Read where a path stands, as From Data Set reads: the "schema" block (701 for
    // anything else), and the next record block of that structure (nil at the end).
    static VS* schemaAt(IOBuffer* path);
    static Record* nextRecordAt(IOBuffer* path, const VS* schema);
    // The structure known for the file is cached on its stream, shared with every object
    // on the file; each run reads it again.
    NPortDevice* preRun() override;
};

class ToDataSet : public TFDataSet {
    QEL_CLASS(ToDataSet, TFDataSet)
public:
    TFDataSet* rewindPing() override;
    TFDataSet* closePing() override;
    void execute() override;
};

class FromDataSet : public TFDataSet {
    QEL_CLASS(FromDataSet, TFDataSet)
public:
    Object* initialize() override;
    Object* free() override;
    PropertyList* createPropertyList() override;

    enum Amount : int { One = 0, All = 1 };
    int numberToRead() const;
    FromDataSet* numberToRead(int amount);
    // The amount itself, which the open view edits in place.
    Enum* amountToRead() const { return amount_; }
    // An amount edited in its value is announced as the object's.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    int defaultNumberToRead() const { return One; }
    StrArray* exprStrs();
    FromDataSet* exprStrs(StrArray* lines);
    const char* formulaText() const;
    // The search formula itself, which the open view edits in place.
    SymbolicExpr* expression() const { return expression_; }

    TFDataSet* rewindPing() override;
    TFDataSet* closePing() override;
    void execute() override;
    bool hasConditionalOutputs() const override;
    void queryOutputPinsState(std::uint8_t* fired) const override;
    void xferSymbolsToOutputTerm() override;

private:
    OutputTerm* recordsOutput() const;
    OutputTerm* eofOutput() const;
    // The structure cached on the read path, else the one read where the path stands.
    const VS* schema();

    SymbolicExpr* expression_ = nullptr;
    StrArray* lines_ = nullptr;
    Enum* amount_ = nullptr;
    bool found_ = false;
    bool endOfData_ = false;
};

}  // namespace qel
