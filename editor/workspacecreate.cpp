// WorkspaceFrame: objects placed from the menus. An item carries the object's block in
// program-file syntax; the frame reads it into an object in a frame of its own and the
// user puts the frame down on a work area, which adds the object to its context. Nothing
// is left behind when the user cancels or points where no work area is.

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/ipfiler.h"
#include "model/keptviews.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/statusbar.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// What the menu's "(detail ...)" entry holds beyond its key: the open view's settings.
std::string detailSettings(const std::string& views) {
    const std::size_t at = views.find("(detail");
    if (at == std::string::npos) return {};
    const std::size_t from = at + 7;
    int depth = 1;
    for (std::size_t i = from; i < views.size(); ++i) {
        if (views[i] == '(') ++depth;
        if (views[i] == ')' && --depth == 0) return views.substr(from, i - from);
    }
    return {};
}

// The frame's own block for the views a menu text names: its open view, with its pins
// shown and its title bar left off when the text says so, when the text makes "detail"
// the active view and the kind has such a view; else its icon.
std::string frameBlockFor(NPortDevice* object) {
    const int kind = object->devTypeIndex();
    const bool hasOpen =
        kind >= 0 && (IPFiler::entryAt(kind).panelViewClass || IPFiler::detailViewClassOf(kind));
    for (const KeptViewBlock& block : keptViewBlocks(object)) {
        if (block.key != "views" || !hasOpen) continue;
        if (block.inside.find("(active detail)") == std::string::npos) continue;
        const bool pins = block.inside.find("(terminals on)") != std::string::npos;
        const bool untitled = block.inside.find("(title off)") != std::string::npos;
        return "(active open)\n(open" + detailSettings(block.inside) + ")\n" + (pins ? "(terminals on)\n" : "") +
               (untitled ? "(title off)\n" : "");
    }
    return "(active icon)\n(icon)\n";
}

// A user object's "(detail ...)" entry is its edit window's work area, not the frame's
// (which shows the icon): the window reads it from this block when it is first made, and
// so opens at the work area's size the menu gives.
std::string windowBlockFor(NPortDevice* object) {
    if (!object->isUserObject()) return {};
    for (const KeptViewBlock& block : keptViewBlocks(object))
        if (block.key == "views" && block.inside.find("(detail") != std::string::npos)
            return "(detail" + detailSettings(block.inside) + ")";
    return {};
}

}  // namespace

bool WorkspaceFrame::isLoadable() { return !isRunning() && !isSecured(); }

// An item whose kind is not built yet would place a stand-in: it is greyed.
bool WorkspaceFrame::isLoadableText(const char* text) {
    if (!isLoadable() || !text) return false;
    std::string keyword = kindOfMenuText(text);
    for (char& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int kind = IPFiler::indexOfDeviceName(keyword.c_str());
    return kind >= 0 && IPFiler::canMakeKind(kind);
}

std::string WorkspaceFrame::kindOfMenuText(const char* text) {
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text)));
    const char* key = in->nextKey();
    if (!key || strcasecmp(key, "component") != 0) return {};
    in->nextInt32();
    const char* word = in->nextArg();
    return word ? word : "";
}

NPortDevice* WorkspaceFrame::objectFromMenuText(const char* text) {
    modelSession().loadRevision = ProgramFile::newestRevision;
    // Reading is no change to the program; placing the object is.
    const bool wasModified = modelSession().modified;
    struct Restore {
        bool was;
        ~Restore() { modelSession().modified = was; }
    } restore{wasModified};
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text)));
    const char* key = in->nextKey();
    if (!key || strcasecmp(key, "component") != 0) errNamed(NamedError::menuChoiceError);
    in->nextInt32();
    const char* word = in->nextArg();
    const std::string kind = word ? word : "";
    return ProgramFile::getDevice(kind.c_str(), false, in.get());
}

NPortDevice* WorkspaceFrame::objectFromMenuTextWaiting(const char* text) {
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    NPortDevice* object = nullptr;
    escGuard([&] { object = objectFromMenuText(text); },
             [&](int code) {
                 if (d) d->popCursor();
                 escRaise(code);
             });
    if (d) d->popCursor();
    return object;
}

WorkspaceFrame* WorkspaceFrame::createObject(const char* text) {
    if (!text || !*text) return this;
    if (isRunning()) errorNumber(notWhileRunning);
    if (NPortDevice* object = objectFromMenuTextWaiting(text)) placeNewObject(object);
    return this;
}

bool WorkspaceFrame::placeNewObject(NPortDevice* made, ContextCarrier* exclude) {
    Owned<NPortDevice> object(made);
    Owned<DevCarrier> frame(ContextView::frameMaker ? ContextView::frameMaker(object.get()) : nullptr);
    if (!frame) return false;
    {
        const std::string block = frameBlockFor(object.get());
        Owned<MemStream> views(MemStream::new_()->readFromMemory(sc_strdup(block.c_str())));
        static_cast<DepObject*>(frame.get())->getFrom(views.get());
    }
    // The frame holds the views now: the object no longer writes the menu's block.
    const std::string window = windowBlockFor(object.get());
    forgetViewBlocks(object.get());
    if (!window.empty()) keepViewBlock(object.get(), "contextCarrier", window);
    frame->awake();
    const PackedPoint size = frame->visualExtent();
    PackedPoint at;
    RootCarrier* main = rootCarrier();
    Owned<Collection> excluded(Collection::new_());
    if (View* area = exclude ? exclude->detailViewIfExists() : nullptr) excluded->add(area);
    ContextView* target =
        ContextView::placeOutline(main ? main->detailView() : nullptr, {{PackedPoint(), size}}, size, at,
                                  ContextView::placeObjectsPrompt, nullptr, excluded.get());
    if (!target) return false;
    frame->outsideOrigin(at);
    DevCarrier* placed = frame.release();
    object.release();
    target->addDevice(placed);
    placed->snapToGrid();
    target->computeBounds();
    target->displayAtSize(placed->outsideOrigin(), placed->outsideExtent());
    StatusBar::displayReady();
    return true;
}

}  // namespace qel
