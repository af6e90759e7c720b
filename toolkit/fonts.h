#pragma once

// One entry of the font table: a base font (face, size, style, character set) or a
// font property that refers to a base font. The drivers rebuild the entries marked dirty.

#include <cstdint>

#include "runtime/object.h"
#include "toolkit/drawingtypes.h"

namespace qel {

enum FontType : int {
    fontProperty = 0,
    fontStandard = 1,
    fontHiddenProperty = 2,
    fontUnused = 3,
};

enum FontCharSet : int {
    charSetUnknown = 0,
    charSetAscii = 1,
    charSetKanji = 2,
    charSetSymbol = 3,
};

class Fonts : public Object {
    QEL_CLASS(Fonts, Object)
public:
    Object* free() override;
    Object* copy() const override;

    // Every setter but defaultFont: and dirty: marks the entry dirty when the value
    // changes; name: always does.
    const char* name() const override { return name_; }
    Fonts* name(const char* text);
    int fontType() const { return fontType_; }
    Fonts* fontType(int t);
    bool isProperty() const { return fontType_ == fontProperty || fontType_ == fontHiddenProperty; }
    FontIndex baseFont() const { return baseFont_; }
    Fonts* baseFont(FontIndex i);
    FontIndex defaultFont() const { return defaultFont_; }
    Fonts* defaultFont(FontIndex i);
    std::int16_t pointSize() const { return pointSize_; }
    Fonts* pointSize(std::int16_t size);
    bool italic() const { return italic_; }
    Fonts* italic(bool flag);
    bool bold() const { return bold_; }
    Fonts* bold(bool flag);
    int charSet() const { return charSet_; }
    Fonts* charSet(int set);
    bool dirty() const { return dirty_; }
    Fonts* dirty(bool flag);

private:
    template <class T>
    Fonts* change(T& field, T value);

    char* name_ = nullptr;
    int fontType_ = fontUnused;
    FontIndex baseFont_ = -1;
    FontIndex defaultFont_ = -1;
    std::int16_t pointSize_ = 0;
    bool italic_ = false;
    bool bold_ = false;
    int charSet_ = charSetUnknown;
    bool dirty_ = true;
};

}  // namespace qel
