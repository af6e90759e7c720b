/*
 * Runs a transaction list against text in memory. Attaching a path sets a direction bit and gives
 * that direction its own string stream. An execution with a read path uses the inherited run;
 * without one, a new text collects what is written and then becomes the output's value. The
 * direction bits also choose the transaction options and decide whether the output type is
 * inferred here.
 */
#include "kinds/tfstring.h"

#include <string>

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "textio/iostream.h"
#include "textio/transbuffer.h"
#include "values/cstring.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(TFString, nullptr);

namespace {

IOStream* stringPath() {
    auto* path = IOStream::new_();
    path->name("string");
    path->streamType(IOStream::StringStream);
    return path;
}

}  // namespace

void TFString::openForRead() {
    InputTerm* in = inputNamed("AString") ? inputNamed("AString") : inputTagged("AString");
    if (!readPath_ || !in) return;
    readPath_->readFromCString(in->signal());
}

void TFString::execute() {
    if (readPath_) {
        MIOStream::execute();
        return;
    }
    OutputTerm* result = outputNamed("result");
    if (!result) raiseNamed(this, NamedError::requiredOutputIsMissing, "'result'");
    Owned<CString> text(CString::new_());
    // Starts one-dimensional so that each line can become an element; whether a scalar is enough
    // is known only after the run.
    text->numDims(1);
    if (writePath_) writePath_->writeToCString(text.get());
    refreshInputSymbols();
    runTransactions();
    if (writePath_) writePath_->close();
    // Two lines stay an array of two, one line "abc" becomes the scalar "abc", and nothing written
    // gives an empty scalar. The string is copied out before the same text is reshaped and
    // assigned.
    if (text->curNumElements() <= 1) {
        const std::string only = text->curNumElements() == 1 ? text->textAt(0) : "";
        text->numDims(0);
        text->strValue(only.c_str());
    }
    result->replaceSignal(text.release());
}

void TFString::xferSymbolsToOutputTerm() {
    if (readPath_) MIOStream::xferSymbolsToOutputTerm();
}

NPortDevice* TFString::inferTypes() {
    // An offset of 0 or less means there is no such output. The shape is left open because the
    // number of lines decides between scalar and array.
    if (const std::int16_t result = offsetOfOutputNamed("result"); ioDirection_ == Writes && result > 0)
        setOutputInferredTypeAtTo(result, InferredType::newTypeShape(EVAL_TEXT, SHAPE_ANY));
    return super::inferTypes();
}

void TFString::saveIoPathsToLevel(Stream* writer, int level) {
    if (readPath_) saveIoPath(writer, level, "string", "read", "string", readPath_);
    if (writePath_) saveIoPath(writer, level, "string", "write", "string", writePath_);
}

IOStream* TFString::attachPath(const char* mode, const char*) {
    const std::string m = mode;
    if (m == "read") {
        ioDirection_ |= Reads;
        ioPathForRead(stringPath());
        return readPath_;
    }
    if (m == "write" || m == "append") {
        ioDirection_ |= Writes;
        ioPathForWrite(stringPath());
        return writePath_;
    }
    return nullptr;
}

void TFString::transOptions(TransBuffer& record) const {
    super::transOptions(record);
    // The comparisons are exact: with both directions set, or neither, the third list is used.
    record.mode.list = ioDirection_ == Reads    ? TransListId::ReadAndWait
                       : ioDirection_ == Writes ? TransListId::WriteAndWait
                                                : TransListId::ActionsWithoutExecute;
    record.writeFormat.list = TransListId::TextWrites;
    record.readFormat.list = TransListId::TextReads;
    record.ioStatus.list = TransListId::NoStatus;
}

}  // namespace qel
