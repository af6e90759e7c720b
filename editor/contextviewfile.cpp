// ContextView: its block of a program file. The block holds the view's extent and anchor
// point, the frames of the context's objects, every line with both of its ends and the
// front-to-back order of the frames. Everything placed is written relative to the anchor
// point. Numbers read are checked against what they name; an entry that names nothing
// is dropped with a caution and reading goes on.

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/lineend.h"
#include "editor/savedcoords.h"
#include "editor/workareacarrier.h"
#include "model/context.h"
#include "model/keptviews.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"

namespace qel {

// Turns a work area into text and back. Saving runs from saveToLevel into saveConfigurationOf,
// which looks up frames and lines in maps built for that one call. Reading is driven by keyword:
// getFrom hands a configuration to readConfiguration, whose ReadState is filled by readFrame and
// searched by readConnect, so a frame has to come before the lines that name it, and the stacking
// order after the frames it sorts. Both directions share anchorPt_, which is written first so that
// it is in force when the placed entries are read.
struct ContextView::ReadState {
    std::unordered_map<const NPortDevice*, DevCarrier*> frames;
    // The context's objects by number: a search per frame would make large programs
    // quadratic to read.
    std::unordered_map<std::int32_t, NPortDevice*> objects;
};

namespace {

// Builds one end of a line as the reader parses it: letter 'D', number 3 and pin 1 give "D3:1".
// Two 64-bit numbers of up to 20 characters each, with the letter, colon and terminator, need 43
// bytes, so the buffer holds any values.
std::string endText(char letter, long number, long pin) {
    char text[48];
    std::snprintf(text, sizeof text, "%c%ld:%ld", letter, number, pin);
    return text;
}

}  // namespace

// The map is a snapshot built afresh on each call and holds plain pointers, so it must not be kept
// across the removal of a frame. Views that are not object frames are left out.
std::unordered_map<const NPortDevice*, DevCarrier*> ContextView::framesByModel() const {
    std::unordered_map<const NPortDevice*, DevCarrier*> frames;
    frames.reserve(static_cast<std::size_t>(numDevices()));
    // Made for every paste and every work area built: the class record's chain answers
    // far sooner than the language's cast.
    for (int i = 0; i < numDevices(); ++i)
        if (View* v = deviceAt(i); v->isKindOf(DevCarrier::classRecord())) {
            // The unchecked cast is valid only because isKindOf has just accepted the view.
            auto* f = static_cast<DevCarrier*>(v);
            frames[f->device()] = f;
        }
    return frames;
}

// Fixes the anchor once; later calls change nothing. The first view supplies its pin centre if it
// is an object's frame, and otherwise the view's own outside origin serves.
void ContextView::keepAnchor() {
    if (anchorValid_) return;
    anchorValid_ = true;
    auto* first = numDevices() > 0 ? dynamic_cast<DevCarrier*>(deviceAt(0)) : nullptr;
    anchorPt_ = first ? first->pinCenter() : outsideOrigin();
}

// Writing

void ContextView::saveToLevel(Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    const auto in = static_cast<std::int16_t>(level + 1);
    saveExtentToLevel(writer, level);
    // getFrom reads this point back relative to the same origin(), so the two must go on using the
    // same base.
    putRelativePoint(writer->atPutName(at, "anchorPt"), anchorPt_, origin())->closeBlock();

    Context* context = contextModel();
    const int count = context ? context->numDevices() : 0;
    std::vector<NPortDevice*> objects;
    objects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) objects.push_back(context->deviceAt(i));
    saveConfigurationOf(objects, writer, level, false);

    // With fewer than two objects there is no order to record, and the keyword is left out
    // altogether.
    if (count < 2) return;
    std::unordered_map<const NPortDevice*, int> positions;
    for (int i = 0; i < count; ++i) positions.emplace(objects[static_cast<std::size_t>(i)], i);
    writer->atPutName(at, "stackingOrder");
    // Walks the views in their present order and writes each one's position in the context:
    // objects A, B, C whose views stand as C, A, B give 2 0 1. A view without a position here is
    // skipped without leaving a gap.
    for (int i = 0, written = 0; i < numDevices(); ++i) {
        auto* f = dynamic_cast<DevCarrier*>(deviceAt(i));
        const auto position = f ? positions.find(f->device()) : positions.end();
        if (position == positions.end()) continue;
        // Breaks the line before the 11th, 21st and further tenth-plus-one numbers. The test on
        // written keeps a break from coming before the first.
        if (written > 0 && written % 10 == 0) writer->newLineReally()->indent(in);
        writer->putLong(position->second);
        ++written;
    }
    writer->closeBlock();
}

