/*
 * Formats the elements of a container for display and editing, and reads typed text back into
 * them. Each field either uses one formatter shared by the process or owns a private one; setting,
 * copying and freeing tell the two apart by pointer. Display uses the field's own format and
 * shortens what does not fit, while editing starts from full precision. Typed dates and times take
 * a path of their own, and other text goes to the base class.
 */
#include "editor/genfield.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/formatter.h"
#include "values/timestamp.h"

namespace qel {

QEL_DEFINE_CLASS(GenField, nullptr);

namespace {

constexpr int noLimit = 999;
// Created on first request and spared by freeFormatter, because many fields may point to it.
Formatter* sharedFormatter = nullptr;

}  // namespace

Formatter* GenField::defaultFormatter() {
    if (!sharedFormatter) sharedFormatter = Formatter::new_();
    return sharedFormatter;
}

void GenField::freeFormatter(Formatter* f) {
    if (f && f != sharedFormatter) f->free();
}

// The shared formatter is passed through and a private one duplicated, so that each field frees
// only its own.
Formatter* GenField::copyFormatter(Formatter* f) {
    if (!f || f == sharedFormatter) return f;
    return static_cast<Formatter*>(f->copy());
}

Object* GenField::initialize() {
    super::initialize();
    formatter_ = defaultFormatter();
    padding_ = true;
    paddingChars_ = 2;
    return this;
}

Object* GenField::copy() const {
    auto* twin = static_cast<GenField*>(super::copy());
    // If the twin kept this field's private formatter, both would free the same object.
    twin->formatter_ = copyFormatter(formatter_);
    return twin;
}

Object* GenField::free() {
    // Must precede the base call, while the field can still reach its private formatter.
    formatter(nullptr);
    return super::free();
}

// Takes over f and frees the previous private formatter. Setting the same one again frees nothing.
GenField* GenField::formatter(Formatter* f) {
    if (f != formatter_) freeFormatter(formatter_);
    formatter_ = f;
    return this;
}

// Drops the formatter without freeing it, for when someone else is to keep it.
GenField* GenField::releaseFormatter() {
    formatter_ = nullptr;
    return this;
}

GenField* GenField::addPadding(bool flag) {
    padding_ = flag;
    return this;
}

GenField* GenField::numPaddingChars(int n) {
    paddingChars_ = std::int16_t(n);
    return this;
}

Container* GenField::defaultModel() const { return CString::new_(); }

std::string GenField::formatAt(int i, Formatter* f, int width) const {
    const Container* c = container();
    if (!c) return {};
    const std::array<std::int32_t, 3> idx{i, 0, 0};
    const char* s = c->formatValueAtUsingWidth(idx.data(), f, width);
    return s ? s : "";
}

// Full precision on a copy, so that the field's own format keeps its digits.
std::string GenField::formattedStringAt(int i) const {
    Formatter* full = formatter_ ? static_cast<Formatter*>(formatter_->copy()) : Formatter::new_();
    full->enableFullPrecision();
    std::string text;
    // The temporary formatter is freed on both ways out, and the exception then goes on to the
    // caller.
    try {
        text = formatAt(i, full, noLimit);
    } catch (...) {
        full->free();
        throw;
    }
    full->free();
    return text;
}

void GenField::initializeEditBuffer() { edit_ = labelOf(currentElement_) + formattedStringAt(currentElement_); }

// A text wider than the field is formatted again in the digits that fit, which lets the
// format shorten it or show its overflow mark.
std::string GenField::strAt(int i) const {
    // The element being edited shows its typed text, not the stored value.
    if (editing_ && i == currentElement_) return editText();
    const std::string text = formatAt(i, formatter_, noLimit);
    DispDriver& d = *currentDispDriver;
    if (widthOf(d, text.c_str()) <= width()) return text;
    const int digit = d.widthOfStringInFont("0123456789", font_) / 10;
    // With a width of 100, a label of 20 and digits 8 wide, 10 digits fit. A digit width of 0
    // gives 0 and avoids the division.
    const int fit = digit > 0 ? (width() - labelWidth()) / digit : 0;
    return formatAt(i, formatter_, fit);
}

// Under the time-stamp notation a date or time is read as a time stamp.
GenField* GenField::strAtPut(const char* t, int i) {
    const bool stamp = formatter_ && formatter_->realNotation() == Formatter::timeStamp && t &&
                       std::strpbrk(t, "/:,") != nullptr;
    // An element still being edited goes to the base class even when its text looks like a time.
    if (!stamp || (editing_ && i == currentElement_)) {
        HomoField::strAtPut(t, i);
        return this;
    }
    if (!container())
        if (Container* fresh = defaultModel()) privateModel(fresh);
    const bool delta = formatter_->tsFormat() == Formatter::deltaTime;
    const double seconds = *TimeStamp::revertFromStrDeltaTime(t, delta);
    Container* c = container();
    if (c->isReal()) {
        static_cast<Real*>(c)->realValueAt(seconds, i);
    } else {
        const std::array<std::int32_t, 3> idx{i, 0, 0};
        // A container that is not real gets whole seconds as text, cut toward zero: 12.75 becomes
        // "12".
        c->strAt(std::to_string(std::int64_t(seconds)).c_str(), idx.data());
    }
    c->changed();
    return this;
}

int GenField::defaultFieldWidth() {
    const Container* c = container();
    const int cw = charWidth();
    int w = 0;
    if (c && c->numDims() < 1) {
        // With 2 padding characters of width 8, a text of 20 needs 36, which the minimum of five
        // characters raises to 40.
        w = widthOf(*currentDispDriver, formatAt(0, formatter_, noLimit).c_str()) + (padding_ ? paddingChars_ * cw : 0);
    } else if (c) {
        // Several elements share one width, that of the widest, and get no padding characters
        // added.
        for (int i = 0; i < c->curNumElements(); ++i)
            w = std::max(w, currentDispDriver->widthOfStringInFont(formatAt(i, formatter_, noLimit).c_str(), font_));
    }
    return padding_ ? std::max(w, 5 * cw) : w;
}

PackedPoint GenField::defaultExtent() {
    const PackedPoint e = HomoField::defaultExtent();
    // Keeps the width at 1 or more, since an empty field without padding measures 0.
    return {std::max<int>(e.x(), 1), e.y()};
}

}  // namespace qel
