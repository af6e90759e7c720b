/*
 * Stores records in a text file as one schema block followed by a block for each record, and reads
 * them back. The schema last seen is kept on the read or write path, and preRun clears it, so a
 * run's first access has to establish it again. The writer compares each input with that schema
 * and puts the schema block in front only when none is known. The reader gets the schema first,
 * then takes one record block at a time, evaluates the formula on it, and leaves found_ and
 * endOfData_ to decide which outputs fire.
 */
#include "kinds/tfdataset.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "expr/symbolicexpr.h"
#include "kinds/componentset.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/qdcdesc.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "textio/iostream.h"
#include "values/conutilstext.h"
#include "values/enum.h"
#include "values/record.h"
#include "values/termsymtab.h"

namespace qel {

// configControlInputNamedAt looks these two selectors up by name, so the strings here and there
// must stay the same.
QEL_DEFINE_CLASS(TFDataSet, nullptr, QEL_METHOD("rewindPing", &TFDataSet::rewindPing),
                 QEL_METHOD("closePing", &TFDataSet::closePing));
QEL_DEFINE_CLASS(ToDataSet, nullptr);
QEL_DEFINE_CLASS(FromDataSet, nullptr);

namespace {

const PropEnumEntry amounts[] = {
    {"one", "One Record", FromDataSet::One}, {"all", "All Records", FromDataSet::All}, {nullptr, nullptr, 0}};

// A null name or a file that can't be opened gives empty text, which openText treats as having no
// schema rather than as an error.
std::string fileText(const char* name) {
    std::ifstream in(name ? name : "", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream reads its own copy, so the string passed may be a temporary. The copy is made from a
// C string and ends at the first NUL byte.
MemStream* readerOf(const std::string& text) { return MemStream::new_()->readFromMemory(sc_strdup(text.c_str())); }

// The record that describes one element: the value's own, or its elements'.
const VS* elementRecord(const VS* vs) { return vs && vs->kind == QEL_ARRAY ? vs->element : vs; }

// Fields are compared by position, so a record of a, b doesn't match one of b, a. Nested records
// are compared field by field in turn; a null or non-record description never matches.
bool sameStructure(const VS* a, const VS* b) {
    if (!a || !b || a->kind != QEL_RECORD || b->kind != QEL_RECORD || a->curNumPairs != b->curNumPairs) return false;
    for (int i = 0; i < a->curNumPairs; ++i) {
        const QdcField &x = a->fields[i], &y = b->fields[i];
        if (!sc_strieq(x.name, y.name) || std::strcmp(qdcTypeName(x.vs), qdcTypeName(y.vs)) != 0) return false;
        if (x.vs->kind == QEL_RECORD && !sameStructure(x.vs, y.vs)) return false;
    }
    return true;
}

// The schema block of the record, then the records' blocks, as the file holds them.
std::string recordsText(const VS* schema, const VS* vs, const void* data) {
    // Either part may be left out: recordsFrom asks for the schema alone, and the reading loop for
    // a record without its schema.
    Owned<MemStream> out(MemStream::new_());
    if (schema) conWriteDefinition(out.get(), 0, schema);
    if (vs) conWriteValueData(out.get(), 0, vs, data);
    return out->readBuffer() ? out->readBuffer() : "";
}

// A Record of the schema (an array of count records when array is set) read from the
// text of its record blocks.
Record* recordsFrom(const VS* schema, bool array, std::int32_t count, const std::string& records) {
    // The shape is set before any data is read. With count 3 and array set, the value has one
    // dimension of size 3 and takes its elements from three record blocks.
    Owned<Record> value(Record::new_());
    if (array) {
        value->numDims(1);
        value->dimSizes(&count);
    }
    // Joins schema and records into the layout of a file, so one stream serves both: nextKey steps
    // onto the schema key, findClosure leaves its block, and getDataFrom goes on with what
    // follows.
    Owned<MemStream> in(readerOf(recordsText(schema, nullptr, nullptr) + records));
    in->nextKey();
    value->getFrom("schema", in.get());
    in->findClosure();
    value->getDataFrom(in.get());
    return value.release();
}

}  // namespace

// Data sets

StrArray* TFDataSet::controlInputNames() const {
    Owned<StrArray> names(super::controlInputNames());
    names->addStr("Rewind");
    names->addStr("Close");
    return names.release();
}

// Only Rewind and Close are handled here; another name goes to the superclass. The pin is given
// the id of the interned selector as its message.
void TFDataSet::configControlInputNamedAt(const char* name, std::int16_t n) {
    const bool rewind = name && sc_strieq(name, "Rewind");
    if (!rewind && !(name && sc_strieq(name, "Close"))) return super::configControlInputNamedAt(name, n);
    inputAt(n)->message(msgInternSelector(rewind ? "rewindPing" : "closePing")->id);
}

TFDataSet* TFDataSet::rewindPing() { subclassResponsibility("rewindPing"); }
TFDataSet* TFDataSet::closePing() { subclassResponsibility("closePing"); }

// Forgetting both schemas makes the first execute of a run look at the file again, or write a new
// schema block, instead of relying on the structure an earlier run used.
NPortDevice* TFDataSet::preRun() {
    super::preRun();
    if (readPath_) readPath_->readSchema(nullptr);
    if (writePath_) writePath_->writeSchema(nullptr);
    return this;
}

// Returns a reader placed just after the schema block, with the description in schema. Empty text
// gives a reader and a null schema; text whose first key isn't schema raises 701.
MemStream* TFDataSet::openText(const std::string& text, VS*& schema) {
    schema = nullptr;
    Owned<MemStream> in(readerOf(text));
    if (text.empty()) return in.release();
    const char* key = in->nextKey();
    if (!key || std::strcmp(key, "schema") != 0) errNumber(701);
    schema = conReadRecordSchema(in.get());
    in->findClosure();
    return in.release();
}


// Returns null for an empty or missing file, which tells the writer that no structure exists yet.
// Text that can't be read as a schema raises 701 with the advice lines added first.
VS* TFDataSet::getSchema(const char* fileName) {
    const std::string text = fileText(fileName);
    VS* schema = nullptr;
    escGuard([&] { Owned<MemStream> in(openText(text, schema)); },
             [&](int) {
                 for (const char* line :
                      {"No DataSet structure found in this file",
                       "File is not empty but file does not contain DataSet information", "Try 'Clear File at PreRun'",
                       "If other To/From File devices use this file in this program",
                       "(ie after PreRun), use a 'ToFile EXECUTE CLEAR' before this device"})
                     errAddInfo(line);
                 errNumber(701);
             });
    return schema;
}

VS* TFDataSet::schemaAt(IOBuffer* path) {
    const char* key = path->nextKey();
    if (!key || std::strcmp(key, "schema") != 0) errNumber(701);
    // The key has already been read from the path, so the opening of the block is put back before
    // the text is parsed again from memory.
    const std::string block = std::string("(schema ") + path->restOfBlock();
    VS* schema = nullptr;
    escGuard([&] { Owned<MemStream> in(openText(block, schema)); },
             [&](int code) {
                 // A description may already have been built when a later step fails; it is
                 // released here because the caller never receives it.
                 if (schema) qdcReleaseDesc(schema);
                 escRaise(code);
             });
    return schema;
}

// The block goes through the value's own reader, which reads from a Stream.
Record* TFDataSet::nextRecordAt(IOBuffer* path, const VS* schema) {
    // No further block opener means the end of the data, reported as null and not as an error.
    if (!path->findBlockOpener()) return nullptr;
    const std::string block = std::string("(") + path->restOfBlock();
    Owned<MemStream> in(readerOf(block));
    // An empty record text gives a Record that has the schema's fields but no data from the file
    // yet; the block's values are then read into it.
    Owned<Record> record(recordsFrom(schema, false, 1, ""));
    record->getDataFrom(in.get());
    return record.release();
}

// To Data Set

TFDataSet* ToDataSet::rewindPing() {
    if (!writePath_) return this;
    writePath_->activate();
    openForWrite();
    writePath_->rewind();
    writePath_->deactivate();
    writePath_->close();
    return this;
}

// Closing leaves the known write schema in place, so a later execute in the same run adds records
// without another schema block.
TFDataSet* ToDataSet::closePing() {
    if (writePath_) writePath_->close();
    return this;
}

void ToDataSet::execute() {
    refreshInputSymbols();
    InputTerm* pin = inputTagged("inRecord") ? inputTagged("inRecord") : inputAt(1);
    Container* value = pin ? pin->signal() : nullptr;
    if (!writePath_ || !value) return;
    // An array of records is described by its element, so one record and an array of them pass the
    // same check against the file's structure.
    const VS* record = elementRecord(value->vsp());
    if (!record || record->kind != QEL_RECORD) errorNumberWithStr(417, "");
    // Only Append looks into the file, and only while no schema is known. An empty file still
    // gives null, so the schema block is then written as for a new file.
    if (!writePath_->writeSchema() && writeMode() == Append) writePath_->writeSchema(getSchema(writePath_->givenName()));
    const VS* known = writePath_->writeSchema();
    if (known && !sameStructure(known, record)) {
        addErrorInfo("Existing DataSet structure does not match input record structure.");
        errorNumberWithStr(417, "");
    }
    writePath_->activate();
    openForWrite();
    const bool first = !known;
    // The path keeps a copy, since the record's description belongs to the input value and later
    // executions compare against it.
    if (first) writePath_->writeSchema(qdcCopyDesc(record));
    const std::string text = recordsText(first ? record : nullptr, value->vsp(), value->rawBits());
    writePath_->rwMode(IOBuffer::WriteMode);
    writePath_->writeStrBytes(text.c_str());
    writePath_->writeBufferContents(false);
    writePath_->deactivate();
}

// From Data Set

Object* FromDataSet::initialize() {
    super::initialize();
    expression_ = SymbolicExpr::new_();
    expression_->text("1");
    // The open view shows the choices as Properties does.
    amount_ = Enum::new_();
    amount_->name("amtToRead");
    for (const PropEnumEntry* e = amounts; e->internalName; ++e) amount_->addEnumStrValue(e->externalName, e->value);
    amount_->enumValue(One);
    amount_->addDependent(this);
    return this;
}

Object* FromDataSet::free() {
    if (expression_) expression_->free();
    if (lines_) lines_->free();
    freeChoice(amount_, this);
    return super::free();
}

// A change to the amount choice is passed on as a change of this object's own value; other senders
// go to the superclass.
void FromDataSet::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender == amount_) return void(changed(Change::value));
    super::updateBecauseChangedAt(sender, change, index);
}

PropertyList* FromDataSet::createPropertyList() {
    Owned<PropertyList> list(super::createPropertyList());
    TypedProps<FromDataSet>(list.get())
        .enumeration<&FromDataSet::numberToRead, &FromDataSet::numberToRead, &FromDataSet::defaultNumberToRead>(
            "readRecs", "Records to read", amounts)
        .add<propTextList, &FromDataSet::exprStrs, &FromDataSet::exprStrs>("expr", "Formula");
    return list.release();
}

int FromDataSet::numberToRead() const { return amount_->enumValue(); }

FromDataSet* FromDataSet::numberToRead(int amount) {
    // A value other than All becomes One, so the choice can't hold a number outside the table.
    amount_->enumValue(amount == All ? All : One);
    amount_->changed(Change::value);
    return this;
}

const char* FromDataSet::formulaText() const { return expression_->textAt(0); }

// The same list is refilled on each call, so a caller sees its contents change at the next call.
StrArray* FromDataSet::exprStrs() {
    if (!lines_) lines_ = StrArray::new_();
    lines_->clear();
    lines_->addStr(formulaText());
    return lines_;
}

// Takes ownership of the list and frees it on return. Only the first line is used, and a null or
// empty list restores the formula 1, which accepts every record.
FromDataSet* FromDataSet::exprStrs(StrArray* lines) {
    Owned<StrArray> taken(lines);
    const char* text = lines && lines->size() > 0 ? lines->strAt(0) : "1";
    expression_->text(text);
    return this;
}

TFDataSet* FromDataSet::rewindPing() {
    if (!readPath_) return this;
    openForRead();
    readPath_->rewind();
    readPath_->flushBuffers();
    return this;
}

TFDataSet* FromDataSet::closePing() {
    if (readPath_) readPath_->close();
    return this;
}

const VS* FromDataSet::schema() {
    if (const VS* known = readPath_->readSchema()) return known;
    VS* found = nullptr;
    std::error_code failed;
    // The error_code form keeps a missing file from throwing. Missing and empty files both leave
    // found null and end in the 405 below.
    const auto size = std::filesystem::file_size(fileName() ? fileName() : "", failed);
    if (!failed && size > 0) {
        openForRead();
        escGuard(
            [&] { found = schemaAt(readPath_); },
            [&](int) {
                addErrorInfo("No DataSet structure was found in this file");
                errorNumber(701);
            });
    }
    if (!found) errorNumberWithStrWithStrWithStr(405, "A DataSet structure", "in file: ", fileName() ? fileName() : "");
    readPath_->readSchema(found);
    return found;
}

OutputTerm* FromDataSet::recordsOutput() const {
    return outputTagged("records") ? outputTagged("records") : outputNamed("Rec");
}

OutputTerm* FromDataSet::eofOutput() const { return outputTagged("EOF") ? outputTagged("EOF") : outputNamed("EOF"); }

bool FromDataSet::hasConditionalOutputs() const { return eofOutput() != nullptr; }

void FromDataSet::queryOutputPinsState(std::uint8_t* fired) const {
    const OutputTerm* eof = eofOutput();
    // With One and a match, only the record output fires. With All, reading ends at the end of the
    // data, so both fire if something matched. With no match before the end, only EOF fires.
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        fired[n - 1] = outputAt(n) == eof ? endOfData_ : found_ || !endOfData_;
}

void FromDataSet::xferSymbolsToOutputTerm() {
    // Without a match the record output gets no value, even though execute may have put an empty
    // array in the symbol table.
    if (found_) super::xferSymbolsToOutputTerm();
}

void FromDataSet::execute() {
    refreshInputSymbols();
    found_ = endOfData_ = false;
    OutputTerm* out = recordsOutput();
    if (!out) raiseNamed(this, NamedError::noOutputPin);
    if (!readPath_) return;
    // A flag left from an earlier execute would make the handler below take a real error for the
    // end of the data.
    readPath_->eofFound(false);
    readPath_->activate();
    Owned<TermSymTab> symbols(TermSymTab::new_());
    const VS* known = nullptr;
    std::string matches;
    std::int32_t count = 0;
    // Reading stops at a match (One), at the end of the file, or where the file holds no
    // more whole records (701), which ends the data too.
    escGuard(
        [&] {
            // A missing file has no structure (405) rather than failing to open.
            known = schema();
            // Needed even after schema(), which returns a known schema without opening the file.
            openForRead();
            readPath_->consumeFieldTerminators(false);
            for (;;) {
                Owned<Record> current(nextRecordAt(readPath_, known));
                if (!current) {
                    endOfData_ = true;
                    return;
                }
                // The table only borrows the record here, under the output's name so that the
                // formula can refer to it; current still owns it.
                symbols->atNamePutValueOwnedDirty(out->name(), current.get(), 0, 1);
                Container* verdict = expression_->evalWith(symbols.get());
                if (!verdict || verdict->realValue() == 0) continue;
                found_ = true;
                if (numberToRead() == One) {
                    // Now the symbol table takes ownership, hence the release and the 1 in place
                    // of 0.
                    symbolTable()->atNamePutValueOwnedDirty(out->name(), current.release(), 1, 1);
                    return;
                }
                // Matches are kept as text because the array's size isn't known until the end. If
                // 3 of 5 records match, recordsFrom later builds an array of 3 from this text.
                matches += recordsText(nullptr, current->vsp(), current->rawBits());
                ++count;
            }
        },
        [&](int code) {
            // Errors other than 701 go on to the caller unless the path has reached its end; the
            // rest are cleared and count as the end of the data.
            if (code != 701 && !readPath_->eofFound()) escRaise(code);
            errClear();
            endOfData_ = true;
        });
    if (numberToRead() == One && found_) {
        readPath_->deactivate();
        return;
    }
    // Without a match the end of the data is an error unless an EOF output takes it.
    if (!found_ && !eofOutput()) errorNumberWithStr(706, "in DataSet");
    if (numberToRead() == All && known)
        symbolTable()->atNamePutValueOwnedDirty(out->name(), recordsFrom(known, true, count, matches), 1, 1);
}

}  // namespace qel
