/*
 * Shows an object's text in a read-only text view and stores the view's own settings with it. Each
 * kind supplies its text through modelLines, and refresh copies that into the text view's line
 * array, so the view never edits the object's data. A changed number format, set from the dialog
 * or read from a stream, ends in another refresh. Saving and loading work by keyword: each getFrom
 * takes the words it knows and hands the rest to its base.
 */
#include "editor/ptextdisplay.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "editor/clearmenu.h"
#include "editor/ownformat.h"
#include "kinds/alphanumeric.h"
#include "kinds/label.h"
#include "kinds/logalpha.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "toolkit/textview.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/formatter.h"

namespace qel {

QEL_DEFINE_CLASS(PTextDisplay, nullptr);
QEL_DEFINE_CLASS(PAlphaNumeric, nullptr);
QEL_DEFINE_CLASS(PLogAlpha, nullptr, QEL_METHOD("clear", &PLogAlpha::clear));
QEL_DEFINE_CLASS(PLabel, nullptr);

// PTextDisplay

void PTextDisplay::install() {
    edgeTopBottomLeftRight(2, 2, 2, 2);
    installText()->makeEditField();
}

// Shared by the kinds' install methods. The text view gets a line array of its own for refresh to
// fill, and it must be the first subview, because textView() looks only there.
TextView* PTextDisplay::installText() {
    TextView* text = TextView::new_();
    text->disableEditing();
    text->privateModel(StrArray::new_());
    text->attachTo(this);
    // The object's colours and font, as the frame later sets them through the group.
    text->backgroundColorIndex(backgroundColorIndex());
    text->foregroundColorIndex(foregroundColorIndex());
    text->font(font());
    return text;
}

// Null until install has run.
TextView* PTextDisplay::textView() const {
    return subViews() && subViews()->size() > 0 ? static_cast<TextView*>(subViews()->at(0)) : nullptr;
}

// Returns copies, so the result outlives the next refresh, which clears the array.
std::vector<std::string> PTextDisplay::shownLines() const {
    std::vector<std::string> shown;
    StrArray* lines = textView() ? textView()->lines() : nullptr;
    for (int i = 0; lines && i < lines->size(); ++i) shown.emplace_back(lines->strAt(i));
    return shown;
}

void PTextDisplay::refresh() {
    TextView* text = textView();
    StrArray* lines = text ? text->lines() : nullptr;
    if (!lines) return;
    // The array is rebuilt whole, and changed() is called once at the end, when the lines are
    // complete.
    lines->clear();
    for (const std::string& line : modelLines()) lines->addStr(line.c_str());
    lines->changed();
}

Formatter* PTextDisplay::ownNumberFormat() {
    DisplayFormat* format = device() ? numberFormat() : nullptr;
    // Null stands for the shared format, as the number page expects, so the shared Formatter
    // itself is never handed out here.
    return format && format->isOwn() ? format->get() : nullptr;
}

void PTextDisplay::ownNumberFormat(Formatter* f) {
    DisplayFormat* format = device() ? numberFormat() : nullptr;
    if (!format) return;
    format->set(f);
    refresh();
}

// With always set, a view without a format of its own writes an empty "noformatter" block in its
// place; otherwise nothing is written for it.
void PTextDisplay::saveFormat(Stream* writer, int level, bool always) {
    DisplayFormat* format = device() ? numberFormat() : nullptr;
    if ((!format || !saveOwnFormat(writer, level, *format)) && always)
        writer->atPutName(static_cast<std::int16_t>(level), "noformatter")->closeBlock();
}

void PTextDisplay::getFrom(const char* keyword, Stream* reader) {
    DisplayFormat* format = device() ? numberFormat() : nullptr;
    // A view without a number format passes even "formatter" on to the base.
    if (!textIs(keyword, "formatter") || !format) return super::getFrom(keyword, reader);
    readOwnFormat(reader, *format);
    refresh();
}

// PAlphaNumeric

DepObject* PAlphaNumeric::watchedPart() { return static_cast<AlphaNumeric*>(device())->container(); }

DisplayFormat* PAlphaNumeric::numberFormat() { return &static_cast<AlphaNumeric*>(device())->numberFormat(); }

// Splits at line breaks. A final break adds no empty line: "a\nb\n" gives two lines, "a\n\nb"
// three, and empty text none.
std::vector<std::string> PAlphaNumeric::modelLines() {
    std::vector<std::string> lines;
    std::istringstream text(static_cast<AlphaNumeric*>(device())->text());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

void PAlphaNumeric::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    saveFormat(writer, level, false);
    const auto n = static_cast<std::int16_t>(level);
    DispDriver* d = currentDispDriver;
    // A negative index means that no font was set, and nothing is written. The keyword must come
    // before the font, since getFrom recognises the font by it.
    if (d && scalarFont_ >= 0) writer->atPutName(n, "scFont"), d->saveFontTo(scalarFont_, writer);
    if (d && arrayFont_ >= 0) writer->atPutName(n, "arFont"), d->saveFontTo(arrayFont_, writer);
}

void PAlphaNumeric::getFrom(const char* keyword, Stream* reader) {
    // Fonts are read through the display driver; without one, both keywords fall through to the
    // base.
    DispDriver* d = currentDispDriver;
    if (textIs(keyword, "scFont") && d)
        scalarFont_ = d->getFontFrom(reader);
    else if (textIs(keyword, "arFont") && d)
        arrayFont_ = d->getFontFrom(reader);
    else
        super::getFrom(keyword, reader);
}

// PLogAlpha

void PLogAlpha::install() {
    // The base makes the text view, so it must run before logging is switched on.
    super::install();
    textView()->enableLogging();
}

DisplayFormat* PLogAlpha::numberFormat() { return &static_cast<LogAlpha*>(device())->numberFormat(); }

std::vector<std::string> PLogAlpha::modelLines() {
    const auto* log = static_cast<LogAlpha*>(device());
    const auto& lines = log->lines();
    // Lines are numbered by the running total, and first is the number of the oldest one still
    // held. With 120 added and 100 held, first is 20; a clear at 50 hides 30 and shows 70. A clear
    // at 10 lies before first and hides none, and that test also keeps the unsigned subtraction
    // from wrapping. The minimum keeps the start within the held lines should the total ever be
    // below clearedAt_.
    const std::uint64_t first = log->linesAdded() - lines.size();
    const std::uint64_t hidden = clearedAt_ > first ? std::min<std::uint64_t>(clearedAt_ - first, lines.size()) : 0;
    return {lines.begin() + static_cast<std::ptrdiff_t>(hidden), lines.end()};
}

MenuView* PLogAlpha::defaultMenu() {
    return clearMenu(this, "Clears all the data displayed by the Logging Alphanumeric", true);
}

// Only this view's mark moves; the object keeps its lines. Lines added later have higher numbers
// and so appear.
PLogAlpha* PLogAlpha::clear() {
    if (device()) clearedAt_ = static_cast<LogAlpha*>(device())->linesAdded();
    refresh();
    return this;
}

void PLogAlpha::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    // Unlike PAlphaNumeric, the log display always leaves a format entry, its own or
    // "noformatter".
    saveFormat(writer, level, true);
}

