/*
 * Keeps three settings as value objects that the object itself depends on. A change made by a
 * setter, by a control input or in the value itself comes back through updateBecauseChangedAt and
 * goes out as a change of the object. The control inputs send the two ping messages, which carry
 * the pin's text into a setting. Saving and loading pass the time-out through the read path, whose
 * block holds it. A run refreshes the input symbols and then ends with error 830, which names the
 * application and topic.
 */
#include "kinds/dde.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "model/findengine.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "textio/iostream.h"
#include "textio/transbuffer.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/real.h"

namespace qel {

// configControlInputNamedAt looks these messages up by the same strings, so a name changed here
// must be changed there too.
QEL_DEFINE_CLASS(DDE, nullptr, QEL_METHOD("appNamePing", &DDE::appNamePing),
                 QEL_METHOD("topicNamePing", &DDE::topicNamePing));

namespace {

constexpr const char* appLabel = "app";
constexpr const char* topicLabel = "topic";

// The path that loading reads into. Its 5 seconds reach timeout_ when the block read sets no other
// time, whereas a new object starts with 0.
IOStream* ddeStream() {
    IOStream* path = IOStream::new_();
    path->streamType(IOStream::DdeStream);
    path->timeout(5);
    return path;
}

}  // namespace

Object* DDE::initialize() {
    super::initialize();
    ioDirection_ = Reads | Writes;
    ioPathForRead(IOStream::new_());
    readPath_->arraySep(",");
    app_ = static_cast<CString*>(CString::new_())->strValue("");
    topic_ = static_cast<CString*>(CString::new_())->strValue("");
    timeout_ = static_cast<Real*>(Real::new_())->realValue(0);
    for (Container* setting : {static_cast<Container*>(app_), static_cast<Container*>(topic_),
                               static_cast<Container*>(timeout_)})
        setting->addDependent(this);
    return this;
}

Object* DDE::free() {
    for (Container* setting : {static_cast<Container*>(app_), static_cast<Container*>(topic_),
                               static_cast<Container*>(timeout_)})
        if (setting) setting->free();
    app_ = topic_ = nullptr;
    timeout_ = nullptr;
    return super::free();
}

void DDE::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender == app_ || sender == topic_ || sender == timeout_) return void(changed(Change::value));
    super::updateBecauseChangedAt(sender, change, index);
}

const char* DDE::appName() const { return app_->strValue(); }
const char* DDE::topicName() const { return topic_->strValue(); }
double DDE::timeout() const { return timeout_->realValue(); }

// The value announces the setting, which the object passes on (updateBecause).
DDE* DDE::appName(const char* text) {
    // Null is stored as empty text, so appName() can go straight to strcmp and to the writer.
    app_->strValue(text ? text : "");
    app_->changed(Change::value);
    return this;
}

DDE* DDE::topicName(const char* text) {
    topic_->strValue(text ? text : "");
    topic_->changed(Change::value);
    return this;
}

StrArray* DDE::controlInputNames() const {
    Owned<StrArray> names(super::controlInputNames());
    names->addStr(appLabel);
    names->addStr(topicLabel);
    return names.release();
}

void DDE::configControlInputNamedAt(const char* name, std::int16_t n) {
    const bool app = name && std::strcmp(name, appLabel) == 0;
    // A null name or one of neither label is left to the base class.
    if (!app && !(name && std::strcmp(name, topicLabel) == 0)) return super::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    pin->message(msgInternSelector(app ? "appNamePing" : "topicNamePing")->id);
    // The requirements are set between unlock and lock. They hold the pin to a single text, which
    // the pings read with str().
    pin->unlock();
    pin->requireType(EVAL_TEXT);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

DDE* DDE::timeout(double seconds) {
    timeout_->realValue(seconds);
    timeout_->changed(Change::value);
    return this;
}

InputTerm* DDE::appNameInput() const { return controlInputNamed(appLabel); }
InputTerm* DDE::topicNameInput() const { return controlInputNamed(topicLabel); }

DDE* DDE::appNamePing() {
    InputTerm* pin = controlInputNamed(appLabel);
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "'app'");
    // Text equal to the present setting is not stored again, so a repeated ping with the same name
    // announces no change.
    return std::strcmp(appName(), pin->signal()->str()) == 0 ? this : appName(pin->signal()->str());
}

