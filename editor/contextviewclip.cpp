// ContextView: Cut, Copy and Paste as program text. Copied objects are written as a
// main program that holds them and the lines among them, with its work area holding
// their frames and lines, in the program-file writer's own form; the clipboard carries
// that text, so any running copy of the editor can paste it. Paste reads the text into
// a main program of its own and moves its objects, frames and lines into the work area
// the user points at, where the context gives each object a new identifier.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "editor/connection.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "model/context.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"

namespace qel {

namespace {

constexpr int invalidFormat = 729;
constexpr int securedProgram = 733;

}  // namespace

std::vector<DevCarrier*> ContextView::framesInContextOrder(Collection* list) const {
    std::unordered_set<const View*> wanted;
    for (int i = 0; list && i < list->size(); ++i) wanted.insert(static_cast<View*>(list->at(i)));
    std::vector<DevCarrier*> frames;
    const Context* context = contextModel();
    for (int i = 0; context && i < context->numDevices(); ++i)
        if (auto* f = dynamic_cast<DevCarrier*>(context->deviceAt(i)->viewIfExists()); f && wanted.count(f))
            frames.push_back(f);
    return frames;
}

std::string ContextView::objectsText(Collection* list, NPortDevice* function) {
    Context* context = contextModel();
    if (!context) return {};
    std::vector<NPortDevice*> objects;
    for (DevCarrier* f : framesInContextOrder(list)) objects.push_back(f->device());
    Owned<MemStream> out(MemStream::new_());
    out->cloneSave(true);
    out->saveObjectsSave(true);
    out->securedSave(modelSession().securedSaving);
    ProgramFile::saveHeader(nullptr, out.get(), false);
    out->atPutName(0, "device")->putValue("0")->putValue("ROOTCONTEXT")->newLine();
    out->atPutName(1, "deviceList")->newLine();
    if (function) {
        out->atPutName(2, "UserFunctions")->newLine();
        out->atPutName(3, "nextID")->putLong(std::max(function->IDNumber() + 1, 1))->closeBlock();
        out->atPutName(3, "context")->putLong(function->IDNumber())->newLine();
        function->saveToLevel(out.get(), 4);
        out->closeBlockAt(3);
        out->closeBlockAt(2);
    }
    context->saveObjectsToLevel(objects, out.get(), 2, true);
    out->closeBlockAt(1);
    out->atPutName(1, "contextCarrier")->newLine();
    out->atPutNameValue(2, "active", "detail");
    out->atPutName(2, "detail")->newLine();
    saveConfigurationOf(objects, out.get(), 3, true);
    out->closeBlockAt(2);
    out->closeBlockAt(1);
    out->closeBlock();
    return out->readBuffer() ? out->readBuffer() : "";
}

RootContext* ContextView::readObjectsText(const char* text, ContextView*& area) {
    area = nullptr;
    if (!text) return nullptr;
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text)));
    return readObjectsFrom(in.get(), area);
}

RootContext* ContextView::readObjectsFrom(MemStream* in, ContextView*& area) {
    area = nullptr;
    // Reading marks the program modified: until something is pasted, it is not.
    const bool wasModified = modelSession().modified;
    Owned<RootContext> program;
    escGuard(
        [&] {
            program.reset(ProgramFile::getContextFrom(in, true));
            // Objects the text gave no frame get theirs, as icons, as the work area is built.
            ContextCarrier* window = program ? ContextCarrier::readFor(program.get()) : nullptr;
            area = window ? window->detailView() : nullptr;
        },
        [&](int code) {
            modelSession().modified = wasModified;
            escRaise(code);
        });
    modelSession().modified = wasModified;
    // A secured program's objects are not taken into another.
    if (program && program->locked()) errNumberWithStr(securedProgram, in->fileName() ? in->fileName() : "(clipboard)");
    return program.release();
}

int ContextView::pasteTextAt(const char* text, PackedPoint p) {
    if (!notRunning()) errorNumber(notWhileRunning);
    ContextView* from = nullptr;
    Owned<RootContext> program(readObjectsText(text, from));
    if (!program || !from || program->numDevices() == 0) errNumberWithStr(invalidFormat, "(clipboard)");
    return adoptObjectsOf(program.get(), from, p);
}

