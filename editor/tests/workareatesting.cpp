/*
 * Sets up a work area that tests can fill with framed devices, context pins and lines, and for
 * input tests a nest of windows through which mouse messages reach it. WorkAreaTest makes the
 * driver, context and view; its helpers then add ends, and join ties two of them by asking each
 * end where its pin stands. While a test runs, the static frame hooks of ContextView point at
 * TestFrame, and TearDown puts the earlier ones back. WorkAreaInput hangs the same area in a
 * window tree and must take it out again before the base TearDown frees it.
 */
#include "editor/tests/workareatesting.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "editor/savedcoords.h"
#include "model/inbuffer.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/outbuffer.h"
#include "model/progfile.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/tooltip.h"

namespace qel {

QEL_DEFINE_CLASS(TestFrame, nullptr);
QEL_DEFINE_CLASS(ShowingWindow, nullptr);

namespace {

// Never below 1, so a device without pins still gets a frame 20 high. With 3 inputs and 1 output
// the answer is 3.
int rows(NPortDevice* d) { return std::max<int>({d->numInputs(), d->numOutputs(), 1}); }

// Tries pins 0 to last inclusive, 0 being the sequence pin. There is no distance limit, and on a
// tie the lower pin stays. When every pin is skipped the hit comes back with a null end.
template <class Find, class Skip>
PinHit nearest(TestFrame* f, PackedPoint p, int last, Find at, Skip skip) {
    PinHit hit;
    std::int32_t best = 0;
    for (std::int16_t k = 0; k <= last; ++k) {
        if (skip(k)) continue;
        const PackedPoint where = at(k);
        const std::int32_t d = pointDistSquared(p, where);
        // The null end marks that nothing has been found yet; without that test no distance could
        // beat the starting 0 of best.
        if (!hit.end || d < best) {
            best = d;
            hit = {f, k, where};
        }
    }
    return hit;
}

// The views are 20 high and start at 90 + 20n, so their middles stand at 100 + 20n: pin 1 covers
// 110 to 130, with its middle at 120. Outputs end at x = 600.
TermView* pinView(NPortDevice* buffer, ContextView* area, std::int16_t n, bool input) {
    auto* v = TermView::new_();
    if (input)
        v->asInput();
    else
        v->asOutput();
    v->model(buffer);
    v->context(area);
    v->outsideOrigin({input ? 0 : 570, 90 + 20 * n});
    v->outsideExtent({30, 20});
    return v;
}

}  // namespace

// The name must not be empty, as its first character is read. A file that cannot be opened gives
// an empty string and no error, so a mistyped name shows up only in what the caller does with the
// text.
std::string testFileText(const std::string& name) {
    std::ifstream in(name.front() == '/' ? name : std::string(testDataDir()) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

RootContext* readProgram(const std::string& text) {
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    RootContext* program = nullptr;
    // An error raised while reading leaves the guarded call before program is assigned, so it
    // stays null; the handler clears the error so that it does not reach the next check.
    escGuard([&] { program = ProgramFile::getContextFrom(in.get(), false); }, [](int) { errClear(); });
    return program;
}

ClassRecord* windowClassNamed(const char* name) {
    if (std::string_view(name) == "ContextView") return ContextView::classRecord();
    return programKindClassNamed(name);
}

TestFrame* TestFrame::for_(NPortDevice* device) {
    auto* f = TestFrame::new_();
    f->model(device);
    // The extra row keeps the last side pin 10 above the bottom edge: 3 rows give a height of 40
    // with pins at 10, 20 and 30.
    f->outsideExtent({40, static_cast<std::int16_t>(10 * (rows(device) + 1))});
    return f;
}

// Worked out from the present origin, so the pins follow a moved frame. For a frame at 100,50 that
// is 40 high, output 0 is at 120,90 and output 2 at 140,70. The pin number is not checked against
// the device.
PackedPoint TestFrame::locationOfOutput(std::int16_t pin) {
    const PackedPoint o = outsideOrigin();
    return pin == 0 ? PackedPoint(o.x() + 20, o.y() + outsideExtent().y()) : PackedPoint(o.x() + 40, o.y() + 10 * pin);
}

PackedPoint TestFrame::locationOfInput(std::int16_t pin) {
    const PackedPoint o = outsideOrigin();
    return pin == 0 ? PackedPoint(o.x() + 20, o.y()) : PackedPoint(o.x(), o.y() + 10 * pin);
}

// Records the call as text in place of drawing, in call order, for example "3 at 140,70 horizontal
// source".
void TestFrame::paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) {
    nubs.push_back(std::to_string(c) + " at " + std::to_string(p.x()) + "," + std::to_string(p.y()) +
                   (horizontal ? " horizontal" : " vertical") + (source ? " source" : " destination"));
}

void TestFrame::save(DevCarrier* frame, Stream* writer, int level, PackedPoint origin) {
    putRelativePoint(writer->atPutName(static_cast<std::int16_t>(level), "origin"), frame->outsideOrigin(), origin)
        ->closeBlock();
}

// As a real frame, an input that holds a line is offered only when all are asked for.
PinHit TestFrame::findInputNearestAllInputs(PackedPoint p, bool allInputs) {
    return nearest(this, p, device()->numInputs(), [&](std::int16_t k) { return locationOfInput(k); },
                   [&](std::int16_t k) { return !allInputs && inputConnectionAt(k); });
}

// No output is skipped, since one output can hold several lines.
PinHit TestFrame::findOutputNearest(PackedPoint p) {
    return nearest(this, p, device()->numOutputs(), [&](std::int16_t k) { return locationOfOutput(k); },
                   [](std::int16_t) { return false; });
}

Connection* TestFrame::lineNearWillModify(PackedPoint p, bool willModify) {
    return inner ? inner->lineNearWillModify(p, willModify) : nullptr;
}

// Numbers start at 1 and the vector at 0; a number out of range gives null, whereas the location
// methods use at() and throw.
LineEnd* TestCarrier::inputBufferAt(std::int16_t n) {
    return n >= 1 && n <= static_cast<int>(ins.size()) ? ins[n - 1] : nullptr;
}

LineEnd* TestCarrier::outputBufferAt(std::int16_t n) {
    return n >= 1 && n <= static_cast<int>(outs.size()) ? outs[n - 1] : nullptr;
}

// Seen from inside the area a context input is a source, so its view answers with its output 1; a
// context output answers with its input 1.
PackedPoint TestCarrier::locationOfInput(std::int16_t n) { return ins.at(n - 1)->locationOfOutput(1); }
PackedPoint TestCarrier::locationOfOutput(std::int16_t n) { return outs.at(n - 1)->locationOfInput(1); }

// Takes the first view in order of making that has no line yet and lies within reach, without
// comparing distances. The limit applies to the squared distance, so the reach is about 181 units.
PinHit TestCarrier::findOutputTermNearest(PackedPoint p) {
    for (TermView* v : outs)
        if (!v->inputConnectionAt(1) && pointDistSquared(p, v->locationOfInput(1)) < 32767)
            return {v, 1, v->locationOfInput(1)};
    return {};
}

PinHit TestCarrier::findInputTermNearest(PackedPoint p) {
    for (TermView* v : ins)
        if (pointDistSquared(p, v->locationOfOutput(1)) < 32767) return {v, 1, v->locationOfOutput(1)};
    return {};
}

void WorkAreaTest::SetUp() {
    KindTableTest::SetUp();
    driver = static_cast<WidgetDriver*>(WidgetDriver::new_()->install({800, 600}));
    driver->initializeScreenDriver();
    errorState.errorReporter = &cautions;
    // The hooks are static and outlive the fixture, so the old values are kept for TearDown.
    makerBefore = ContextView::frameMaker;
    saverBefore = ContextView::frameSaver;
    ContextView::frameMaker = [](NPortDevice* d) -> DevCarrier* { return TestFrame::for_(d); };
    ContextView::frameSaver = &TestFrame::save;
    ctx = make<Context>();
    area = ContextView::new_();
    // Views listed in areas are freed by TearDown, so a test must not free them itself.
    areas.push_back(area);
    area->model(ctx);
    area->carrier(&carrier);
}

void WorkAreaTest::TearDown() {
    for (ContextView* v : areas) v->free();
    for (TermView* v : carrier.ins) v->free();
    for (TermView* v : carrier.outs) v->free();
    ContextView::frameMaker = makerBefore;
    ContextView::frameSaver = saverBefore;
    // The recorder is a member of the fixture, so the error state must not keep pointing at it
    // after the test.
    errorState.errorReporter = Object::classRecord();
    driver->free();
    KindTableTest::TearDown();
}

// The cast is unchecked: it holds only while the kind table in use makes FakeKind objects for this
// name.
TestFrame* WorkAreaTest::object(PackedPoint o, int inputs, int outputs) {
    return frameOf(static_cast<FakeKind*>(IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("FORMULA"))), o, inputs,
                   outputs);
}

TestFrame* WorkAreaTest::frameOf(FakeKind* d, PackedPoint o, int inputs, int outputs) {
    ctx->addDevice(d);
    // The pin is added before the argument is evaluated, so the next name is asked for with the
    // new pin already in place.
    for (int i = 0; i < inputs; ++i) d->addInput()->name(d->nextInputName());
    for (int i = 0; i < outputs; ++i) d->addOutput()->name(d->nextOutputName());
    // The frame takes its height from the pin counts at this moment, so the pins have to be there
    // first.
    TestFrame* f = TestFrame::for_(d);
    f->outsideOrigin(o);
    f->attachTo(area);
    f->context(area);
    return f;
}

TermView* WorkAreaTest::contextInput() {
    ctx->addInput()->name(ctx->nextInputName());
    // The count after adding is the new pin's number. The view lands at index n - 1 of the
    // carrier's list only while all context inputs are made through this method.
    const std::int16_t n = ctx->numInputs();
    carrier.ins.push_back(pinView(ctx->inputBufferAt(n), area, n, true));
    return carrier.ins.back();
}

// An exception handler is counted among the outputs here, so it takes the next output number and
// shares the list of views; it is given no name.
TermView* WorkAreaTest::contextOutput(bool exception) {
    if (exception)
        ctx->addExceptionHandler();
    else
        ctx->addOutput()->name(ctx->nextOutputName());
    const std::int16_t n = ctx->numOutputs();
    carrier.outs.push_back(pinView(ctx->outputBufferAt(n), area, n, false));
    return carrier.outs.back();
}

// An end that is not a TestFrame is taken for a context pin. The path bends halfway: from 140,70
// to 300,110 it runs through 220,70 and 220,110.
Connection* WorkAreaTest::join(LineEnd* source, std::int16_t out, LineEnd* destination, std::int16_t in) {
    Connection* line = Connection::new_();
    line->sourceType(dynamic_cast<TestFrame*>(source) ? LineEndKind::device : LineEndKind::contextInput);
    line->destType(dynamic_cast<TestFrame*>(destination) ? LineEndKind::device : LineEndKind::contextOutput);
    line->sourceDeviceAndPin(source, out)->destDeviceAndPin(destination, in);
    const PackedPoint a = source->locationOfOutput(out), b = destination->locationOfInput(in);
    const int middle = (a.x() + b.x()) / 2;
    line->addPoint(a)->addPoint({middle, a.y()})->addPoint({middle, b.y()})->addPoint(b);
    // The expectation itself makes the connection, so removing it would leave the line unjoined. A
    // failure does not stop the helper.
    EXPECT_EQ(line->connectDevices(), line);
    area->addLine(line);
    return line;
}

std::string WorkAreaTest::saved(ContextView* v) const {
    Owned<MemStream> out(MemStream::new_());
    v->saveToLevel(out.get(), 0);
    return out->readBuffer() ? out->readBuffer() : "";
}

// The new view shares the context and the carrier with the first one, and is listed in areas so
// that TearDown frees it.
ContextView* WorkAreaTest::readInto(const std::string& block) {
    auto* v = ContextView::new_();
    areas.push_back(v);
    v->model(ctx);
    v->carrier(&carrier);
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(block.c_str()));
    static_cast<DepObject*>(v)->getFrom(in.get());
    return v;
}

