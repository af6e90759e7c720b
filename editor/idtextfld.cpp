/*
 * Holds a text with its font and two colours and draws it on a driver panel. The setters only
 * store their value and leave repainting to the caller. The background covers the outside
 * rectangle, while the text is written from the inner origin.
 */
#include "editor/idtextfld.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(IdTextFld, nullptr);

Object* IdTextFld::copy() const {
    auto* twin = static_cast<IdTextFld*>(super::copy());
    // Each view frees its own text, so a pointer shared with the twin would be freed twice.
    twin->text_ = text_ ? sc_strdup(text_) : nullptr;
    return twin;
}

Object* IdTextFld::free() {
    text_ = static_cast<char*>(sc_free(text_));
    return super::free();
}

View* IdTextFld::backgroundOnlyColorIndex(ColorIndex c) {
    background_ = c;
    return this;
}

View* IdTextFld::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    return this;
}

View* IdTextFld::font(FontIndex f) {
    font_ = f;
    return this;
}

void IdTextFld::str(const char* text) { text_ = sc_strassign(text_, text); }

void IdTextFld::paintBackground(DispDriver& d, Region* region) {
    d.fillColorIndexAtSizeRuleClipBy(background_, outsideOrigin(), outsideExtent(), ruleCopy, region);
}

void IdTextFld::displayView(DispDriver& d, Region* region) {
    const char* t = str();
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(t, static_cast<int>(std::strlen(t)), origin(), font_,
                                                          foreground_, background_, ruleCopy, region);
}

}  // namespace qel
