#include "editor/ptoggle.h"

#include <cstring>

#include "kinds/toggle.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/bistatecontrol.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(PToggle, nullptr, QEL_METHOD("controlOn", &PToggle::controlOn),
                 QEL_METHOD("controlOff", &PToggle::controlOff));

namespace {

// The presentations' words in a file; the check box's is two words, read by its first.
constexpr const char* ptoggleFormatWords[] = {"button", "check box", "vpaddle", "hpaddle", "vrocker",
                                       "hrocker", "vslide",    "hslide",  "custom"};
constexpr int ptoggleNumFormats = sizeof ptoggleFormatWords / sizeof ptoggleFormatWords[0];


bool firstWordIs(const char* words, const char* word) {
    const std::size_t n = std::strcspn(words, " ");
    return word && std::strlen(word) == n && std::strncmp(words, word, n) == 0;
}

// "on" or "off"; anything else raises 999 with the message given.
bool onOff(Object* reader, const char* word, const char* setting) {
    if (textIs(word, "on")) return true;
    if (!textIs(word, "off")) raiseNamed(reader, NamedError::unknownOnOffWord, setting);
    return false;
}

}  // namespace

void PToggle::install() {
    edgeTopBottomLeftRight(0, 0, 0, 0);
    borderWidth(0);
    CheckBox* box = CheckBox::new_();
    box->onAction(Block::new_()->receiverSelector(this, "controlOn"));
    box->offAction(Block::new_()->receiverSelector(this, "controlOff"));
    attachField(box);
}

Object* PToggle::copy() const {
    auto* twin = static_cast<PToggle*>(super::copy());
    twin->onFile_ = sc_strdup(onFile_);
    twin->offFile_ = sc_strdup(offFile_);
    return twin;
}

Object* PToggle::free() {
    onFile_ = static_cast<char*>(sc_free(onFile_));
    offFile_ = static_cast<char*>(sc_free(offFile_));
    return super::free();
}

CheckBox* PToggle::switchView() const {
    return subViews() && subViews()->size() > 0 ? static_cast<CheckBox*>(subViews()->at(0)) : nullptr;
}

DepObject* PToggle::watchedPart() { return static_cast<Toggle*>(device())->dataContainer(); }

void PToggle::refresh() {
    auto* toggle = static_cast<Toggle*>(device());
    CheckBox* box = switchView();
    if (!box || !toggle) return;
    box->label(toggle->name());
    box->setState(toggle->isOn());
}

void PToggle::controlOn() {
    if (device()) static_cast<Toggle*>(device())->switchTo(true);
}

void PToggle::controlOff() {
    if (device()) static_cast<Toggle*>(device())->switchTo(false);
}

void PToggle::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    writer->atPutNameValue(n, "scaled", scaled_ ? "on" : "off");
    if (format_ >= 2) writer->atPutNameValue(n, "showTitle", showCaption_ ? "on" : "off");
    if (onFile_) writer->atPutNameStr(n, "onFilename", onFile_);
    if (offFile_) writer->atPutNameStr(n, "offFilename", offFile_);
    writer->atPutNameValue(n, "format", ptoggleFormatWords[format_]);
}

void PToggle::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "scaled")) {
        scaled_ = onOff(this, reader->nextArg(), "scaled");
    } else if (textIs(keyword, "showTitle")) {
        showCaption_ = onOff(this, reader->nextArg(), "title");
    } else if (textIs(keyword, "onFilename") || textIs(keyword, "offFilename")) {
        char*& file = textIs(keyword, "onFilename") ? onFile_ : offFile_;
        sc_free(file);
        file = sc_strdup(reader->nextString(1));
    } else if (textIs(keyword, "format")) {
        const char* word = reader->nextArg();
        int k = 0;
        while (k < ptoggleNumFormats && !firstWordIs(ptoggleFormatWords[k], word)) ++k;
        if (k == ptoggleNumFormats) raiseNamed(this, NamedError::unknownFormatWord);
        format_ = static_cast<std::uint8_t>(k);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