std::string WorkAreaTest::pointsOf(const PolyLine* line) {
    std::string out;
    for (int i = 0; i < line->numPoints(); ++i)
        out += (i ? " " : "") + std::to_string(line->pointList()[i].x()) + "," + std::to_string(line->pointList()[i].y());
    return out;
}

ColorIndex WorkAreaTest::color(const char* name) { return driver->allocColorByName(name); }

// An input holds at most one line, while an output has a collection, which may be null when
// nothing is attached.
int WorkAreaTest::linesAt(TestFrame* f, bool input, std::int16_t pin) {
    if (input) return f->inputConnectionAt(pin) ? 1 : 0;
    const Collection* lines = f->outputConnectionsAt(pin);
    return lines ? lines->size() : 0;
}

void WorkAreaInput::SetUp() {
    WorkAreaTest::SetUp();
    clearPendingEvents();
    // Latches and current event are shared state, so what an earlier test left in them would carry
    // over.
    inputLatches = InputLatches{};
    inputLatches.windowActive = true;
    currentEvent = InputEvent{};
    toolkitHost(&host);
    DispDriver::eventPump(&pump);
    driver->createDefaultCursors();
    main = View::new_();
    main->outsideExtent({800, 600});
    main->attachTo(driver);
    client = View::new_();
    client->outsideExtent({800, 600});
    client->attachTo(main);
    host.client = client;
    window = ShowingWindow::new_();
    window->outsideExtent({700, 500});
    window->attachTo(client);
    window->shown = area;
    area->attachTo(window);
}