// Serves both a whole context and a selection. In a whole save the reader resolves a 'D' number
// with context->deviceAt, so objects must then be in the context's own order, as saveToLevel
// passes them.
void ContextView::saveConfigurationOf(const std::vector<NPortDevice*>& objects, Stream* writer, int level,
                                      bool selection) {
    const auto at = static_cast<std::int16_t>(level);
    const auto in = static_cast<std::int16_t>(level + 1);
    Context* context = contextModel();
    const int count = static_cast<int>(objects.size());
    const auto frames = framesByModel();
    std::unordered_map<const NPortDevice*, int> positions;
    for (int i = 0; i < count; ++i) positions.emplace(objects[static_cast<std::size_t>(i)], i);
    // Keyed by destination end and pin, which is unique because an input holds one line. It lets
    // lines be written in the order of their destinations, whatever their order in lineList_, and
    // without a search of the list for every pin.
    std::map<std::pair<const LineEnd*, std::int16_t>, Connection*> intoInput;
    for (int i = 0; lineList_ && i < lineList_->size(); ++i) {
        auto* line = static_cast<Connection*>(lineList_->at(i));
        intoInput.emplace(std::make_pair(line->destDevice(), line->destPin()), line);
    }

    writer->atPutName(at, "configuration")->newLine();
    for (int i = 0; frameSaver && i < count; ++i) {
        NPortDevice* object = objects[static_cast<std::size_t>(i)];
        const auto frame = frames.find(object);
        if (frame == frames.end()) continue;
        // A whole save names the object by its identifier, which readFrame looks up; a selection
        // uses the position in the list, the same number its connect entries use.
        writer->atPutName(in, "devCarrierFor")->putLong(selection ? i : object->IDNumber())->newLine();
        frameSaver(frame->second, writer, level + 2, anchorPt_);
        writer->closeBlockAt(in);
    }
    // Writes the line that ends at the given pin, or nothing if the pin is free. A line from pin 1
    // of the third object to pin 2 of the first is written as D2:1 and D0:2, since objects count
    // from 0.
    auto connect = [&](const LineEnd* destination, std::int16_t pin, const std::string& to) {
        const auto found = intoInput.find({destination, pin});
        if (found == intoInput.end()) return;
        Connection* line = found->second;
        NPortDevice* source = endModel(line->sourceDevice());
        const auto position = positions.find(source);
        // A selection keeps only the lines among its objects.
        if (selection && position == positions.end()) return;
        // In a whole save, a source that is not among the objects is taken to be one of the
        // context's inputs, which count from 1.
        const std::string from = position != positions.end()
                                     ? endText('D', position->second, line->sourcePin())
                                     : endText('I', context->offsetOfInputBuffer(source), line->sourcePin());
        writer->atPutName(in, "connect")->putValue(from.c_str())->putValue(to.c_str())->newLine();
        line->saveToLevelRelativeTo(writer, level + 2, anchorPt_);
        writer->closeBlockAt(in);
    };
    // The pin loop runs from 0 up to and including numInputs(), so that number is the highest pin
    // and not the count of pins.
    for (int i = 0; i < count; ++i) {
        NPortDevice* object = objects[static_cast<std::size_t>(i)];
        const auto frame = frames.find(object);
        if (frame == frames.end()) continue;
        const LineEnd* end = frame->second;
        for (std::int16_t j = 0; j <= object->numInputs(); ++j) connect(end, j, endText('D', i, j));
    }
    // Lines into the context's outputs end at no object, so the loop above misses them. They are
    // reached through the window's pin views, which exist only with a carrier_, and a selection
    // leaves them out.
    for (std::int16_t n = 1; !selection && context && carrier_ && n <= context->numOutputs(); ++n)
        connect(carrier_->outputBufferAt(n), 1, endText('O', n, 1));
    writer->closeBlockAt(at);
}