DDE* DDE::topicNamePing() {
    InputTerm* pin = controlInputNamed(topicLabel);
    if (!pin || !pin->signal()) raiseNamed(this, NamedError::requiredInputMissing, "'topic'");
    return std::strcmp(topicName(), pin->signal()->str()) == 0 ? this : topicName(pin->signal()->str());
}

IOTrans* DDE::defaultTransaction() { return parse("READ ITEM:\"\" TEXT x STR"); }

void DDE::execute() {
    refreshInputSymbols();
    // No DDE service here: the conversation never opens, so no transaction runs.
    errAddInfo("Dynamic Data Exchange is not available on this system");
    errorNumberWithStrWithStr(830, appName(), topicName());
}

void DDE::saveIoPathsToLevel(Stream* writer, int level) {
    if (!readPath_) return;
    // The path's own time-out may be behind the setting, and it is the path's block that is
    // written, so the setting is copied over first.
    readPath_->timeout(timeout());
    const auto at = static_cast<std::int16_t>(level);
    // getAttributeFrom reads the words in this order: path type, application, topic, then the
    // path's block.
    writer->atPutName(at, "attr")->putValue("iopath")->putValue("dde")->putStr(appName())->putStr(topicName());
    writer->newLine();
    readPath_->saveToLevel(writer, level + 1);
    writer->closeBlockAt(at);
}

void DDE::getAttributeFrom(const char* word, Stream* reader) {
    if (std::strcmp(word, "iopath") != 0) return super::getAttributeFrom(word, reader);
    const auto next = [reader] {
        const char* arg = reader->nextArg();
        return std::string(arg ? arg : "");
    };
    const std::string type = next();
    if (type.size() >= 20 || type != "dde") cautionWithStr("Unknown I/O path type \"%s\"", type.c_str());
    // Set in the value directly, without the announcement appName(text) would make. A missing word
    // gives empty text.
    app_->strValue(next().c_str());
    topic_->strValue(next().c_str());
    // The new path must be in place before its block is read, and the time-out can be taken from
    // it only afterwards.
    ioPathForRead(ddeStream());
    readPath_->getFrom(reader);
    timeout_->realValue(readPath_->timeout());
}

void DDE::documentTo(Stream* stream) {
    super::documentTo(stream);
    char line[512];
    // The label is padded to 25 characters and ": " follows, so 484 characters of the 512-byte
    // line are left for the text; a longer name is cut there.
    std::snprintf(line, sizeof line, "%-25s: %s", "Application", appName());
    stream->atPutValue(1, line)->newLine();
    std::snprintf(line, sizeof line, "%-25s: %s", "Topic", topicName());
    stream->atPutValue(1, line)->newLine();
    std::snprintf(line, sizeof line, "%-25s: %g", "Timeout", timeout());
    stream->atPutValue(1, line)->newLine();
}

void DDE::transOptions(TransBuffer& record) const {
    // Starts from MIOPath's options, passing over the direct base's own, and then sets the five
    // lists.
    MIOPath::transOptions(record);
    record.mode.list = TransListId::DdeActions;
    record.writeFormat.list = TransListId::TextWrites;
    record.readFormat.list = TransListId::TextReads;
    record.ioStatus.list = TransListId::NoStatus;
    record.command.list = TransListId::DdeCommands;
}

void DDE::findUsing(FindEngine* finder) {
    char seconds[32];
    // The time-out is searched as %g writes it: 5.0 is found as "5" and 0.25 as "0.25".
    std::snprintf(seconds, sizeof seconds, "%g", timeout());
    for (const char* text : {"Application", appName(), "Topic", topicName(), "Timeout", static_cast<const char*>(seconds)})
        finder->searchStringPostResults(text, true);
}

}  // namespace qel
