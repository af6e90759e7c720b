/*
 * Keeps a note's lines in a NoteModel that it owns and that its views display. The property list
 * reads and writes the text as a string array through noteContents(), while the older "text" entry
 * of a file goes through getOlderTextFrom(), which handles two line layouts chosen by the revision
 * being loaded.
 */
#include "kinds/note.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/modelsession.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/notemodel.h"

namespace qel {

QEL_DEFINE_CLASS(Note, "@");

namespace {

// Files of this revision ("1.2") and older write the note's lines raw, after an indent.
constexpr std::int32_t lastRawLinesRevision = 12000;

}  // namespace

Object* Note::initialize() {
    NPortDevice::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    textModel(NoteModel::new_());
    return this;
}

Object* Note::free() {
    if (textModel_) textModel_->free();
    textModel_ = nullptr;
    if (contents_) contents_->free();
    contents_ = nullptr;
    return NPortDevice::free();
}

Note* Note::textModel(NoteModel* text) {
    // Setting the model already in use must not free it, so only a different one is remembered as
    // old. The new model is reset to a single empty line and must not be nil.
    NoteModel* old = textModel_ != text ? textModel_ : nullptr;
    textModel_ = text;
    textModel_->curNumElements(1);
    textModel_->storeTextAt("", 0);
    // The views let go of the old text when told; only then does it go.
    changedAt(Change::value, 0);
    if (old) old->free();
    return this;
}

StrArray* Note::noteContents() {
    // The array belongs to the note and is refilled by every call, so a caller must not free it or
    // expect it to keep its contents.
    if (!contents_) contents_ = StrArray::new_();
    contents_->clear();
    for (std::int32_t i = 0; i < textModel_->curNumElements(); ++i) contents_->addStr(textModel_->textAt(i));
    return contents_;
}

Note* Note::noteContents(StrArray* lines) {
    // The note takes over the array passed in and releases it on return, so the array the getter
    // returns must not be passed here.
    Owned<StrArray> taken(lines);
    textModel_->clear();
    addContentsOf(lines);
    return this;
}

Note* Note::addContentsOf(const StrArray* lines) {
    for (int i = 0; lines && i < lines->size(); ++i) textModel_->appendStr(lines->strAt(i));
    return this;
}

PropertyList* Note::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Note>(list.get()).add<propTextList, &Note::noteContents, &Note::noteContents>("text2", "Note Contents");
    return list.release();
}

void Note::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "text") == 0) getOlderTextFrom(reader);
}

void Note::getOlderTextFrom(Stream* reader) {
    const std::int32_t count = reader->nextInt32();
    // Revision 12000 still has raw lines preceded by an indent count; 12001 has neither.
    const bool raw = modelSession().loadRevision <= lastRawLinesRevision;
    std::int32_t indent = 0;
    if (raw) {
        indent = reader->nextInt32();
        if (indent < 0) raiseNamed(this, NamedError::negativeNotePadIndent);
    }
    const unsigned char next = reader->peekAhead();
    // Finishes the line holding the numbers, since otherwise the first raw line read would be its
    // empty rest.
    if (next == '\r' || next == '\n') reader->readLine();
    textModel_->clear();
    for (std::int32_t i = 0; i < count; ++i) {
        if (!raw) {
            const char* line = reader->nextString(1);
            // If the input ends before count lines, those already read are kept.
            if (!line) break;
            textModel_->appendStr(line);
            continue;
        }
        const char* line = reader->readLine();
        if (!line) break;
        const std::size_t length = std::strlen(line);
        // Drops the indent but never steps past the end of the line: with an indent of 4, "
        // Hello" gives "Hello" and "ab" gives an empty line.
        textModel_->appendStr(line + std::min<std::size_t>(length, static_cast<std::size_t>(indent)));
    }
}

}  // namespace qel