// Reading

void ContextView::getFrom(const char* keyword, Stream* reader) {
    const std::string key = keyword;
    if (key == "anchorPt") {
        // Frames and lines already read were placed against the anchor in force: another
        // one now would make their offsets from it ones a frame cannot read back.
        if (anchorValid_)
            return cautionWithInt("line %d: ignoring a second anchor point", reader->keyLineNumber());
        CoordinateReader coordinates(reader);
        anchorPt_ = coordinates.nextPointRelativeTo(origin());
        anchorValid_ = true;
    } else if (key == "configuration") {
        readConfiguration(reader);
    } else if (key == "stackingOrder") {
        readStackingOrder(reader);
    } else if (key == "origin" || key == "geometry") {
        // A work area's place is its window's and is never written: the anchor is written
        // relative to the origin, so an origin taken here would move everything on the next
        // read, clamping what lies near the edge of the range. Only the extent is kept.
        const PackedPoint old = Rectangle::origin();
        // The superclass applies the whole value and the old position is then put back, so an
        // origin entry has no lasting effect on the place while a geometry entry still sets the
        // extent.
        super::getFrom(keyword, reader);
        Rectangle::origin(old);
    } else if (key == "bg") {
        // An older colour of the work area, no longer used.
    } else {
        super::getFrom(keyword, reader);
    }
}

// Takes the view's details from text blocks kept with the context instead of from the program
// file's stream. Blocks under other keys are passed over.
ContextView* ContextView::readKeptDetail() {
    const Context* context = contextModel();
    if (!context) return this;
    for (const KeptViewBlock& block : keptViewBlocks(context)) {
        if (block.key != "contextCarrier") continue;
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(block.inside.c_str())));
        while (const char* keyword = in->nextKey()) {
            if (std::strcmp(keyword, "detail") == 0) DepObject::getFrom(in.get());
            // Runs for every keyword, used or not, so that the next nextKey starts after the
            // closed block.
            in->findClosure();
        }
    }
    return this;
}

// Reads frames and lines into the view. Lines still pending from an earlier configuration are
// freed first, so pendingLines_ holds just those of the latest one.
void ContextView::readConfiguration(Stream* reader) {
    if (!pendingLines_) pendingLines_ = Collection::new_();
    pendingLines_->freeContents();
    // Starts with the frames the view already has, so an entry for an object that is already shown
    // is refused as a second frame.
    std::unique_ptr<ReadState> state(new ReadState{framesByModel(), {}});
    if (const Context* context = contextModel())
        for (int i = 0; i < context->numDevices(); ++i)
            state->objects.emplace(context->deviceAt(i)->IDNumber(), context->deviceAt(i));
    reading_ = state.get();
    // Clears reading_ on every way out, an exception included. Being declared after state, it is
    // destroyed before it, so the pointer is reset before the state it points to is freed.
    struct Done {
        ReadState*& reading;
        ~Done() { reading = nullptr; }
    } done{reading_};
    while (const char* keyword = reader->nextKey()) {
        const std::string key = keyword;
        if (key == "connect")
            readConnect(reader);
        else if (key == "devCarrierFor" || key == "viewFor")
            readFrame(reader);
        else
            cautionWithIntWithStr("line %d: ignoring unknown keyword '%s'", reader->keyLineNumber(), key.c_str());
        // Skips whatever an entry left unread, which is why readFrame and readConnect can return
        // early on a bad entry without losing the reader's place.
        reader->findClosure();
    }
    computeBounds();
    // Has an effect only if no anchor was in force. It must wait until the frames are attached,
    // because the first of them supplies the point; fixing it sooner would also shift the frames
    // still to be read.
    keepAnchor();
}

