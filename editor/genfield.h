#pragma once

// The value field that shows numbers through a number format: each element's text is
// the value formatted with the field's Formatter, shortened to the digits that fit the
// field, while an edit shows the value at full precision. With the time-stamp notation
// a typed date or time is read as a time stamp. Fields share one default format; a
// field owns any other it is given.

#include <cstdint>

#include "editor/homofield.h"

namespace qel {

class Formatter;

class GenField : public HomoField {
    QEL_CLASS(GenField, HomoField)
public:
    // The shared format, made at the first request and never freed.
    static Formatter* defaultFormatter();
    // Frees f unless it is the shared format.
    static void freeFormatter(Formatter* f);
    // A copy of f, or the shared format itself.
    static Formatter* copyFormatter(Formatter* f);

    Object* initialize() override;
    Object* copy() const override;
    Object* free() override;

    Formatter* formatter() const { return formatter_; }
    GenField* formatter(Formatter* f);
    // Forgets the format without freeing it: the caller has taken it over.
    GenField* releaseFormatter();
    GenField* formatterFor(int) { return this; }
    GenField* addPadding(bool flag);
    int numPaddingChars() const { return paddingChars_; }
    GenField* numPaddingChars(int n);

    Container* defaultModel() const override;
    int defaultFieldWidth() override;
    PackedPoint defaultExtent() override;
    void initializeEditBuffer() override;
    std::string formattedStringAt(int i) const override;
    std::string strAt(int i) const override;
    GenField* strAtPut(const char* t, int i) override;

protected:
    // Element i formatted in at most width characters.
    std::string formatAt(int i, Formatter* f, int width) const;

private:

    Formatter* formatter_ = nullptr;
    bool padding_ = true;
    std::int16_t paddingChars_ = 2;
};

}  // namespace qel
