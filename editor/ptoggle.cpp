/*
 * Shows a Toggle's state through one widget, the view's first subview, and passes clicks back to
 * the Toggle. Widgets go in through myView, which frees the old one and ties the new one's on and
 * off actions to controlOn and controlOff; refresh brings the Toggle's name and state to the
 * widget. installSwitch builds the widget that format_ calls for from the scaling, caption and
 * picture names already stored, so callers set those fields first. Saving follows the same rule by
 * writing the format last.
 */
#include "editor/ptoggle.h"

#include <cstring>

#include "kinds/toggle.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/namederrors.h"
#include "runtime/scinstall.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/pixmaptoggle.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(PToggle, nullptr, QEL_METHOD("controlOn", &PToggle::controlOn),
                 QEL_METHOD("controlOff", &PToggle::controlOff),
                 QEL_METHOD("listViewChanged", &PToggle::listViewChanged));

namespace {

// The presentations in the order of their numbers: the word of a file (the check box's
// is two words, read by its first), the properties page's line, the two pictures.
struct PresentationRow {
    const char* word;
    const char* label;
    // Null when the row has no picture of its own; configurePictures then takes the user's file.
    const char* on;
    const char* off;
};
// format_ indexes this table, so its rows must stay in the order of the Presentation enum; a row
// moved alone would save one switch under another's word.
constexpr PresentationRow presentations[] = {
    {"button", "Button", nullptr, nullptr},
    {"check box", "Check Box", nullptr, nullptr},
    {"vpaddle", "Vertical Paddle", "pdvrton.gif", "pdvrtoff.gif"},
    {"hpaddle", "Horizontal Paddle", "pdhoron.gif", "pdhoroff.gif"},
    {"vrocker", "Vertical Rocker", "rkvrton.gif", "rkvrtoff.gif"},
    {"hrocker", "Horizontal Rocker", "rkhoron.gif", "rkhoroff.gif"},
    {"vslide", "Vertical Slide", "slvrton.gif", "slvrtoff.gif"},
    {"hslide", "Horizontal Slide", "slhoron.gif", "slhoroff.gif"},
    {"custom", "<Custom>", nullptr, nullptr},
};
constexpr int ptoggleNumFormats = sizeof presentations / sizeof presentations[0];

// The length test makes the match a whole word: in "check box" n is 5, so "check" matches and
// "che" does not. A null word matches nothing.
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

// The install directory's picture folder, with its separator.
std::string pictureFolder() { return std::string(installDir ? installDir : "") + "/bitmaps/"; }

// A file's picture name: inside the picture folder relative to it, else whole.
std::string savedPictureName(const std::string& path) {
    // Undone by readPictureName: with /q as install directory, /q/bitmaps/a.gif is saved as a.gif
    // and read back whole.
    const std::string folder = pictureFolder();
    return path.starts_with(folder) ? path.substr(folder.size()) : path;
}

// A picture name read from a file: absolute as it stands, else inside the picture folder.
std::string readPictureName(const char* name) {
    const std::string text = name ? name : "";
    // A leading slash or backslash, or a colon in second place as in C:, marks an absolute name.
    // An empty name stays empty, so that it still means no picture and not the folder itself.
    const bool absolute = text.starts_with("/") || text.starts_with("\\") || (text.size() > 1 && text[1] == ':');
    return absolute || text.empty() ? text : pictureFolder() + text;
}

// The button and the box share their protocol, not a class.
template <class W>
void dressAs(W* w, PToggle* view, const char* label, bool on) {
    w->label(label);
    w->onAction(Block::new_()->receiverSelector(view, "controlOn"));
    w->offAction(Block::new_()->receiverSelector(view, "controlOff"));
    w->setState(on);
}

void dress(View* w, PToggle* view, const char* label, bool on) {
    if (auto* b = dynamic_cast<Button*>(w))
        dressAs(b, view, label, on);
    else if (auto* c = dynamic_cast<BiStateControl*>(w))
        dressAs(c, view, label, on);
}

void showState(View* w, bool on) {
    if (auto* b = dynamic_cast<Button*>(w))
        b->setState(on);
    else if (auto* c = dynamic_cast<BiStateControl*>(w))
        c->setState(on);
}

void showLabel(View* w, const char* label) {
    if (auto* b = dynamic_cast<Button*>(w))
        b->label(label);
    else if (auto* c = dynamic_cast<BiStateControl*>(w))
        c->label(label);
}

void stretch(View* w, bool flag) {
    if (auto* b = dynamic_cast<Button*>(w))
        b->canStretchX(flag)->canStretchY(flag);
    else if (auto* c = dynamic_cast<BiStateControl*>(w))
        c->canStretchX(flag)->canStretchY(flag);
}

}  // namespace

void PToggle::install() {
    edgeTopBottomLeftRight(0, 0, 0, 0);
    borderWidth(0);
    // Matches the starting value of format_. stretch is not called here, so the box keeps its own
    // stretch flags though scaled_ starts true.
    myView(CheckBox::new_());
}

Object* PToggle::copy() const {
    auto* twin = static_cast<PToggle*>(super::copy());
    // The page's widgets belong to the original's dialog; the twin must not point at them.
    twin->page_ = {};
    // The twin shows a copy of this switch, stretching as it does: a new view's check box
    // keeps its own size though the view is scaled.
    if (const View* w = switchView()) {
        // Taken before the exchange and put back after it, so the new widget does not decide the
        // twin's size.
        const PackedPoint size = twin->outsideExtent();
        // myView also aims the copied widget's actions at the twin, so its clicks do not reach the
        // original.
        twin->myView(static_cast<View*>(w->copy()));
        twin->outsideExtent(size);
    }
    return twin;
}

