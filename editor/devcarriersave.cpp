// The frame's views and its block in program files. A view that was saved but is not
// shown stays as the text it was read from until it is needed, and is written back
// unchanged.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "editor/devcarrier.h"
#include "editor/framecolors.h"
#include "editor/iconview.h"
#include "editor/iopanel.h"
#include "editor/ptabvg.h"
#include "editor/savedview.h"
#include "editor/titlebar.h"
#include "model/ipfiler.h"
#include "model/nportdev.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// Positions read from files stay well inside the 16-bit plane: clamped, never wrapped.
constexpr std::int32_t positionLimit = 16000;

// Null for a missing view or one of another class, so its result must be tested before use.
PTabVG* devcarriersaveAsDetail(View* v) { return v && v->isKindOf(PTabVG::classRecord()) ? static_cast<PTabVG*>(v) : nullptr; }


// A saved view block that holds at most its extent: any view class reads it whole.
bool onlyExtent(const char* text) {
    // Blank or null text counts as extent only. Otherwise the text must start with the extent
    // block and have no second opening bracket: "(extent 40 30)" passes, "(extent 40 30) (bg 3)"
    // does not.
    const std::string_view t(text ? text : "");
    const std::size_t first = t.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return true;
    return t.substr(first).starts_with("(extent") && std::count(t.begin(), t.end(), '(') == 1;
}

}  // namespace

// Views

View* DevCarrier::buildRemembered(std::int32_t type, char*& info, View* present, NamedError twice) {
    // A slot holds either a built view or its text; having both is an error, since one of them
    // would be lost on saving.
    if (present) raiseNamed(this, twice);
    NPortDevice* m = device();
    // Returning early leaves info untouched, so the text can still be built later or saved as it
    // is.
    if (!m || !IPFiler::classesBound()) return nullptr;
    // The stand-in for a view not built yet would drop the settings of that view's block.
    const int kind = m->devTypeIndex();
    if (type == clientOpen && kind >= 0 && !IPFiler::hasOwnDetailView(kind) && !onlyExtent(info)) return nullptr;
    // The text is taken out of the slot before the view is read. If info were still set once
    // readView had put the view in place, the next iconView() or openView() would find both and
    // raise.
    OwnedBlock<char> text(info);
    info = nullptr;
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.get())));
    return readView(type, in.get());
}

// Reads the block straight from the program file without a text copy. On false the block has not
// been read, so getFrom can still store it as text.
bool DevCarrier::readActiveView(std::int32_t type, Stream* reader) {
    NPortDevice* m = device();
    if (!m || !IPFiler::classesBound() || (type == clientIcon ? iconView_ : openView_)) return false;
    // Whether a stand-in can take the block is known from its text only.
    const int kind = m->devTypeIndex();
    if (type == clientOpen && kind >= 0 && !IPFiler::hasOwnDetailView(kind)) return false;
    char*& info = type == clientIcon ? iconViewInfo_ : openViewInfo_;
    // Older text for the same view is replaced by this block; left in place, it would clash with
    // the view about to be built.
    sc_free(info);
    info = nullptr;
    return readView(type, reader) != nullptr;
}

// Makes a view, puts it in its slot and reads its settings from the stream. Callers must have
// checked that there is a device. Null means no view could be made, and then the stream has not
// been touched.
View* DevCarrier::readView(std::int32_t type, Stream* in) {
    NPortDevice* m = device();
    // Building a view on demand is not an edit, so a device that was unmodified before is marked
    // so again afterwards.
    const bool wasModified = m->isModified();
    Object* made = m->devTypeIndex() >= 0 ? IPFiler::createViewOfType(type, m->devTypeIndex()) : nullptr;
    auto* v = static_cast<View*>(made);
    // An object of a kind not built yet still shows, by the plain icon.
    if (!v && type == clientIcon) v = IconView::new_();
    if (!v) return nullptr;
    auto restore = [&] {
        if (!wasModified) m->clearModified();
    };
    escGuard(
        [&] {
            if (type == clientIcon)
                iconView(v);
            else
                openView(v);
            static_cast<DepObject*>(v)->getFrom(in);
            v->outsideExtent(v->outsideExtent());
            if (type == clientIcon && titleBar_) {
                // The icon view takes its colours and font from the title bar, so these override
                // what its block held.
                v->backgroundColorIndex(titleBar_->backgroundColorIndex(), 0, 0);
                v->font(titleBar_->font());
                v->foregroundColorIndex(titleBar_->foregroundColorIndex());
            } else if (type == clientOpen) {
                // The open view takes the frame's colours, which override its block in the same
                // way. The font is passed on only if the view has one and the frame's differs from
                // the default.
                v->backgroundColorIndex(bgColor_, topColor_, bottomColor_);
                v->foregroundColorIndex(fgColor_);
                if (devcarriersaveAsDetail(v) && devcarriersaveAsDetail(v)->haveForegroundFont() && textFont_ != frameColors().textFont)
                    v->font(textFont_);
                v->outsideExtent(v->outsideExtent());
            }
        },
        [&](int) {
            // An error must not leave the device marked as modified either, so the flag is put
            // back before the error goes on.
            restore();
            propagateError();
        });
    restore();
    return v;
}

