// PanelCarrier: its blocks inside the panel's "widget" block: where it sits on the
// panel, its colours and font where they differ from the defaults, its title bar and
// border, then its client view's own blocks at the same level.

#include <cstring>

#include "editor/framecolors.h"
#include "editor/panelcarrier.h"
#include "editor/titlebar.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// These words are the ones getFrom compares against, so a change here needs the same change there.
// The return after the switch covers a value outside the enum.
const char* borderWord(BorderStyle s) {
    switch (s) {
    case BorderStyle::none: return "none";
    case BorderStyle::flat: return "flat";
    case BorderStyle::concave: return "concave";
    case BorderStyle::convex: return "convex";
    }
    return "flat";
}

}  // namespace

// Writes the frame's place, then its colours and font, title bar, border and client. Background,
// text colour and font are written only where they differ from the defaults, so a frame without
// these blocks takes the defaults in force when it is read back.
void PanelCarrier::saveToLevel(Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    saveRelativeOriginToLevel(writer, level);
    DispDriver* d = currentDispDriver;
    // Colours and fonts are written through the driver, so with no driver, or with either table
    // missing, both kinds are left out while the title, border and client blocks are still
    // written.
    const bool tables = d && d->colorTable() && d->fontTable();
    // The tables close the block they write into.
    auto putColor = [&](const char* key, ColorIndex c) {
        writer->atPutName(at, key);
        d->saveColorTo(c, writer);
    };
    auto putFont = [&](const char* key, FontIndex f) {
        writer->atPutName(at, key);
        d->saveFontTo(f, writer);
    };
    if (tables && backgroundColorIndex() != defaultBgIndex()) putColor("bg", backgroundColorIndex());
    if (tables && haveForegroundColor() && foregroundColorIndex() != defaultFgIndex())
        putColor("fg", foregroundColorIndex());
    if (tables && haveForegroundFont() && font() != defaultFontIndex()) putFont("font", font());
    // Written whether or not there is a bar, and ahead of the title colours and font: getFrom
    // drops those when no bar exists yet.
    writer->atPutNameValue(at, "title", bar() ? "on" : "off");
    if (tables && bar()) {
        const FrameColors& fc = frameColors();
        if (bar()->backgroundColorIndex() != fc.title) putColor("titleBg", bar()->backgroundColorIndex());
        if (bar()->foregroundColorIndex() != fc.titleText) putColor("titleFg", bar()->foregroundColorIndex());
        if (bar()->font() != fc.titleFont) putFont("titleFont", bar()->font());
    }
    // A look other than the three of a panel frame is not written: it reads back flat.
    const bool ownLook = look() == lookInitial;
    // Width 0 is tested apart from the look because getFrom restores "none" through the width and
    // the other three words through a look.
    if (borderWidth() == 0 || ownLook) writer->atPutNameValue(at, "borderStyle", borderWord(borderStyle()));
    // The client's blocks have no enclosing keyword. On reading, getFrom tests the frame's own
    // keywords first and passes the rest on to the client.
    if (clientView()) clientView()->saveToLevel(writer, level);
}

void PanelCarrier::getFrom(const char* keyword, Stream* reader) {
    DispDriver* d = currentDispDriver;
    const bool tables = d && d->colorTable() && d->fontTable();
    if (textIs(keyword, "title")) {
        // Noted before the bar goes on or off, since that can change the outside size. The size is
        // put back only when both sides are positive; otherwise there is no real size to keep yet.
        const PackedPoint e = outsideExtent();
        const char* value = reader->nextArg();
        if (textIs(value, "on")) enableTitleBar();
        if (textIs(value, "off")) disableTitleBar();
        if (e.x() > 0 && e.y() > 0) outsideExtent(e);
    } else if (textIs(keyword, "borderStyle")) {
        // An unknown word raises an error instead of falling back to flat. Any look is set without
        // repainting, as the frame is still being read.
        const char* value = reader->nextArg();
        if (textIs(value, "none"))
            borderWidth(0);
        else if (textIs(value, "flat"))
            makeFlatNoRepaint();
        else if (textIs(value, "concave"))
            makeConcaveNoRepaint();
        else if (textIs(value, "convex"))
            makeConvexNoRepaint();
        else
            raiseNamed(this, NamedError::unknownBorderStyle);
    } else if (tables && textIs(keyword, "bg")) {
        backgroundColorIndex(d->getColorFrom(reader));
    } else if (tables && textIs(keyword, "fg")) {
        foregroundColorIndex(d->getColorFrom(reader));
    } else if (tables && textIs(keyword, "font")) {
        font(d->getFontFrom(reader));
    } else if (textIs(keyword, "titleBg") || textIs(keyword, "titleFg") || textIs(keyword, "titleFont")) {
        // Without tables or a bar the value is dropped here, and the keyword does not travel on to
        // the client.
        if (!tables || !bar()) return;
        if (textIs(keyword, "titleFont"))
            bar()->font(d->getFontFrom(reader));
        else if (textIs(keyword, "titleBg"))
            bar()->backgroundColorIndex(d->getColorFrom(reader));
        else
            bar()->foregroundColorIndex(d->getColorFrom(reader));
    } else if (textIs(keyword, "relativeOrigin") || textIs(keyword, "geometry") || textIs(keyword, "origin")) {
        // These place the frame itself, so they go to the base before the client is considered;
        // otherwise the client would receive the frame's position.
        super::getFrom(keyword, reader);
    } else if (clientView()) {
        // The client must already be set when its blocks arrive, or they end up with the base
        // class.
        clientView()->getFrom(keyword, reader);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