// Makes the frame for an object of the context, reads its contents, places it and attaches it.
// Each refusal comes before the frame is attached, so a dropped entry leaves the view unchanged.
void ContextView::readFrame(Stream* reader) {
    const int line = reader->keyLineNumber();
    const std::int64_t id = nextSavedInteger(reader);
    // The range is tested on the 64-bit value before narrowing: 4294967297 cut to 32 bits would
    // become 1 and could name the wrong object.
    const auto found = id >= 0 && id <= std::numeric_limits<std::int32_t>::max()
                           ? reading_->objects.find(static_cast<std::int32_t>(id))
                           : reading_->objects.end();
    NPortDevice* object = found == reading_->objects.end() ? nullptr : found->second;
    if (!object) {
        cautionWithIntWithStr("line %d: ignoring the frame of object %s: no object has that number", line,
                              std::to_string(id).c_str());
        return;
    }
    if (reading_->frames.count(object)) {
        cautionWithIntWithStr("line %d: ignoring a second frame of object %s", line, std::to_string(id).c_str());
        return;
    }
    Owned<DevCarrier> frame(frameMaker ? frameMaker(object) : nullptr);
    if (!frame) {
        cautionWithIntWithStr("line %d: ignoring the frame of object %s: it has no frame", line,
                              std::to_string(id).c_str());
        return;
    }
    static_cast<DepObject*>(frame.get())->getFrom(reader);
    // Its client view and pins take their places now: the lines read next start at them.
    frame->awake();
    // The frame has just read an offset from the anchor, so the anchor is added here: offset (10,
    // 20) with anchor (100, 50) gives (110, 70). The sums are made in 64 bits and then clamped, so
    // they cannot overflow. Without an anchor the numbers stand as read.
    if (anchorValid_) {
        CoordinateReader coordinates(reader);
        const PackedPoint o = frame->outsideOrigin();
        frame->outsideOrigin({coordinates.clamp(std::int64_t(o.x()) + anchorPt_.x()),
                              coordinates.clamp(std::int64_t(o.y()) + anchorPt_.y())});
    }
    // The pointer must be recorded before release() gives up the ownership that attachFrame takes
    // over.
    reading_->frames[object] = frame.get();
    attachFrame(frame.release());
}