// Builds the view on first use if its text was kept. It can still return null with the text in
// place, for instance before the classes are bound, so callers must test the result. Code that
// must not trigger a build reads iconView_ instead.
View* DevCarrier::iconView() {
    if (iconViewInfo_) buildRemembered(clientIcon, iconViewInfo_, iconView_, NamedError::iconViewAndInfoBothExist);
    return iconView_;
}

// Works as iconView() does, but the text also stays when the kind has no detail view of its own
// and the block holds more than an extent.
View* DevCarrier::openView() {
    if (openViewInfo_) buildRemembered(clientOpen, openViewInfo_, openView_, NamedError::openViewAndInfoBothExist);
    return openView_;
}

DevCarrier* DevCarrier::delayedGetIconViewFrom(Stream* reader) {
    rememberBlockInto(iconViewInfo_, reader);
    return this;
}

DevCarrier* DevCarrier::delayedGetOpenViewFrom(Stream* reader) {
    rememberBlockInto(openViewInfo_, reader);
    return this;
}

DevCarrier* DevCarrier::clientType(std::int32_t k) {
    // Values 2 and 3, which getFrom passes for "panel" and "detail", both mean the open view. An
    // unknown type is stored all the same, with a caution; awake then looks for a view to show.
    clientType_ = k == 2 || k == 3 ? clientOpen : k;
    if (k == clientUnknown) caution("Unknown active view type");
    return this;
}

// Defaults: the open view's own where it has one.

ColorIndex DevCarrier::defaultBgIndex() {
    // Any negative index counts as no default of its own. Saving leaves out colours equal to these
    // defaults, so a change here also changes what files contain.
    const ColorIndex own = devcarriersaveAsDetail(openView_) ? devcarriersaveAsDetail(openView_)->defaultBgIndex() : -1;
    return own >= 0 ? own : frameColors().object;
}

ColorIndex DevCarrier::defaultFgIndex() {
    const ColorIndex own = devcarriersaveAsDetail(openView_) ? devcarriersaveAsDetail(openView_)->defaultFgIndex() : -1;
    return own >= 0 ? own : frameColors().text;
}

FontIndex DevCarrier::defaultFontIndex() {
    const FontIndex own = devcarriersaveAsDetail(openView_) ? devcarriersaveAsDetail(openView_)->defaultFontIndex() : -1;
    return own >= 0 ? own : frameColors().textFont;
}

// Without a title bar the icon view answers, and -1 means there is neither. iconView_ is read
// directly, so no saved view gets built.
ColorIndex DevCarrier::titleBarBackgroundColorIndex() {
    if (titleBar_) return titleBar_->backgroundColorIndex();
    return iconView_ ? iconView_->backgroundColorIndex() : -1;
}

ColorIndex DevCarrier::titleBarForegroundColorIndex() {
    if (titleBar_) return titleBar_->foregroundColorIndex();
    return devcarriersaveAsDetail(iconView_) ? devcarriersaveAsDetail(iconView_)->foregroundColorIndex() : -1;
}

FontIndex DevCarrier::titleBarFont() {
    if (titleBar_) return titleBar_->font();
    return devcarriersaveAsDetail(iconView_) ? devcarriersaveAsDetail(iconView_)->font() : -1;
}

// Writing