void WorkAreaInput::TearDown() {
    area->clearAnyTipNoCursorChange();
    // The selection list is static and would otherwise go on pointing at views that are about to
    // be freed.
    area->unSelectAll();
    // The areas must leave the tree first: LoopTestFree frees all it finds under main, and the
    // base TearDown frees the areas again from its own list.
    for (ContextView* v : areas) v->removeFromSuperView();
    main->removeFromSuperView();
    LoopTestFree(main);
    modelSession().runState = RunState::Stop;
    // Pump and host are members of this fixture, so both pointers are withdrawn before it is
    // destroyed.
    DispDriver::eventPump(nullptr);
    toolkitHost(nullptr);
    ToolTip::killBetweenTipTimer();
    clearPendingEvents();
    driver->clearCursorStack();
    // The handles die with the driver.
    std::fill(std::begin(stdCursors), std::end(stdCursors), nullptr);
    WorkAreaTest::TearDown();
}

// Frees children before their parent. The loop relies on a freed child leaving its parent's
// subViews; otherwise it would never end.
void WorkAreaInput::LoopTestFree(View* v) {
    while (v->subViews() && v->subViews()->size() > 0) LoopTestFree(static_cast<View*>(v->subViews()->lastElement()));
    v->free();
}

void WorkAreaInput::send(InputMessage m, InputMessageArgs a) { windowInputMessage(driver, m, a); }