// The frames keep their distances; the group lands with its first frame on the grid.
// The objects and frames go over as one batch: the context infers its types once, and
// the work area is drawn once, not for every object.
int ContextView::adoptObjectsOf(RootContext* program, ContextView* from, PackedPoint p) {
    Context* context = contextModel();
    if (!context) return 0;
    context->stopProgram();
    std::vector<DevCarrier*> frames;
    std::vector<NPortDevice*> objects;
    const auto byModel = from->framesByModel();
    PackedPoint low(32767, 32767);
    for (int i = 0; i < program->numDevices(); ++i) {
        objects.push_back(program->deviceAt(i));
        const auto found = byModel.find(objects.back());
        if (found == byModel.end()) continue;
        frames.push_back(found->second);
        low = PackedPoint::min(low, found->second->outsideOrigin());
    }
    std::vector<Connection*> lines;
    for (int i = 0; from->lineList() && i < from->lineList()->size(); ++i)
        lines.push_back(static_cast<Connection*>(from->lineList()->at(i)));
    if (from->lineList()) from->lineList()->clear();
    // Taken off, the frames keep their places rather than their places on the old area;
    // last first, each is found at once at the end of the old area's list.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        from->detachDevice(*it);
        (*it)->forgetRelativeOrigin();
    }
    {
        // The objects leave the program read without it asking for anything.
        const bool loading = modelSession().loadingProgram;
        modelSession().loadingProgram = true;
        struct Restore {
            bool was;
            ~Restore() { modelSession().loadingProgram = was; }
        } restore{loading};
        program->deviceList()->clear();
        for (NPortDevice* object : objects) {
            object->context(nullptr);
            context->addDevice(object);
        }
    }
    const bool wasErased = erased();
    if (!wasErased) setErasedFlag();
    for (DevCarrier* f : frames) attachFrame(f);
    for (Connection* line : lines) addLine(line);
    // One move to the place and onto the grid; the grid is the one of this work area.
    PackedPoint d = p - low;
    if (!frames.empty())
        d = d + frames.front()->snapDeltaForSize(frames.front()->outsideOrigin() + d, frames.front()->outsideExtent());
    if (!d.isZero()) {
        for (DevCarrier* f : frames) f->moveBy(d);
        for (Connection* line : lines) line->moveBy(d);
    }
    if (!wasErased) clearErasedFlag();
    rejoinCutLines(objects);
    // The types are inferred again and the lines take their colours from them.
    context->uncompile();
    computeBounds();
    repaint();
    setModified();
    return static_cast<int>(frames.size());
}

std::vector<std::pair<PackedPoint, PackedPoint>> ContextView::frameOutline(PackedPoint& extent) const {
    std::vector<std::pair<PackedPoint, PackedPoint>> rects;
    PackedPoint low(32767, 32767), high(-32768, -32768);
    for (int i = 0; i < numDevices(); ++i) {
        auto* f = dynamic_cast<DevCarrier*>(deviceAt(i));
        if (!f) continue;
        rects.emplace_back(f->outsideOrigin(), f->visualExtent());
        low = PackedPoint::min(low, f->outsideOrigin());
        high = PackedPoint::max(high, f->outsideCorner());
    }
    for (auto& r : rects) r.first = r.first - low;
    extent = rects.empty() ? PackedPoint() : high - low + onePoint;
    return rects;
}