void DevCarrier::saveToLevelRelativeTo(Stream* writer, int level, PackedPoint p) {
    const auto n = static_cast<std::int16_t>(level);
    DispDriver* d = currentDispDriver;
    const FrameColors& fc = frameColors();
    // This must come before the view blocks: while reading, getFrom uses the active type to decide
    // which block to build at once and which to keep as text.
    if (clientType_ == clientIcon || clientType_ == clientOpen)
        writer->atPutNameValue(n, "active", clientType_ == clientIcon ? "icon" : "open");
    // Each block is written either from the built view or from the text it was kept as.
    putViewBlock(writer, level, "icon", iconView_, iconViewInfo_);
    putViewBlock(writer, level, "open", openView_, openViewInfo_);
    // Only settings that differ from the usual state are written: terminals shown, title hidden.
    if (terminalsDisplayed_) writer->atPutNameValue(n, "terminals", "on");
    if (!showTitle_) writer->atPutNameValue(n, "title", "off");
    PTabVG* open = devcarriersaveAsDetail(openView_);
    if (d && d->colorTable() && d->fontTable()) {
        // The background counts when the open view has one, or when that view is still text and
        // can't be asked; in the second case the frame's bgColor_ stands in for it.
        if (((open && open->haveBackgroundColor()) || (!openView_ && openViewInfo_)) && bgColor_ != defaultBgIndex())
            writer->atPutName(n, "bg"), d->saveColorTo(bgColor_, writer);
        // There are three cases: the open view's own colour if it has one; the default, so that
        // nothing is written, if the view is built without a colour or there is none at all; and
        // the frame's fgColor_ while the view is still text. The font below follows the same rule.
        const ColorIndex fg = open && open->haveForegroundColor() ? open->foregroundColorIndex()
                              : (openView_ || !openViewInfo_)     ? defaultFgIndex()
                                                                  : fgColor_;
        if (fg != defaultFgIndex()) writer->atPutName(n, "fg"), d->saveColorTo(fg, writer);
        const FontIndex font = open && open->haveForegroundFont() ? open->font()
                               : (openView_ || !openViewInfo_)    ? defaultFontIndex()
                                                                  : textFont_;
        if (font != defaultFontIndex()) writer->atPutName(n, "font"), d->saveFontTo(font, writer);
        if (titleBar_ || iconView_) {
            if (titleBarBackgroundColorIndex() != fc.title)
                writer->atPutName(n, "titleBg"), d->saveColorTo(titleBarBackgroundColorIndex(), writer);
            if (titleBarForegroundColorIndex() != fc.titleText)
                writer->atPutName(n, "titleFg"), d->saveColorTo(titleBarForegroundColorIndex(), writer);
            if (titleBarFont() != fc.titleFont)
                writer->atPutName(n, "titleFont"), d->saveFontTo(titleBarFont(), writer);
        }
    }
    View* client = clientView();
    // The reader makes the same choice between client view and frame, so the two must stay in step
    // or positions would shift on each save and load.
    const PackedPoint centre = client ? client->outsideCenter() : outsideCenter();
    // A centre read near the limit moves past it when an extent or geometry read later
    // grows the frame; the reader would clamp it, so it is written clamped and reads back
    // to the same block.
    const auto within = [](std::int32_t v) { return std::clamp(v, -positionLimit, positionLimit); };
    // The subtraction is done in 32 bits and clamped last: centre 15990 relative to -20 gives
    // 16010, which is written as 16000.
    writer->atPutName(n, "pinCenter")
        ->putInt(within(std::int32_t{centre.x()} - p.x()))
        ->putInt(within(std::int32_t{centre.y()} - p.y()))
        ->closeBlock();
}

// Reading