// The count is read again after each event, so events queued while one is being handled are
// dispatched too.
void WorkAreaInput::dispatchAll() {
    while (pendingEventCount() > 0) {
        Sensor::readEvent();
        driver->processEvent();
    }
}

// Press and release are both queued before anything is dispatched, so a handler that reads events
// itself finds the release waiting.
void WorkAreaInput::click(PackedPoint p, int keyState) {
    send(InputMessage::leftButtonDown, {.point = p, .keyState = keyState});
    send(InputMessage::leftButtonUp, {.point = p, .keyState = keyState});
    dispatchAll();
}

// The path must hold at least one point, as the button is released at its last one.
void WorkAreaInput::sweep(PackedPoint from, const std::vector<PackedPoint>& path, int keyState) {
    send(InputMessage::leftButtonDown, {.point = from, .keyState = keyState});
    for (PackedPoint q : path) send(InputMessage::mouseMove, {.point = q, .keyState = keyState});
    send(InputMessage::leftButtonUp, {.point = path.back(), .keyState = keyState});
    dispatchAll();
}

void WorkAreaInput::moveTo(PackedPoint p, int keyState) {
    send(InputMessage::mouseMove, {.point = p, .keyState = keyState});
    dispatchAll();
}

// A set drops the order of selection, so tests can compare members only. A null list gives an
// empty set.
std::set<View*> WorkAreaInput::selected() const {
    std::set<View*> out;
    Collection* list = ContextView::selectList();
    for (int i = 0; list && i < list->size(); ++i) out.insert(static_cast<View*>(list->at(i)));
    return out;
}

}  // namespace qel