ContextView* ContextView::placeOutline(View* scrollContext, const std::vector<std::pair<PackedPoint, PackedPoint>>& rects,
                                       PackedPoint extent, PackedPoint& at, const char* okay, const char* refused,
                                       Collection* exclude, PackedPoint* sized) {
    // Drawn over a work area whose last change is not yet on the screen, the outline
    // would be half painted over and leave its other half behind.
    if (currentDispDriver) currentDispDriver->repairDamagedArea();
    Owned<EchoBox> box(EchoBox::new_());
    const PackedPoint pointer = Sensor::origin();
    for (const auto& [o, e] : rects) box->addRectSize(pointer + o, e);
    box->setScrollContextScrollAll(scrollContext, true);
    box->origin(pointer)->extent(extent);
    box->show();
    // Past this squared distance from the press, a drag sizes the one object.
    constexpr int sizingDistance = 5000;
    const bool placed =
        sized && rects.size() == 1
            ? box->fromUserWithDeltaShowXYShowWHShowUnavailableCursorExcludeConviewsOkayMessageErrorMessage(
                  sizingDistance, true, true, true, exclude, okay, refused)
            : box->moveFromUserSnapByShowXYShowUnavailableCursorExcludeConviewsValidConviewOkayMessageErrorMessage(
                  PackedPoint(), 1, true, true, exclude, nullptr, okay, refused);
    // The press that put the outline down ends with its release, not on the objects.
    Sensor::waitNoButton();
    StatusBar::displayXYClear();
    box->erase();
    if (!placed) return nullptr;
    at = box->origin();
    if (sized) *sized = box->extent();
    ContextView* target = ConViewUtils::contextContainingPtWillModify(at, true);
    // The pointer was checked; the outline's corner may still lie in an excluded one.
    if (target && !EchoBox::isLegalExcludeConviews(target, exclude)) target = nullptr;
    if (!target)
        StatusBar::displayImportantStr("Objects cannot be dropped on the Workspace");
    else
        StatusBar::displayReady();
    return target;
}

ContextView* ContextView::copySelectedObjects() {
    Owned<Collection> list(localSelectList());
    if (list->isEmpty()) return this;
    const std::string text = objectsText(list.get());
    if (currentDispDriver) currentDispDriver->setClipboardObjectsLength(text.c_str(), static_cast<int>(text.size()));
    unSelectAll();
    return this;
}

ContextView* ContextView::cutSelectedObjects() {
    if (!notRunning()) errorNumber(notWhileRunning);
    Owned<Collection> list(localSelectList());
    if (list->isEmpty()) return this;
    return cutObjectsIn(list.get());
}

ContextView* ContextView::pasteObjects() {
    if (!notRunning()) errorNumber(notWhileRunning);
    DispDriver* d = currentDispDriver;
    if (!d || !d->areClipboardObjectsAvailable()) return this;
    char* text = d->getClipboardObjects();
    ContextView* from = nullptr;
    Owned<RootContext> program(readObjectsText(text, from));
    sc_free(text);
    if (!pasteFunctionOf(program.get())) placeObjectsOf(program.get(), from);
    return this;
}

ContextView* ContextView::pasteDevicesFrom(MemStream* in) {
    if (!notRunning()) errorNumber(notWhileRunning);
    ContextView* from = nullptr;
    Owned<RootContext> program(readObjectsFrom(in, from));
    const char* name = in->fileName();
    placeObjectsOf(program.get(), from, name ? name : "(file)");
    return this;
}

// The user puts down the outline of the objects read; the work area under it takes them.
ContextView* ContextView::placeObjectsOf(RootContext* program, ContextView* from, const char* source) {
    if (!program || !from || program->numDevices() == 0) errNumberWithStr(invalidFormat, source);
    PackedPoint extent, at;
    const auto rects = from->frameOutline(extent);
    const bool one = rects.size() == 1;
    PackedPoint sized = extent;
    ContextView* target = placeOutline(rootContext(), rects, extent, at, one ? placeObjectPrompt : placeObjectsPrompt,
                                       nullptr, nullptr, one ? &sized : nullptr);
    if (!target) return nullptr;
    // A single object sized while it was placed takes that size.
    if (one && sized != extent)
        if (auto* f = dynamic_cast<DevCarrier*>(from->deviceAt(0))) f->visualExtent(sized);
    target->adoptObjectsOf(program, from, at);
    return target;
}

ContextView* ContextView::deleteObjects(Collection* list) {
    if (!notRunning()) errorNumber(notWhileRunning);
    std::vector<DevCarrier*> frames = framesInContextOrder(list);
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        DevCarrier* frame = *it;
        Owned<Collection> lines(Collection::new_());
        collectLinesAt(frame, lines.get());
        for (int i = lines->size() - 1; i >= 0; --i) ConViewUtils::deleteLine(static_cast<Connection*>(lines->at(i)));
        unSelectDevice(frame);
        NPortDevice* model = frame->device();
        const PackedPoint o = frame->outsideOrigin(), e = frame->outsideExtent();
        removeDevice(frame);
        frame->free();
        ConViewUtils::freeModel(model);
        if (model) model->free();
        displayAtSize(o, e);
    }
    computeBounds();
    setModified();
    return this;
}

}  // namespace qel
