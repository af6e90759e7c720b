/*
 * Asks the operator for a file path through the dialog hook and turns the answer into a signal on
 * one of two outputs. execute builds the request from the input pins, with the stored properties
 * passed as fallbacks, and records in cancelled_ whether a path came back. queryOutputPinsState
 * and propagate read that flag afterwards, so they must follow execute to describe the current
 * run.
 */
#include "kinds/fileselect.h"

#include <cstring>

#include "kinds/operatordialogs.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/scinstall.h"
#include "runtime/scpath.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/cstring.h"
#include "values/inferredtype.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(FileSelect, "****C");

namespace {

// The entry with the null name ends the table: modeOfThisRun walks it until it meets that entry.
// The same table feeds the "dialogMode" property, so a mode added here reaches both.
constexpr PropEnumEntry modes[] = {
    {"Reading", "Reading", FileSelect::Reading},
    {"Writing", "Writing", FileSelect::Writing},
    {nullptr, nullptr, 0},
};

}  // namespace

Object* FileSelect::initialize() {
    NPortDevice::initialize();
    maxNumInputs(4);
    maxNumOutputs(2);
    // A std::string cannot be assigned from a null pointer, so a null startDir becomes an empty
    // text; the setters below do the same.
    initialDirectory_ = startDir ? startDir : "";
    return this;
}

PropertyList* FileSelect::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<FileSelect>(list.get())
        .add<propText, &FileSelect::promptStr, &FileSelect::promptStr>("prompt", "Prompt/Label")
        .add<propText, &FileSelect::initialDirectoryStr, &FileSelect::initialDirectoryStr>("initialDirectory",
                                                                                           "Initial Directory")
        .add<propText, &FileSelect::initialFileStr, &FileSelect::initialFileStr>("initialFile", "Initial File")
        .enumeration<&FileSelect::dialogModeVal, &FileSelect::dialogModeVal>("dialogMode", "Dialog Mode", modes);
    return list.release();
}

FileSelect* FileSelect::promptStr(const char* text) {
    prompt_ = text ? text : "";
    return this;
}

FileSelect* FileSelect::initialDirectoryStr(const char* text) {
    initialDirectory_ = text ? text : "";
    return this;
}

FileSelect* FileSelect::initialFileStr(const char* text) {
    initialFile_ = text ? text : "";
    return this;
}

FileSelect* FileSelect::dialogModeVal(std::int32_t mode) {
    // Checked before the store; error 301 carries the rejected value and the two legal ones.
    if (mode != Reading && mode != Writing) errorNumberWithIntWithIntWithInt(301, mode, Reading, Writing);
    mode_ = mode;
    return this;
}

std::string FileSelect::startPath(const std::string& directory, const std::string& file) {
    OwnedBlock<char> expanded(sc_expandpath(directory.c_str()));
    // sc_joinpath takes the file first and the folder second. Both results are owned blocks, and
    // the returned string is built before they are released; a null join gives an empty path.
    OwnedBlock<char> joined(sc_joinpath(file.c_str(), expanded.get()));
    return joined ? joined.get() : "";
}

StrArray* FileSelect::dataInputNames() const {
    Owned<StrArray> names(NPortDevice::dataInputNames());
    for (const char* name : {"Prompt", "Initial File", "Initial Directory", "Dialog Mode"}) names->addStr(name);
    return names.release();
}

void FileSelect::getComponentFrom(const char* name, Stream* reader) {
    // A pop-up position of older files: the file dialog places itself.
    if (std::strcmp(name, "position") == 0) {
        // The two integers are read only to move the stream past them; otherwise the next read
        // would begin inside this entry.
        reader->nextInt32();
        reader->nextInt32();
        return;
    }
    NPortDevice::getComponentFrom(name, reader);
}

// A value on the "Dialog Mode" input wins over the property for this run, and mode_ itself is not
// changed. With no such pin, or no value on it, mode_ decides.
std::int32_t FileSelect::modeOfThisRun() const {
    const InputTerm* in = inputNamed("Dialog Mode");
    Container* value = in ? in->signal() : nullptr;
    if (!value) return mode_;
    // An enumeration brings its ordinal; a text names the mode.
    if (value->evaltype() == EVAL_TEXT) {
        const std::string word = inputTextOr(this, "Dialog Mode", "");
        // The comparison is exact: "Writing" gives 1, while "writing" matches no entry and goes on
        // to the unknownEnumWord error.
        for (const PropEnumEntry* m = modes; m->internalName; ++m)
            if (word == m->internalName) return m->value;
        raiseNamed(this, NamedError::unknownEnumWord, word);
    }
    const std::int32_t mode = value->longValue();
    // A number from the pin never passed through dialogModeVal, so the same range check is made
    // again.
    if (mode != Reading && mode != Writing) errorNumberWithIntWithIntWithInt(301, mode, Reading, Writing);
    return mode;
}

void FileSelect::execute() {
    FileRequest request;
    request.title = inputTextOr(this, "Prompt", prompt_);
    request.start = startPath(inputTextOr(this, "Initial Directory", initialDirectory_),
                              inputTextOr(this, "Initial File", initialFile_));
    request.forWriting = modeOfThisRun() == Writing;
    std::string path;
    const auto ask = operatorDialogs().fileDialog;
    // A missing hook and a hook that answers false both mean that nobody could be asked. That is
    // kept apart from a cancel, which is a true answer with an empty path.
    if (!ask || !ask(request, path)) cannotAskOperator(this);
    cancelled_ = path.empty();
    if (cancelled_) {
        Owned<LongInt> one(static_cast<LongInt*>(LongInt::new_()));
        one->longValue(1);
        // Cancelling puts the number 1 on output 2 and leaves output 1 as it was; release hands
        // the value over to the output.
        outputAt(2)->replaceSignal(one.release());
        return;
    }
    Owned<CString> chosen(static_cast<CString*>(CString::new_()));
    chosen->strValue(path.c_str());
    outputAt(1)->replaceSignal(chosen.release());
}

// Pins count from 1 and the array from 0, so a cancel marks fired[1]. The caller's array needs
// numOutputs() entries; if the cancel pin is absent, no entry is set.
void FileSelect::queryOutputPinsState(std::uint8_t* fired) const {
    for (std::int16_t n = 1; n <= numOutputs(); ++n) fired[n - 1] = 0;
    const std::int16_t pin = cancelled_ ? 2 : 1;
    if (pin <= numOutputs()) fired[pin - 1] = 1;
}

// Chooses the pin exactly as queryOutputPinsState does; the two must stay in step. A cancel with
// no second output propagates nothing.
NPortDevice* FileSelect::propagate(InterpThread* thread) {
    const std::int16_t pin = cancelled_ ? 2 : 1;
    if (pin <= numOutputs()) propagateOutputAtThread(pin, thread);
    return this;
}

// The types mirror what execute puts out: the path as text, the cancel mark as a 32-bit integer.
NPortDevice* FileSelect::inferTypes() {
    if (numOutputs() >= 1) outputAt(1)->inferredType(InferredType::newTypeShape(EVAL_TEXT, SHAPE_SCALAR));
    if (numOutputs() >= 2) outputAt(2)->inferredType(InferredType::newTypeShape(EVAL_INT32, SHAPE_SCALAR));
    return NPortDevice::inferTypes();
}

}  // namespace qel
