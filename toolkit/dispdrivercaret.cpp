// DispDriver: text measurement and the generic caret, an exclusive-or line.

#include <cstring>

#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"

namespace qel {

int DispDriver::widthOfStringLengthInFont(const char*, int, FontIndex) {
    subclassResponsibility("widthOfString:length:inFont:");
}

int DispDriver::widthOfStringInFont(const char* text, FontIndex font) {
    return text ? widthOfStringLengthInFont(text, static_cast<int>(std::strlen(text)), font) : 0;
}

int DispDriver::heightOf(FontIndex) { subclassResponsibility("heightOf:"); }

bool DispDriver::fontExtentOfPFONTEXTENT(FontIndex, FontExtent*) {
    subclassResponsibility("fontExtentOf:pFONTEXTENT:");
}

// The byte offset of the character under pointer x, the text starting at start; with
// round set, the right half of a character counts for the offset after it.
int DispDriver::computeEditCharMpEpCfontPos(const char* text, int x, int start, FontIndex font, bool round) {
    const int length = static_cast<int>(std::strlen(text));
    const int relative = x - start;
    if (relative < 0) return 0;
    int sum = 0;
    for (int offset = 0; offset < length;) {
        const int n = sc_charlen(text, offset);
        const int w = widthOfStringLengthInFont(text + offset, n, font);
        if (sum <= relative && relative <= sum + w - 1) return round && relative > sum + w / 2 ? offset + n : offset;
        sum += w;
        offset += n;
    }
    return length;
}

// Low half: the pixel position of the offset; high half: the width of the rest.
std::uint32_t DispDriver::computeCharPosCposCfont(const char* text, int offset, FontIndex font) {
    const int position = widthOfStringLengthInFont(text, offset, font);
    const int rest = widthOfStringInFont(text + offset, font);
    return PackedPoint(position, rest).word;
}

void DispDriver::caretCreateForFont(View* owner, FontIndex font) {
    caretDestroy();
    caretHeight_ = static_cast<std::int16_t>(heightOf(font) - 1);
    caretOwner_ = owner;
    caretShowCount_ = 0;
}

void DispDriver::caretDestroy() {
    if (!caretOwner_) return;
    if (caretShowCount_ >= 1) drawCaret();
    caretOwner_ = nullptr;
}

void DispDriver::caretShow() {
    if (++caretShowCount_ == 1) drawCaret();
}

void DispDriver::caretHide() {
    if (--caretShowCount_ == 0) drawCaret();
}

void DispDriver::caretPos(PackedPoint p) {
    const bool shown = caretShowCount_ >= 1;
    if (shown) drawCaret();
    caretPosition_ = p;
    if (shown) drawCaret();
}

void DispDriver::drawCaret() {
    if (!caretOwner_) return;
    static const ColorIndex caretColor = allocColorByName("Edit Field");
    drawLineFromToColorIndexLineTypeRuleClipBy(caretPosition_, caretPosition_ + PackedPoint(0, caretHeight_),
                                               caretColor, lineSolid, ruleXor, caretOwner_->clipList());
}

}  // namespace qel
