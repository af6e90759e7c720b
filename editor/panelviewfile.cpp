// PanelView: its block of a program file. The panel writes its extent, then either that
// it is a carbon copy (and nothing else: it is rebuilt from its context's own panel) or
// its grid, its picture, one "widget" block per frame, naming the object by its place in
// the context and the kind's view the frame shows, and its background colour.

#include <cstring>
#include <string>

#include "editor/iconview.h"
#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "model/context.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scpath.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"

namespace qel {

namespace {

// The kinds of the old form show their detail view where an old file says "icon".
constexpr std::uint32_t oldFormMask = 0x10;

// Files of format 1.2 and older may name a picture this system cannot read; such a
// picture is dropped.
constexpr std::int32_t lastLenientPictureRevision = 12000;
constexpr int invalidPictureFormat = 729;

}  // namespace

// The order of the entries matters to the reader: the picture's mode precedes its file name, so it
// is already set when getFrom places the picture, and each widget's index and view kind come
// before the frame's own lines, as readWidget expects.
void PanelView::saveToLevel(Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    saveExtentToLevel(writer, level);
    if (carbonCopy_) {
        writer->atPutName(at, "carbonCopy")->closeBlock();
        return;
    }
    // The default is left out because a new panel starts with it; a block without this entry reads
    // back as 10.
    if (gridSize_ != defaultGridSize) writer->atPutName(at, "gridSize")->putLong(gridSize_)->closeBlock();
    if (pictureView_) {
        const char* word = pictureModeWord(pictureMode_);
        writer->atPutName(at, "pictureMode")->putValue(word ? word : "")->closeBlock();
        if (const char* name = pictureView_->fileName()) {
            // The name is written relative to the installation where that is possible, otherwise
            // as it stands. OwnedBlock releases the shortened name at the end of the scope.
            OwnedBlock<char> relative(sc_installrelpath(name, installBitmaps));
            writer->atPutName(at, "pictureImage")->putStr(relative ? relative.get() : name)->closeBlock();
        }
    }
    auto* context = dynamic_cast<Context*>(model());
    for (PanelCarrier* frame : frames()) {
        NPortDevice* object = frame->device();
        // The index is the object's place in the context, which readWidget hands to deviceAt(). A
        // frame without an object, or a panel without a context, gives -1 and stops the save with
        // an error instead of writing an entry that names no object.
        const int index = context && object ? context->offsetOf(object) : -1;
        if (index < 0) raiseNamed(this, NamedError::widgetModelInvalid);
        writer->atPutName(at, "widget")
            ->putLong(index)
            ->putValue(IPFiler::typeOfViewFor(frame->clientView(), object))
            ->newLine();
        frame->saveToLevel(writer, level + 1);
        writer->closeBlockAt(at);
    }
    DispDriver* d = currentDispDriver;
    // The colour is written only when a display with a colour table is there and it differs from
    // the default.
    if (d && d->colorTable() && backgroundColorIndex() != defaultBgIndex()) {
        writer->atPutName(at, "panelBg");
        d->saveColorTo(backgroundColorIndex(), writer);
        writer->closeBlock();
    }
}

// Handles one entry per call. Keywords not known here, such as those of the extent, go to the base
// class.
void PanelView::getFrom(const char* keyword, Stream* reader) {
    DispDriver* d = currentDispDriver;
    if (textIs(keyword, "widget")) {
        readWidget(reader);
    } else if (textIs(keyword, "carbonCopy")) {
        makeCarbonCopy();
        // With the flag set, the panel is saved again as a bare carbonCopy entry, without its
        // frames.
        carbonCopy_ = true;
    } else if (textIs(keyword, "gridSize")) {
        gridSize_ = reader->nextInt32();
    } else if (textIs(keyword, "panelBg")) {
        if (d && d->colorTable()) super::backgroundColorIndex(d->getColorFrom(reader));
    } else if (textIs(keyword, "pictureMode")) {
        const char* word = reader->nextArg();
        const int mode = pictureModeOfWord(word);
        // A negative mode means the word is not known. It raises an error before pictureMode_ is
        // touched.
        if (mode < 0) raiseNamed(this, NamedError::unknownPictureMode);
        pictureMode(mode);
    } else if (textIs(keyword, "pictureImage") || textIs(keyword, "pixmapImage") || textIs(keyword, "newPixmapImage")) {
        readPicture(keyword, reader);
    } else {
        super::getFrom(keyword, reader);
    }
}

// Builds a view of the named kind, puts it in a new frame on the panel, and only then reads the
// frame's own lines. The panel's model must already be a context, because the index is looked up
// there.
PanelView* PanelView::readWidget(Stream* reader) {
    auto* context = dynamic_cast<Context*>(model());
    if (!context) raiseNamed(this, NamedError::widgetModelInvalid);
    NPortDevice* object = context->deviceAt(reader->nextInt32());
    const char* word = reader->nextArg();
    std::string type = word ? word : "";
    // Changed before the lookup, so that both the class found below and the frame's clientType
    // follow the detail view.
    if ((object->optMask() & oldFormMask) && type == "icon") type = "detail";
    ClassRecord* cls = IPFiler::findClassTypeFor(type.c_str(), object);
    // A kind whose view is not built yet still shows, by the plain icon.
    if (!cls && type == "icon") cls = IconView::classRecord();
    // Neither a view nor a frame has been made at this point, so returning leaves nothing to
    // release.
    if (!cls) {
        cautionWithStr("ignoring a widget whose view (%s) is not built", type.c_str());
        return this;
    }
    auto* view = static_cast<View*>(cls->new_());
    if (auto* bevelled = dynamic_cast<View3d*>(view)) bevelled->borderWidth(0);
    if (auto* fields = dynamic_cast<TabVG*>(view)) fields->doWrap(false);
    if (auto* detail = dynamic_cast<PTabVG*>(view)) detail->onDetailView(false);
    view->model(object);
    PanelCarrier* frame = PanelCarrier::new_();
    frame->model(object);
    frame->clientType(type == "icon" ? panelClientIcon : type == "detail" ? panelClientDetail
                                                       : type == "panel" ? panelClientPanel
                                                                         : panelClientUnknown);
    frame->clientView(view);
    frame->initColorFonts();
    // Passes false because the frame's place is not known yet; it comes from the lines read next.
    addDevice(frame, false);
    static_cast<DepObject*>(frame)->getFrom(reader);
    // The place is noted before clientExtent() and put back after it, so fitting the frame to its
    // view cannot shift a position given by the file. A frame without one stays where the fitting
    // leaves it.
    const bool placed = frame->isRelativeOriginSet();
    const PackedPoint at = frame->outsideOrigin();
    frame->clientExtent(view->outsideExtent());
    if (placed) frame->outsideOrigin(at);
    // Comes last, when the view has its model, its frame and its final size.
    view->awake();
    return this;
}

PanelView* PanelView::readPicture(const char* keyword, Stream* reader) {
    const bool older = !textIs(keyword, "pictureImage");
    // The two older keywords carry their mode in their name. With pictureImage the mode set by an
    // earlier pictureMode entry stays in force.
    if (textIs(keyword, "pixmapImage")) pictureMode(pictureCentered);
    if (textIs(keyword, "newPixmapImage")) pictureMode(pictureActual);
    const char* word = reader->nextString(1);
    const std::string name = word ? word : "";
    int failed = 0;
    // The error is caught here so that its code can be judged. It is dropped only for an older
    // keyword, the code invalidPictureFormat and a load revision up to 12000: the same failure at
    // revision 12001, or under pictureImage at any revision, is raised again.
    escGuard([&] { attachImage(name.c_str()); }, [&](int code) { failed = code; });
    if (failed && !(older && failed == invalidPictureFormat &&
                    modelSession().loadRevision <= lastLenientPictureRevision))
        escRaise(failed);
    if (textIs(keyword, "newPixmapImage")) {
        // Both numbers are read even when the picture was dropped; otherwise they would remain in
        // the stream and be taken for the next entry.
        const int x = reader->nextInt32();
        const int y = reader->nextInt32();
        if (pictureView_) {
            pictureView_->outsideExtent(pictureView_->defaultExtent());
            pictureView_->outsideOrigin({x, y});
        }
    } else {
        coverWithPicture();
    }
    return this;
}

// Runs once the frames are in place. The Tab order is rebuilt only if adding or reading them left
// it stale.
Object* PanelView::awake() {
    computeBounds();
    if (fieldOrderStale_) computeFieldOrdering();
    return super::awake();
}

}  // namespace qel
