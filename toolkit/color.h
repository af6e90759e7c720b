#pragma once

// One entry of the colour table: a named colour, a colour property that refers to
// another entry, a shadow derived from one, or a reference-counted bitmap colour.

#include <cstdint>

#include "runtime/object.h"
#include "toolkit/drawingtypes.h"

namespace qel {

enum ColorType : int {
    colorProperty = 0,
    colorHiddenProperty = 1,
    colorStandard = 3,
    colorCustom = 4,
    colorTopShadow = 5,
    colorBottomShadow = 6,
    colorBitmap = 7,
    colorOther = 8,  // free slot
};

// Grey level meaning "drawn in its colour".
inline constexpr std::uint8_t noGrayScale = 255;

class Color : public Object {
    QEL_CLASS(Color, Object)
public:
    Object* free() override;
    Object* copy() const override;

    const char* name() const override { return name_; }
    Color* name(const char* text);
    int type() const { return type_; }
    Color* type(int t);
    bool isProperty() const { return type_ == colorProperty || type_ == colorHiddenProperty; }

    Color* setRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void getRGB(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;
    std::uint8_t r() const { return r_; }
    std::uint8_t g() const { return g_; }
    std::uint8_t b() const { return b_; }

    ColorIndex baseColor() const { return baseColor_; }
    Color* baseColor(ColorIndex i);
    ColorIndex defaultColor() const { return defaultColor_; }
    Color* defaultColor(ColorIndex i);

    ColorIndex topShadow() const { return topShadow_; }
    ColorIndex bottomShadow() const { return bottomShadow_; }
    Color* topShadowBottomShadow(ColorIndex top, ColorIndex bottom);
    bool hasShadows() const { return topShadow_ != 0 || bottomShadow_ != 0; }

    int refCount() const { return refCount_; }
    Color* refCount(int n);

    std::uint8_t grayScale() const { return grayScale_; }
    Color* grayScale(std::uint8_t level);
    std::uint8_t defaultGrayScale() const { return defaultGrayScale_; }
    Color* defaultGrayScale(std::uint8_t level);

    bool uxOnly() const { return uxOnly_; }
    Color* uxOnly(bool flag);

    // Links of the table's list that the entry is on.
    ColorIndex prev() const { return prev_; }
    ColorIndex next() const { return next_; }
    Color* prevNext(ColorIndex p, ColorIndex n);
    int listNumber() const { return list_; }
    Color* listNumber(int list);

private:
    char* name_ = nullptr;
    int type_ = 0;
    std::uint8_t r_ = 0, g_ = 0, b_ = 0;
    ColorIndex baseColor_ = -1;
    ColorIndex defaultColor_ = -1;
    ColorIndex topShadow_ = 0, bottomShadow_ = 0;
    int refCount_ = 0;
    std::uint8_t grayScale_ = noGrayScale;
    std::uint8_t defaultGrayScale_ = noGrayScale;
    ColorIndex prev_ = -1, next_ = -1;
    // Which list the entry is on (-1: none), so that a move never unlinks it from
    // a list that does not hold it.
    int list_ = -1;
    bool uxOnly_ = false;
};

}  // namespace qel
