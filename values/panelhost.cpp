/*
 * Carries out the panel functions called on a text, taking the receiver's text as the user
 * function's name. panelFunction picks the action by its code and passes it to the installed host,
 * while this code does the conversions around it: coordinates into packed points, packed points
 * back into Coord values, and file names and colour counts for saved pictures. Actions with
 * nothing to report answer a LongInt of 1.
 */
#include "values/panelhost.h"

#include <cmath>
#include <string>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdccreate.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/scpath.h"
#include "runtime/sctext.h"
#include "values/cstring.h"
#include "values/longint.h"

namespace qel {

PanelHost* panelHost = nullptr;

namespace {

// The host is looked up at each call, so the callers can use the result without a null test: with
// no host installed, 517 is raised before anything is returned.
PanelHost* hostFor(const CString* self, const char* name) {
    if (!panelHost) self->errorNumberWithStr(517, name);
    return panelHost;
}

// Each coordinate keeps just its low 16 bits. Going through uint16_t stops a negative x from
// spreading its sign into y's half: x = -5, y = 20 gives 0xFFFB in the low half and 20 in the high
// one, which pointValue reads back as (-5, 20).
std::int32_t packed(Container* x, Container* y) {
    const auto low = static_cast<std::uint16_t>(x->longValue());
    const auto high = static_cast<std::uint16_t>(y->longValue());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
}

Container* showPanel(CString* self, const char* name, Container** args, int count) {
    PanelHost* host = hostFor(self, name);
    if (count < 2) {
        host->showPanelNamed(name, self->owningNPort());
    } else {
        const std::int32_t origin = packed(args[0], args[1]);
        // The extent is taken when there are exactly four arguments; with two or three the host
        // gets 0.
        const std::int32_t extent = count == 4 ? packed(args[2], args[3]) : 0;
        host->showPanelNamedOriginExtent(name, origin, extent, self->owningNPort());
    }
    return LongInt::new_()->longValue(1);
}

// A packed point as a Coord (x, y) of its signed halves.
Container* pointValue(CString* self, std::int32_t point) {
    const auto bits = static_cast<std::uint32_t>(point);
    const auto x = static_cast<std::int16_t>(bits & 0xFFFF);
    const auto y = static_cast<std::int16_t>(bits >> 16);
    QdcPtr coord(qdcCreate2DCoordScalar(x, y));
    Container* value = Container::makeContainerWrapperFor(coord.get());
    if (!value) self->errorNumberWithStr(440, Container::strForType(EVAL_COORD));
    // The wrapper holds the coordinate from here on, so the handle has to let go or it would be
    // freed twice. The release comes after the failure test, so that until then the handle still
    // owns it.
    coord.release();
    return value;
}

// The number of colours is the largest power of two not above the argument, at most 2^24: 200 has
// a log2 of about 7.64, so 1 << 7 gives 128. An absent argument, one of 1 or less, or one whose
// conversion raises leaves 256, and the picture is still saved.
int colourCount(Container** args, int count) {
    int colours = 256;
    if (count < 2 || !args[1]) return colours;
    escGuard(
        [&] {
            const double n = args[1]->realValue();
            if (n > 1) colours = 1 << static_cast<int>(std::floor(std::log2(std::min(n, 16777216.0))));
        },
        [&](int) { errClear(); });
    return colours;
}

Container* savePanelImage(CString* self, const char* name, Container** args, int count) {
    const bool executionWindow = sc_strieq(name, "Execution Window");
    Object* window = nullptr;
    // A window found here also proves that a host is installed, which the panelHost call at the
    // end relies on.
    if (panelHost) window = executionWindow ? panelHost->executionWindow() : panelHost->windowOfUserFunction(name);
    if (!window) {
        if (executionWindow) self->errorNumber(643);
        self->errorNumberWithStr(602, name);
    }
    std::string file = executionWindow ? "Execution-Window.jpeg" : std::string(name) + ".jpeg";
    if (count >= 1 && args[0]) file = args[0]->str();
    const int colours = colourCount(args, count);
    // Relative names go under the install folder; POSIX paths have no drive letters.
    if (file.empty() || file[0] != '/') file = "~installDir/www/" + file;
    OwnedBlock<char> path(sc_abspath(file.c_str()));
    panelHost->savePanelImage(window, path.get(), colours);
    return LongInt::new_()->longValue(1);
}

}  // namespace

Container* panelFunction(CString* self, FuncCode code, Container** args, int count) {
    // A copy of the receiver's text, which keeps the name valid through the later calls that fetch
    // other texts.
    const std::string name = self->str();
    switch (code) {
    case FuncCode::SHOWPANEL: return showPanel(self, name.c_str(), args, count);
    case FuncCode::HIDEPANEL: hostFor(self, name.c_str())->hidePanelNamed(name.c_str()); break;
    case FuncCode::LOCKPOSITION: hostFor(self, name.c_str())->lockPanelNamed(name.c_str()); break;
    case FuncCode::UNLOCKPOSITION: hostFor(self, name.c_str())->unlockPanelNamed(name.c_str()); break;
    case FuncCode::PANELPOSITION:
        return pointValue(self, hostFor(self, name.c_str())->originOfPopupPanel(name.c_str()));
    case FuncCode::PANELSIZE: return pointValue(self, hostFor(self, name.c_str())->extentOfPopupPanel(name.c_str()));
    default: return savePanelImage(self, name.c_str(), args, count);
    }
    return LongInt::new_()->longValue(1);
}

}  // namespace qel