View* PToggle::switchView() const {
    return subViews() && subViews()->size() > 0 ? static_cast<View*>(subViews()->at(0)) : nullptr;
}

DepObject* PToggle::watchedPart() { return static_cast<Toggle*>(device())->dataContainer(); }

void PToggle::refresh() {
    auto* toggle = static_cast<Toggle*>(device());
    View* w = switchView();
    if (!w || !toggle) return;
    showLabel(w, toggle->name());
    showState(w, toggle->isOn());
}

void PToggle::controlOn() {
    if (device()) static_cast<Toggle*>(device())->switchTo(true);
}

void PToggle::controlOff() {
    if (device()) static_cast<Toggle*>(device())->switchTo(false);
}

// ---- Presentations

void PToggle::myView(View* widget) {
    if (View* old = switchView()) {
        // The old widget must be out of the subviews before the new one goes in, as switchView
        // takes the first.
        removeField(old);
        old->removeFromSuperView();
        old->free();
    }
    attachField(widget);
    auto* toggle = static_cast<Toggle*>(device());
    dress(widget, this, toggle ? toggle->name() : "", toggle && toggle->isOn());
}

void PToggle::configurePictures(View* widget) {
    // The cast holds only for a picture presentation, so callers check format_ first.
    auto* w = static_cast<PixmapToggle*>(widget);
    const PresentationRow& row = presentations[format_];
    const char* on = row.on ? row.on : onFile_.c_str();
    const char* off = row.off ? row.off : offFile_.c_str();
    // A custom switch may have no pictures yet.
    if (*on) w->onPixmapFileName(on);
    if (*off) w->offPixmapFileName(off);
    w->titleVisible(showCaption_);
    w->displayMode(scaled_ ? 0 : 3);
}

void PToggle::installSwitch(bool keepSize) {
    View* widget = nullptr;
    if (format_ == button || format_ == checkBox) {
        widget = format_ == button ? static_cast<View*>(BinButton::new_()) : CheckBox::new_();
        stretch(widget, scaled_);
    } else {
        widget = PixmapToggle::new_();
        configurePictures(widget);
    }
    // Read before the widget and spacing change, so a scaled view, or one being read from a file,
    // gets the same size back; otherwise the frame is fitted anew.
    const PackedPoint size = outsideExtent();
    scaled_ ? makeScaled() : makeNotScaled();
    myView(widget);
    if (keepSize || scaled_)
        outsideExtent(size);
    else
        fitFrame();
}

PToggle* PToggle::format(int presentation) {
    // A number out of range or already in force changes nothing, and the widget stays.
    if (presentation < 0 || presentation >= ptoggleNumFormats || presentation == format_) return this;
    format_ = static_cast<std::uint8_t>(presentation);
    installSwitch(false);
    return this;
}

PToggle* PToggle::pictureFiles(const char* on, const char* off) {
    onFile_ = on ? on : "";
    offFile_ = off ? off : "";
    // The properties page prefers the pending names to the ones in force, so they must follow.
    pendingOnFile_ = onFile_;
    pendingOffFile_ = offFile_;
    if (format_ == custom) configurePictures(switchView());
    return this;
}

PToggle* PToggle::makeScaled() {
    // Sets only the spacing; scaled_ and the widget's stretch flags are the caller's to set.
    spaceViewsEqually(true);
    vcenterJustify();
    return this;
}

PToggle* PToggle::makeNotScaled() {
    spaceViewsEqually(false);
    topJustify();
    return this;
}

// ---- Saving

bool PToggle::switchKeepsOwnSize() const {
    View* w = switchView();
    // Values up to checkBox are the button and the box; a picture switch never counts as keeping
    // its own size here.
    return scaled_ && format_ <= checkBox && w && !w->canStretchY();
}

// The order matters on reading: "format" builds the widget at once from scaled_, showCaption_ and
// the picture names, so its line comes after theirs.
void PToggle::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    writer->atPutNameValue(n, "scaled", scaled_ ? "on" : "off");
    if (format_ >= verticalPaddle) writer->atPutNameValue(n, "showTitle", showCaption_ ? "on" : "off");
    if (format_ == custom && !onFile_.empty()) writer->atPutNameStr(n, "onFilename", savedPictureName(onFile_).c_str());
    if (format_ == custom && !offFile_.empty())
        writer->atPutNameStr(n, "offFilename", savedPictureName(offFile_).c_str());
    // "format" reads back as a switch that fills the view; a new view's check box keeps its
    // own size though scaled, which "scaled" alone reads back as.
    if (!switchKeepsOwnSize()) writer->atPutNameValue(n, "format", presentations[format_].word);
}

void PToggle::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "scaled")) {
        // Changes the field and the spacing, not the widget's stretch flags; those follow only
        // when a "format" line comes.
        scaled_ = onOff(this, reader->nextArg(), "scaled");
        scaled_ ? makeScaled() : makeNotScaled();
    } else if (textIs(keyword, "showTitle")) {
        showCaption_ = onOff(this, reader->nextArg(), "title");
    } else if (textIs(keyword, "onFilename") || textIs(keyword, "offFilename")) {
        const std::string file = readPictureName(reader->nextString(1));
        if (textIs(keyword, "onFilename"))
            onFile_ = pendingOnFile_ = file;
        else
            offFile_ = pendingOffFile_ = file;
    } else if (textIs(keyword, "format")) {
        const char* word = reader->nextArg();
        int k = 0;
        while (k < ptoggleNumFormats && !firstWordIs(presentations[k].word, word)) ++k;
        // k stops at the first row whose first word matches, 6 for "vslide"; running off the table
        // raises the error before k is stored.
        if (k == ptoggleNumFormats) raiseNamed(this, NamedError::unknownFormatWord);
        // The saved size stands.
        format_ = static_cast<std::uint8_t>(k);
        installSwitch(true);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