void DevCarrier::getFrom(const char* keyword, Stream* reader) {
    DispDriver* d = currentDispDriver;
    // Without a colour and a font table the colour and font keywords match no branch here and go
    // on to the base class.
    const bool tables = d && d->colorTable() && d->fontTable();
    if (textIs(keyword, "active")) {
        const char* value = reader->nextArg();
        clientType(textIs(value, "icon") ? 1 : textIs(value, "open") ? 5 : textIs(value, "panel") ? 2 : textIs(value, "detail") ? 3 : 0);
    } else if (textIs(keyword, "icon")) {
        // The active view is built at once when its class can be made, read where it
        // stands when it can be; any other stays text.
        if (clientType_ == clientOpen || !IPFiler::classesBound()) return (void)delayedGetIconViewFrom(reader);
        if (readActiveView(clientIcon, reader)) return;
        // Reached when the block could not be read in place. A second icon block in one frame ends
        // here too, and iconView() then raises because the view already exists.
        delayedGetIconViewFrom(reader);
        iconView();
    } else if (textIs(keyword, "open")) {
        if (clientType_ != clientOpen || !IPFiler::classesBound()) return (void)delayedGetOpenViewFrom(reader);
        // This fails for a kind without a detail view of its own. The block then becomes text, and
        // openView() builds the view only if the text holds no more than an extent.
        if (readActiveView(clientOpen, reader)) return;
        delayedGetOpenViewFrom(reader);
        openView();
    } else if (textIs(keyword, "pinCenter") || textIs(keyword, "clientViewRelCenter")) {
        std::int32_t x = reader->nextInt32(), y = reader->nextInt32();
        // Checked in 32 bits, before PackedPoint narrows the values: (20000, -5) becomes (16000,
        // -5) with a caution.
        if (std::max(std::abs(x), std::abs(y)) > positionLimit) {
            cautionWithIntWithInt("Object position (%d, %d) out of range: clamped", x, y);
            x = std::clamp(x, -positionLimit, positionLimit);
            y = std::clamp(y, -positionLimit, positionLimit);
        }
        // Written from the frame's own centre when it has no client view: read back so.
        if (View* client = clientView())
            client->outsideCenter(PackedPoint(x, y));
        else
            outsideCenter(PackedPoint(x, y));
    } else if (textIs(keyword, "terminals")) {
        if (textIs(reader->nextArg(), "on")) terminalsDisplayed_ = true;
    } else if (textIs(keyword, "title")) {
        const char* value = reader->nextArg();
        // Any value other than "on" and "off" leaves the setting as it was.
        if (textIs(value, "on")) showTitle_ = true;
        if (textIs(value, "off")) showTitle_ = false;
    } else if (tables && textIs(keyword, "bg")) {
        backgroundColorIndex(d->getColorFrom(reader));
    } else if (tables && textIs(keyword, "fg")) {
        foregroundColorIndex(d->getColorFrom(reader));
    } else if (tables && textIs(keyword, "font")) {
        font(d->getFontFrom(reader));
    } else if (tables && (textIs(keyword, "titleBg") || textIs(keyword, "titleFg") || textIs(keyword, "titleFont"))) {
        // Of the three keywords only "titleFont" has F and o at positions 5 and 6, so it alone
        // reads a font; "titleFg" has g after its F.
        const std::int32_t value = keyword[5] == 'F' && keyword[6] == 'o' ? d->getFontFrom(reader) : d->getColorFrom(reader);
        if (textIs(keyword, "titleBg")) titleBarBackgroundColorIndex(value);
        if (textIs(keyword, "titleFg")) titleBarForegroundColorIndex(value);
        if (textIs(keyword, "titleFont")) titleBarFont(value);
    } else if (textIs(keyword, "description")) {
        Owned<StrArray> lines(readSavedDescription(this, reader));
        // The device takes over the lines; without a device, Owned frees them.
        if (NPortDevice* m = device(); m && lines) m->description(lines.release());
    } else {
        super::getFrom(keyword, reader);
    }
}

Object* DevCarrier::awake() {
    NPortDevice* m = device();
    // For such devices the icon view moves into the open slot and a new plain icon takes its
    // place. iconView_ is cleared before the setter runs, so the moved view is never held in both
    // slots.
    if (m && (m->optMask() & 0x10)) {
        if (openView_) openView_->removeFromSuperView(), openView_->free();
        openView_ = iconView_;
        iconView_ = nullptr;
        iconView(IconView::new_());
        terminalsDisplayed_ = showTitle_ = false;
        clientType_ = clientOpen;
    }
    if (PTabVG* open = devcarriersaveAsDetail(openView_); open && m && !m->isUserObject()) {
        // Here the values go from the view to the frame, the reverse of readView, so that the
        // frame's copies agree with what the open view shows. User objects are left out.
        backgroundColorIndex(open->haveUsableBackgroundColor() ? open->backgroundColorIndex() : frameColors().object);
        fgColor_ = open->haveForegroundColor() ? open->foregroundColorIndex() : frameColors().text;
        textFont_ = open->haveForegroundFont() ? open->font() : frameColors().textFont;
    }
    for (View* v : {iconView_, openView_})
        if (v) v->outsideExtent(v->outsideExtent());
    // An unknown type takes the icon view first and the open view if there is none. The getters
    // are used on purpose: they build a view that was kept as text.
    View* client = clientType_ == clientIcon   ? iconView()
                   : clientType_ == clientOpen ? openView()
                   : iconView()                ? iconView()
                                               : openView();
    if (client) {
        // Origin and extent are taken before setClientView installs the view, and applied again
        // after it.
        const PackedPoint o = client->outsideOrigin(), e = client->outsideExtent();
        // Records the view that was really found, which settles an unknown type.
        clientType_ = client == iconView_ ? clientIcon : clientOpen;
        setClientView(clientType_);
        // An empty or negative size can't be shown, so the frame falls back to its default extent.
        if (e.x() < 1 || e.y() < 1)
            setDefaultExtent();
        else
            clientViewExtent(e);
        clientViewOrigin(o);
    } else {
        // A missing view is no error: after the caution the frame wakes up without a client view.
        cautionWithStr("Specified active view (%s) is not present",
                       clientType_ == clientIcon ? "icon" : clientType_ == clientOpen ? "open" : "unknown");
    }
    return super::awake();
}

}  // namespace qel
