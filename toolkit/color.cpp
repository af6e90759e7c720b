/*
 * Stores the fields of one colour entry and returns the entry from each setter, so that calls can
 * be chained while an entry is built. The setters only record values: no other entry is touched
 * and no driver is told, so ColorTable has to keep lists, shadows and reference counts consistent.
 * The name is the one field with storage of its own, which copying duplicates and freeing gives
 * back.
 */
#include "toolkit/color.h"

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(Color, "*iCCCiiiiiiCCiiic",
                 QEL_METHOD("name:", static_cast<Color* (Color::*)(const char*)>(&Color::name)),
                 QEL_METHOD("type", static_cast<int (Color::*)() const>(&Color::type)),
                 QEL_METHOD("type:", static_cast<Color* (Color::*)(int)>(&Color::type)),
                 QEL_METHOD("getR:G:B:", &Color::getRGB),
                 QEL_METHOD("baseColor", static_cast<ColorIndex (Color::*)() const>(&Color::baseColor)),
                 QEL_METHOD("defaultColor", static_cast<ColorIndex (Color::*)() const>(&Color::defaultColor)),
                 QEL_METHOD("topShadow:bottomShadow:", &Color::topShadowBottomShadow),
                 QEL_METHOD("hasShadows", &Color::hasShadows),
                 QEL_METHOD("refCount", static_cast<int (Color::*)() const>(&Color::refCount)),
                 QEL_METHOD("grayScale", static_cast<std::uint8_t (Color::*)() const>(&Color::grayScale)),
                 QEL_METHOD("uxOnly", static_cast<bool (Color::*)() const>(&Color::uxOnly)),
                 QEL_METHOD("prev", &Color::prev), QEL_METHOD("next", &Color::next));

Object* Color::free() {
    name_ = static_cast<char*>(sc_free(name_));
    return Object::free();
}

Object* Color::copy() const {
    // The name comes first: a twin without its own would free the receiver's.
    OwnedBlock<char> name(sc_strdup(name_));
    // The twin keeps the receiver's links and list number, so these must be reset to -1 before it
    // joins a table, as takeColorsOf does.
    auto* twin = static_cast<Color*>(Object::copy());
    twin->name_ = name.release();
    return twin;
}

Color* Color::name(const char* text) {
    name_ = sc_strassign(name_, text);
    return this;
}

Color* Color::type(int t) {
    type_ = t;
    return this;
}

Color* Color::setRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    r_ = r;
    g_ = g;
    b_ = b;
    return this;
}

void Color::getRGB(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const {
    *r = r_;
    *g = g_;
    *b = b_;
}

Color* Color::baseColor(ColorIndex i) {
    baseColor_ = i;
    return this;
}

Color* Color::defaultColor(ColorIndex i) {
    defaultColor_ = i;
    return this;
}

// 0 stands for no shadow, so entry 0 cannot serve as one.
Color* Color::topShadowBottomShadow(ColorIndex top, ColorIndex bottom) {
    topShadow_ = top;
    bottomShadow_ = bottom;
    return this;
}

// Reaching 0 releases nothing here; ColorTable::freeColorListSize looks for such bitmap entries.
Color* Color::refCount(int n) {
    refCount_ = n;
    return this;
}

Color* Color::grayScale(std::uint8_t level) {
    grayScale_ = level;
    return this;
}

Color* Color::defaultGrayScale(std::uint8_t level) {
    defaultGrayScale_ = level;
    return this;
}

Color* Color::uxOnly(bool flag) {
    uxOnly_ = flag;
    return this;
}

// Sets both links at once: to change one, pass the other's current value.
Color* Color::prevNext(ColorIndex p, ColorIndex n) {
    prev_ = p;
    next_ = n;
    return this;
}

Color* Color::listNumber(int list) {
    list_ = list;
    return this;
}

}  // namespace qel
