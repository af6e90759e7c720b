// Window: the saved window keys, where the window stands relative to the main frame's
// client area and in which state.

#include <cstring>
#include <limits>
#include <string>

#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "toolkit/mdiframe.h"
#include "toolkit/window.h"

namespace qel {

namespace {

// Falls back to a default PackedPoint when there is no main frame, so getFrom can still place a
// window.
PackedPoint windowkeysClientOrigin() {
    MDIFrame* f = mainMDIFrame();
    return f ? f->mdiClientView()->outsideOrigin() : PackedPoint();
}

// A null a matches nothing; b must not be null.
bool is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

bool inPlane(std::int64_t v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

// Writes nothing for a window outside the main frame's MDI list. Positions are stored relative to
// the client area: with the client at (10, 40), a window at (110, 90) is saved as 100 50, and
// getFrom adds the client origin of its own time.
void Window::saveToLevel(Stream* writer, int level) {
    MDIFrame* f = mainMDIFrame();
    if (writer->cloneSave() || writer->securedSave() || !canSaveWindowInfo() || !f || !f->isInMDIWindowList(this))
        return;
    const auto at = static_cast<std::int16_t>(level);
    const PackedPoint c0 = windowkeysClientOrigin();
    auto put = [&](const char* key, PackedPoint p) { writer->atPutName(at, key)->putShort(p.x())->putShort(p.y())->closeBlock(); };
    if (!isMaximized()) put("wndOrigin", outsideOrigin() - c0);
    // A restored window needs no keys of its own here: on "res", getFrom derives restoredOrigin_
    // from the origin just read.
    if (!isRestored()) {
        put("wndRestoredOrigin", restoredOrigin_);
        put("wndRestoredExtent", restoredExtent_);
    }
    // Indexed by windowState_, so the order must follow the state values; the range check below
    // keeps the index inside the table.
    static const char* const states[] = {"res", "min", "max"};
    if (windowState_ < windowRestored || windowState_ > windowMaximized)
        raiseNamed(this, NamedError::unknownWindowState);
    // Written last because getFrom works out the minimized or restored origin from origin_, which
    // wndOrigin must have set by then.
    writer->atPutNameValue(at, "wndState", states[windowState_]);
}

// A place outside the 16-bit plane is refused with a caution, never wrapped.
void Window::getFrom(const char* keyword, Stream* reader) {
    const bool origin = is(keyword, "wndOrigin");
    if (origin || is(keyword, "wndRestoredOrigin") || is(keyword, "wndRestoredExtent")) {
        // The key lives in the reader's word buffer, which the numbers reuse.
        const std::string key = keyword;
        // Held in 64 bits so that adding the client origin to a large 32-bit number cannot
        // overflow before the range check.
        const std::int64_t x = reader->nextInt32(), y = reader->nextInt32();
        const std::int64_t dx = origin ? windowkeysClientOrigin().x() : 0, dy = origin ? windowkeysClientOrigin().y() : 0;
        // Both numbers are already consumed here, so a refusal leaves the reader past them. A
        // saved 32760 with a client origin of 10 gives 32770, above 32767, and is refused.
        if (!inPlane(x + dx) || !inPlane(y + dy)) {
            cautionWithStr("ignoring %s: out of range", key.c_str());
            return;
        }
        const PackedPoint p(static_cast<int>(x + dx), static_cast<int>(y + dy));
        if (origin) {
            origin_ = p;
            placeWasRead_ = true;
        } else if (key == "wndRestoredOrigin") {
            restoredOrigin_ = p;
        } else {
            restoredExtent_ = p;
        }
    } else if (is(keyword, "wndState")) {
        const char* word = reader->nextArg();
        if (is(word, "min")) {
            hasEverBeenMinimized_ = true;
            minimizedOrigin_ = origin_ - windowkeysClientOrigin();
            setMinimizedState();
        } else if (is(word, "max")) {
            setMaximizedState();
        } else if (is(word, "res")) {
            restoredOrigin_ = origin_ - windowkeysClientOrigin();
            setRestoredState();
        } else {
            cautionWithStr("unknown window state: %s", word ? word : "");
            windowState_ = windowRestored;
        }
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