// A buffer size here only sets up a new object; a file's own comes with the object.
void PLogAlpha::getFrom(const char* keyword, Stream* reader) {
    auto* log = static_cast<LogAlpha*>(device());
    if (textIs(keyword, "bufferSize")) {
        // The number is read even when it is not used, so that the stream moves past it. A
        // negative bufferSize marks an object whose size is not set yet.
        const std::int32_t size = reader->nextInt32();
        if (log && log->bufferSize() < 0) log->bufferSize(size);
        refresh();
    } else if (textIs(keyword, "noformatter")) {
        refresh();
    } else {
        super::getFrom(keyword, reader);
    }
}

// PLabel

void PLabel::install() {
    // Replaces the base's install instead of extending it: a label has no margin and is plain
    // text, not an edit field.
    edgeTopBottomLeftRight(0, 0, 0, 0);
    makeFlat();
    installText()->makePlain();
}

DepObject* PLabel::watchedPart() { return static_cast<Label*>(device())->labelValue(); }

// The label goes in as one entry; it is not split at line breaks as PAlphaNumeric does.
std::vector<std::string> PLabel::modelLines() { return {static_cast<Label*>(device())->labelStr()}; }

namespace {

// Justifications 1, 2 and 3 and their words.
constexpr const char* justWords[] = {"l", "r", "c"};

}  // namespace

void PLabel::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const int j = textView()->justification();
    // The words are indexed from 0, so justification 2 is written as "r". A value outside 1 to 3
    // is not saved.
    if (j >= 1 && j <= 3) writer->atPutNameValue(static_cast<std::int16_t>(level), "just", justWords[j - 1]);
}

void PLabel::getFrom(const char* keyword, Stream* reader) {
    if (!textIs(keyword, "just")) return super::getFrom(keyword, reader);
    // A missing or unknown word leaves the justification as it was.
    const char* word = reader->nextArg();
    for (int j = 1; j <= 3; ++j)
        if (word && textIs(word, justWords[j - 1])) textView()->justification(j);
}

}  // namespace qel