// Resolves both ends, reads the line's points, and only then attaches it to pins. Until release()
// the line is owned here, so every drop frees it.
void ContextView::readConnect(Stream* reader) {
    const int lineNumber = reader->keyLineNumber();
    Context* context = contextModel();
    const Context::ConnectEnd from = Context::parseConnectEnd(reader->nextArg());
    const Context::ConnectEnd to = Context::parseConnectEnd(reader->nextArg());
    auto drop = [&](const char* why) { cautionWithIntWithStr("line %d: ignoring a line: %s", lineNumber, why); };
    if (!context) return drop("the work area shows no context");
    // The number is a position in the context's objects, not an identifier as in a frame entry. An
    // object whose frame was dropped gives null, and its lines are dropped in turn.
    auto frameAt = [&](std::int32_t k) -> DevCarrier* {
        if (k < 0 || k >= context->numDevices()) return nullptr;
        const auto found = reading_->frames.find(context->deviceAt(k));
        return found == reading_->frames.end() ? nullptr : found->second;
    };
    // A pin view of the context window: its own pins have the one pin 1.
    auto contextPin = [&](bool input, const Context::ConnectEnd& e) -> LineEnd* {
        const int count = input ? context->numInputs() : context->numOutputs();
        if (!carrier_ || e.number < 1 || e.number > count || e.pin != 1) return nullptr;
        const auto n = static_cast<std::int16_t>(e.number);
        return input ? carrier_->inputBufferAt(n) : carrier_->outputBufferAt(n);
    };
    auto known = [](char letter, const char* letters) { return letter && std::string(letters).find(letter) != std::string::npos; };
    if (!known(from.letter, "DIXY") || !known(to.letter, "DOXZ")) {
        cautionWithInt("line %d: unrecognized connection descriptor", lineNumber);
        return;
    }

    Owned<Connection> line(Connection::new_());
    bool pending = false;
    switch (from.letter) {
    case 'D': {
        DevCarrier* frame = frameAt(from.number);
        if (!frame) return drop("its source is no object with a frame");
        // A source pin past the object's last output drops the line, whereas a destination pin
        // past the last input keeps it as pending below.
        if (from.pin > context->deviceAt(from.number)->numOutputs()) return drop("its source pin is not there");
        line->sourceType(LineEndKind::device)->sourceDeviceAndPin(frame, from.pin);
        break;
    }
    case 'I': {
        LineEnd* pin = contextPin(true, from);
        if (!pin) return drop("its source is no input of the context");
        line->sourceType(LineEndKind::contextInput)->sourceDeviceAndPin(pin, from.pin);
        break;
    }
    default:
        // A missing end is held as plain numbers, since there is no view to point to; the line can
        // therefore not be attached now and becomes pending.
        line->sourceType(from.letter == 'X' ? LineEndKind::missingDevice : LineEndKind::missingInput)
            ->missingSourceDeviceAndPin(from.number, from.pin);
        pending = true;
    }
    switch (to.letter) {
    case 'D': {
        DevCarrier* frame = frameAt(to.number);
        if (!frame) return drop("its destination is no object with a frame");
        NPortDevice* object = context->deviceAt(to.number);
        if (to.pin > object->numInputs()) {
            // Kept for reconnection under the object's own number, never the pin's.
            line->destType(LineEndKind::missingDevice)->missingDestDeviceAndPin(object->IDNumber(), to.pin);
            pending = true;
        } else {
            line->destType(LineEndKind::device)->destDeviceAndPin(frame, to.pin);
        }
        break;
    }
    case 'O': {
        LineEnd* pin = contextPin(false, to);
        if (!pin) return drop("its destination is no output of the context");
        line->destType(LineEndKind::contextOutput)->destDeviceAndPin(pin, to.pin);
        break;
    }
    default:
        line->destType(to.letter == 'X' ? LineEndKind::missingDevice : LineEndKind::missingOutput)
            ->missingDestDeviceAndPin(to.number, to.pin);
        pending = true;
    }

    // The points are read before pending lines are set aside, so those keep their course too. With
    // no anchor in force the points count from (0, 0).
    line->getFromStream(reader, anchorValid_ ? anchorPt_ : PackedPoint(0, 0));
    // A pending line is stored without being attached to a pin or added to the view's lines.
    if (pending) {
        pendingLines_->add(line.release());
        return;
    }
    LineEnd* source = line->sourceDevice();
    LineEnd* destination = line->destDevice();
    // An input holds one line.
    if (destination->inputConnectionAt(line->destPin()) || !destination->atInputAttach(line->destPin(), line.get()))
        return drop("its destination pin has a line already");
    source->atOutputAttach(line->sourcePin(), line.get());
    // The end first: on a line read without points it makes the two that the start keeps.
    if (line->destType() == LineEndKind::device) line->endPt(destination->locationOfInput(line->destPin()));
    // Ends at objects are moved to where the pins really are, which overrides the points read.
    // Ends at the context's own pins keep theirs.
    if (line->sourceType() == LineEndKind::device) line->startPt(source->locationOfOutput(line->sourcePin()));
    Connection* added = line.release();
    addLine(added);
    lastLineExtent_ = extent();
    added->updateLineColor();
}

// Moves the named frames to places 0, 1, 2 and so on: views A, B, C with entries 2 0 1 become C,
// A, B. Frames not named end up behind those that are. It works on the frames present now, so the
// configuration must have been read already.
void ContextView::readStackingOrder(Stream* reader) {
    Context* context = contextModel();
    const auto frames = framesByModel();
    int place = 0;
    while (const char* token = reader->optionalArg()) {
        std::int64_t k = -1;
        // Starting from -1, k must both parse and fall within the context's objects before
        // deviceAt is called.
        const auto found = context && parseSavedInteger(token, k) && k >= 0 && k < context->numDevices()
                               ? frames.find(context->deviceAt(static_cast<int>(k)))
                               : frames.end();
        DevCarrier* frame = found == frames.end() ? nullptr : found->second;
        // Repeated numbers are not refused, so there can be more entries than views; the test on
        // place keeps moveTo within range. A rejected entry uses up no place.
        if (!frame || place >= numDevices()) {
            // Reports the reader's current line rather than the keyword's, as the entries can run
            // over several lines.
            cautionWithIntWithStr("line %d: ignoring the stacking entry %s", reader->lineNumber(), token);
            continue;
        }
        subViews()->moveTo(frame, place++);
    }
}

}  // namespace qel
