// Contexts: life cycle, the object list, identifiers and paths, unpacking, and the
// notices to the program explorer.

#include "model/context.h"

#include <limits>
#include <string_view>

#include "model/editorlinks.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/namespace.h"
#include "model/outbuffer.h"
#include "runtime/appearance.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/declsymtab.h"
#include "values/runsession.h"

namespace qel {

// A property's getter and setter share one C++ name, so a cast picks the overload for each; the
// setter's selector ends in a colon.
QEL_DEFINE_CLASS(Context, "@i@@@@@@@sCCCiii*CCC@Cii@@@",
                 QEL_METHOD("addDevice:", &Context::addDevice), QEL_METHOD("clear", &Context::clear),
                 QEL_METHOD("printObject", &Context::printObject),
                 QEL_METHOD("declaredVars", &Context::declaredVars),
                 // The handlers of a context's properties.
                 QEL_METHOD("isSecured", static_cast<bool (Context::*)() const>(&Context::isSecured)),
                 QEL_METHOD("isSecured:", static_cast<Context* (Context::*)(bool)>(&Context::isSecured)),
                 QEL_METHOD("trigMode", static_cast<std::int16_t (Context::*)() const>(&Context::trigMode)),
                 QEL_METHOD("trigMode:", static_cast<Context* (Context::*)(std::int16_t)>(&Context::trigMode)),
                 QEL_METHOD("nextIDNumber", static_cast<std::int32_t (Context::*)() const>(&Context::nextIDNumber)),
                 QEL_METHOD("nextIDNumber:", static_cast<Context* (Context::*)(std::int32_t)>(&Context::nextIDNumber)),
                 QEL_METHOD("popupTitle", static_cast<const char* (Context::*)() const>(&Context::popupTitle)),
                 QEL_METHOD("popupTitle:", static_cast<Context* (Context::*)(const char*)>(&Context::popupTitle)),
                 QEL_METHOD("showPopupTitle", static_cast<bool (Context::*)() const>(&Context::showPopupTitle)),
                 QEL_METHOD("showPopupTitle:", static_cast<Context* (Context::*)(bool)>(&Context::showPopupTitle)),
                 QEL_METHOD("showPopupBorder", static_cast<bool (Context::*)() const>(&Context::showPopupBorder)),
                 QEL_METHOD("showPopupBorder:", static_cast<Context* (Context::*)(bool)>(&Context::showPopupBorder)),
                 QEL_METHOD("popupMoveable", static_cast<bool (Context::*)() const>(&Context::popupMoveable)),
                 QEL_METHOD("popupMoveable:", static_cast<Context* (Context::*)(bool)>(&Context::popupMoveable)),
                 QEL_METHOD("popupTitleFG", static_cast<std::int32_t (Context::*)() const>(&Context::popupTitleFG)),
                 QEL_METHOD("popupTitleFG:", static_cast<Context* (Context::*)(std::int32_t)>(&Context::popupTitleFG)),
                 QEL_METHOD("popupTitleBG", static_cast<std::int32_t (Context::*)() const>(&Context::popupTitleBG)),
                 QEL_METHOD("popupTitleBG:", static_cast<Context* (Context::*)(std::int32_t)>(&Context::popupTitleBG)),
                 QEL_METHOD("popupTitleFont", static_cast<std::int32_t (Context::*)() const>(&Context::popupTitleFont)),
                 QEL_METHOD("popupTitleFont:",
                            static_cast<Context* (Context::*)(std::int32_t)>(&Context::popupTitleFont)),
                 QEL_METHOD("defPopupTitleFG", &Context::defPopupTitleFG),
                 QEL_METHOD("defPopupTitleBG", &Context::defPopupTitleBG),
                 QEL_METHOD("defPopupTitleFont", &Context::defPopupTitleFont),
                 QEL_METHOD("defPopupTitle", &Context::defPopupTitle),
                 QEL_METHOD("defPopupMoveable", &Context::defPopupMoveable),
                 QEL_METHOD("hasPanelView", &Context::hasPanelView));

namespace {

// Until `taken` is set the zeros stand in for the colours and the font.
struct PopupDefaults {
    bool taken = false;
    std::int32_t titleBG = 0;
    std::int32_t titleFG = 0;
    std::int32_t titleFont = 0;
};

// Shared by every context; taken from the drawing tables once there are some.
PopupDefaults& popupDefaults() {
    static PopupDefaults defaults;
    // With no drawing tables yet, this call returns the zeros and the next one looks again. Once
    // the values are taken the tables are not asked any more, so a context made earlier keeps the
    // zeros it copied in initialize().
    Appearance* tables = defaults.taken ? nullptr : currentAppearance();
    if (tables) {
        defaults.titleBG = tables->allocColorByName("Object Title");
        defaults.titleFG = tables->allocColorByName("Object Title Text");
        defaults.titleFont = tables->allocFontByPropertyName("Object Title Text");
        defaults.taken = true;
    }
    return defaults;
}

// Sets inferredState for a scope and puts the old value back however the scope ends.
class SuspendInference {
public:
    // Saves the state it finds instead of assuming one, so scopes can nest: an inner one puts back
    // inferenceSuspended, and only the outermost brings back the state from before.
    explicit SuspendInference(Context* context) : context_(context), saved_(context->inferredState()) {
        context_->inferredState(Context::inferenceSuspended);
    }
    ~SuspendInference() { context_->inferredState(saved_); }
    SuspendInference(const SuspendInference&) = delete;
    SuspendInference& operator=(const SuspendInference&) = delete;

private:
    Context* context_;
    std::int32_t saved_;
};

}  // namespace

// Gives nil both for nil and for an object of another kind, so callers can test the result alone.
// Subclasses of Context pass.
Context* asContext(Object* obj) {
    return obj && obj->isKindOf(Context::classRecord()) ? static_cast<Context*>(obj) : nullptr;
}

std::int32_t Context::defPopupTitleBG() { return popupDefaults().titleBG; }
std::int32_t Context::defPopupTitleFG() { return popupDefaults().titleFG; }
std::int32_t Context::defPopupTitleFont() { return popupDefaults().titleFont; }

// Life cycle

Object* Context::initialize() {
    // The lists come first: the base's pins are made through this class's addInputAt:.
    deviceList_ = Collection::new_();
    // Slot 0 starts out empty, which is why the loops over both buffer lists test each entry for
    // nil.
    inputBuffers_.assign(1, nullptr);
    outputBuffers_.assign(1, nullptr);
    NPortDevice::initialize();
    // The session's default is whatever a root context last passed to trigMode:, so a new context
    // starts in that mode.
    trigMode_ = modelSession().defaultTrigMode;
    popupTitleBG_ = defPopupTitleBG();
    popupTitleFG_ = defPopupTitleFG();
    popupTitleFont_ = defPopupTitleFont();
    return this;
}

Object* Context::free() {
    // Called first, while the name, the objects and the buffers can still be looked at.
    if (editorLinks().contextFreed) editorLinks().contextFreed(this);
    // Not put back, unlike in clear(): the state stays suspended through the rest of the teardown.
    inferredState_ = inferenceSuspended;
    // The loop goes over the addresses of the members, so that each is nil as soon as its object
    // is freed and later steps find no stale pointer.
    for (Object** part : {reinterpret_cast<Object**>(&nameSpace_), &contextCarrier_, &popupPanel_}) {
        if (*part) (*part)->free();
        *part = nullptr;
    }
    // The pins go too, so the lines to their objects need no cutting.
    freeObjects();
    freeBuffers();
    for (Object** part : {reinterpret_cast<Object**>(&deviceList_), &pCode_}) {
        if (*part) (*part)->free();
        *part = nullptr;
    }
    // After the objects: those that declared a variable withdrew it as they went.
    if (declaredVars_) declaredVars_->free();
    declaredVars_ = nullptr;
    inputBuffers_.clear();
    outputBuffers_.clear();
    sc_free(popupTitle_);
    popupTitle_ = nullptr;
    return NPortDevice::free();
}

// Each list owns its entries: the contents are freed first, then the list itself. All pointers end
// up nil, so a second call does nothing; free() and clear() both come here through freeObjects().
void Context::freeThreadState() {
    if (soloTask_) soloTask_->free();
    soloTask_ = nullptr;
    for (Collection** list : {&tasks_, &threads_, &threadStarts_}) {
        if (!*list) continue;
        (*list)->freeContents();
        (*list)->free();
        *list = nullptr;
    }
}

void Context::freeBuffers() {
    auto freeAll = [](auto& buffers) {
        // Taken out first: freeing a buffer tells its context, which must not find it.
        auto taken = std::move(buffers);
        // Back to the state initialize() left: a single empty slot 0.
        buffers.assign(1, nullptr);
        for (auto* buffer : taken)
            if (buffer) {
                // The qualified call goes straight to the base's setter, past any override, so the
                // buffer no longer knows this context when it is freed.
                buffer->NPortDevice::context(nullptr);
                buffer->free();
            }
    };
    freeAll(inputBuffers_);
    freeAll(outputBuffers_);
}

// A pin that stays needs the object inside that stands for it: a save or a run reads
// it, and the window's pin strips show it.
void Context::cutBufferLines() {
    // Pins are counted from 0 up to and including numOutputs(): a buffer with 2 outputs has pins
    // 0, 1 and 2 cut. An empty slot fails the loop's condition at once.
    for (InBuffer* buffer : inputBuffers_)
        for (std::int16_t n = 0; buffer && n <= buffer->numOutputs(); ++n) buffer->disconnectOutput(n);
    for (OutBuffer* buffer : outputBuffers_)
        for (std::int16_t n = 0; buffer && n <= buffer->numInputs(); ++n) buffer->disconnectInput(n);
}

// Empties the context but keeps its pins and their buffers. The lines must be cut before the
// objects go, or the buffers that stay would still be joined to freed objects. Inference is
// suspended until both steps are done.
Context* Context::clear() {
    const SuspendInference suspended(this);
    cutBufferLines();
    freeObjects();
    return this;
}

void Context::freeObjects() {
    // The error source may be any object, even a freed one: it is only followed when
    // it is one of the objects about to be freed.
    if (holds(errorState.errorSource)) clearErrorSource();
    // Tasks and threads go before the objects do, while the objects they may refer to still exist.
    freeThreadState();
    if (deviceList_) {
        // Emptied before freeing, so that the list never holds a freed object.
        Owned<Collection> taken(static_cast<Collection*>(deviceList_->copy()));
        // From here on the loops work on the copy; anything that asks this context for its objects
        // meanwhile finds none.
        deviceList_->clear();
        // Two passes: every object loses its context before the first is freed, so none of them
        // leads back here while its neighbours are being freed. For a user object inside the
        // program this is also what tells the explorer that it is gone.
        for (int i = 0; i < taken->size(); ++i) static_cast<NPortDevice*>(taken->at(i))->context(nullptr);
        for (int i = 0; i < taken->size(); ++i) taken->at(i)->free();
    }
    locked_ = false;
    // With no objects left no identifier is in use, so numbering starts again at 0.
    nextIDNumber_ = 0;
}

// Object list

Context* Context::addDevice(NPortDevice* device) {
    // Read before anything changes, since it decides three things: whether the list must be
    // searched for a duplicate, whether another context has to let go, and whether compiled code
    // is out of date.
    NPortDevice* former = device->context();
    // An object is in the list of its own context only.
    former == this ? deviceList_->addIfAbsent(device) : deviceList_->add(device);
    noteIfContext(device);
    // Given even to an object that is here already: one with identifier 3 added again while the
    // next number is 7 becomes 7.
    device->IDNumber(nextIDNumber_++);
    if (former != this) {
        // Must come before the new context is set, because removeDevice() sets the object's
        // context to nil. The object is in both lists for a moment.
        if (former) former->removeDevice(device);
        device->context(this);
        uncompile();
    }
    setModified();
    return this;
}

// Looks through this context's buffers, its objects and, by recursion, the contexts among them.
// Only addresses are compared and obj is never followed, so it may point to an object already
// freed. The context itself does not count as held.
bool Context::holds(const Object* obj) const {
    if (!obj) return false;
    for (const InBuffer* buffer : inputBuffers_)
        if (buffer && buffer == obj) return true;
    for (const OutBuffer* buffer : outputBuffers_)
        if (buffer && buffer == obj) return true;
    for (int i = 0; i < numDevices(); ++i) {
        const NPortDevice* device = deviceAt(i);
        if (device == obj) return true;
        if (const Context* inner = asContext(const_cast<NPortDevice*>(device)); inner && inner->holds(obj)) return true;
    }
    return false;
}

void Context::removeDevice(NPortDevice* device) {
    const Context* inner = asContext(device);
    // holds() leaves out the context it is asked of, so the removed object is compared separately.
    if (errorState.errorSource && (errorState.errorSource == device || (inner && inner->holds(errorState.errorSource))))
        clearErrorSource();
    device->context(nullptr);
    // The context is set to nil even when the object was not in the list; only a real removal
    // makes the compiled code stale and marks a change. The object is not freed here: addDevice()
    // uses this to move it elsewhere.
    if (deviceList_ && deviceList_->remove(device)) {
        uncompile();
        setModified();
    }
}

void Context::noteIfContext(const NPortDevice* device) {
    // The flag is only raised here, also for a context that is later removed, so read it as "may
    // hold contexts".
    if (asContext(device)) holdsContexts_ = true;
}

// Puts the new address in the old one's place, so the order of the list is kept. The old address
// is compared but not followed. The replacement may be a context where the former object was none,
// hence the note.
void Context::deviceMoved(const NPortDevice* from, NPortDevice* to) {
    noteIfContext(to);
    for (int i = 0; i < numDevices(); ++i)
        if (deviceList_->at(i) == from) deviceList_->atPut(i, to);
}

// Counts 0 when there is no list, as after free(), so the loops below simply do not run.
int Context::numDevices() const { return deviceList_ ? deviceList_->size() : 0; }

NPortDevice* Context::deviceAt(int position) const {
    // Positions count from 0: with three objects, 3 is refused against the range 0 to 2.
    if (position < 0 || position >= numDevices()) boundsErrorRange(position, 0, numDevices() - 1);
    return static_cast<NPortDevice*>(deviceList_->at(position));
}

int Context::offsetOf(const NPortDevice* device) const {
    for (int i = 0; i < numDevices(); ++i)
        if (deviceList_->at(i) == device) return i;
    // No valid position is negative, so -1 tells "not in this context" apart from the first
    // object, at 0.
    return -1;
}

// Searches from the end, deviceWithIDNumber() from the start. They differ only when objects share
// an identifier: if those at positions 1 and 5 both have 4, this one gives position 5 and the
// other position 1.
NPortDevice* Context::deviceWithID(std::int32_t id) const {
    for (int i = numDevices() - 1; i >= 0; --i)
        if (deviceAt(i)->IDNumber() == id) return deviceAt(i);
    return nullptr;
}

NPortDevice* Context::deviceWithIDNumber(std::int32_t id) const {
    for (int i = 0; i < numDevices(); ++i)
        if (deviceAt(i)->IDNumber() == id) return deviceAt(i);
    return nullptr;
}

Context* Context::nextIDNumber(std::int32_t id) {
    // Never at or below an identifier in use, which the next object would be given again.
    for (int i = 0; i < numDevices(); ++i) {
        const std::int32_t used = deviceAt(i)->IDNumber();
        // With objects 2 and 7, asking for 3 gives 8, while asking for 10 gives 10. An object with
        // the largest 32-bit value is passed over, since adding 1 to it would overflow.
        if (used >= id && used < std::numeric_limits<std::int32_t>::max()) id = used + 1;
    }
    nextIDNumber_ = id;
    return this;
}

// Counts a user object and also what it holds, at any depth of user objects. Three objects, one of
// them a user object with two inside, make 5. Other contexts count as one, whatever they contain.
int Context::numChildDevices() const {
    int count = numDevices();
    for (int i = 0; i < numDevices(); ++i)
        if (const Context* inner = asContext(deviceAt(i)); inner && inner->isUserObject())
            count += inner->numChildDevices();
    return count;
}

void Context::renumberContext() {
    // With criterion 4 the objects keep their present order; otherwise they are sorted first,
    // because the identifiers are taken from the positions.
    if (modelSession().reorderCriterion != 4) deviceList_->sortBy("xyPosn:");
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->IDNumber(i);
    // Identifiers now run from 0 without gaps, so the count is the first free one.
    nextIDNumber_ = numDevices();
    // Done after this level is numbered; a context among the objects numbers its own contents from
    // 0 again, so an identifier is unique only within one context.
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->renumberContext();
}

// Follows a path of user object names parted by slashes, one level per call. For "A/B/C" the slash
// is at 1, so "A" is looked up here and "B/C" is handed to the object found. Nil for a nil path or
// when a step has no match.
Context* Context::findContextNamed(const char* path) const {
    if (!path) return nullptr;
    const std::string_view whole = path;
    const auto cut = whole.find('/');
    const std::string_view first = whole.substr(0, cut);
    for (int i = 0; i < numDevices(); ++i) {
        Context* inner = asContext(deviceAt(i));
        if (!inner || !inner->isUserObject() || first != inner->name()) continue;
        if (cut == std::string_view::npos) return inner;
        // Later objects of the same name are not tried.
        return inner->findContextNamed(path + cut + 1);
    }
    return nullptr;
}

Context* Context::showAllContexts() {
    for (int i = 0; i < numDevices(); ++i) {
        Context* inner = asContext(deviceAt(i));
        if (!inner || !(inner->isUserObject() || inner->isUserFunction())) continue;
        // A context without a carrier has nothing to open, but the search still goes on inside it.
        if (Object* carrier = inner->contextCarrier()) msgSend(carrier, "open");
        inner->showAllContexts();
    }
    return this;
}

// The marks of the last traversal are reset on all objects and buffers first, since the walk along
// the lines can reach either. The caller owns the list returned; until then Owned frees it if the
// walk raises an error.
Collection* Context::createSoloDeviceListFrom(NPortDevice* device) {
    Owned<Collection> list(Collection::new_());
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->initTraverse();
    for (InBuffer* buffer : inputBuffers_)
        if (buffer) buffer->initTraverse();
    for (OutBuffer* buffer : outputBuffers_)
        if (buffer) buffer->initTraverse();
    device->addConnectedDevicesTo(list.get());
    return list.release();
}

// Moves the objects into the parent context and leaves this one empty, but not freed. Without a
// parent nothing happens. It is refused when an object takes its input from one of this context's
// own input buffers, which do not move along.
Context* Context::unSub() {
    auto* parent = asContext(context());
    if (!parent) return this;
    // Checked before anything moves, so a refusal leaves both contexts as they were.
    for (int i = numDevices() - 1; i >= 0; --i) {
        const NPortDevice* device = deviceAt(i);
        // Input 0 is checked like the numbered ones, so the loop runs up to and including
        // numInputs().
        for (std::int16_t n = 0; n <= device->numInputs(); ++n) {
            const NPortDevice* source = device->inputAt(n)->sourceDevice();
            if (source && source->isKindOf(InBuffer::classRecord()) && source->context() == this)
                raiseNamed(this, NamedError::cannotUnsubTerminals);
        }
    }
    while (numDevices() > 0) {
        NPortDevice* device = deviceAt(numDevices() - 1);
        // Taken off the list and given no context first, so that addDevice() sees an object
        // without a former context and does not call back here to remove it. Working from the end
        // means the last object gets the lowest new identifier in the parent.
        deviceList_->removeLast();
        device->context(nullptr);
        parent->addDevice(device);
    }
    return this;
}

Context* Context::transformIntoKind(ClassRecord* kind) {
    // The panel lets go of its model before the object is replaced, and is given the new one as
    // the last step, when everything else points to it.
    if (popupPanel_) msgSend(popupPanel_, "model:", 0);
    // After this the work is done on the result; the old object serves only as an address, to tell
    // the name space what moved.
    auto* result = static_cast<Context*>(transformInto(kind));
    for (InBuffer* buffer : result->inputBuffers_)
        if (buffer) buffer->contextMovedTo(result);
    for (OutBuffer* buffer : result->outputBuffers_)
        if (buffer) buffer->contextMovedTo(result);
    // The new object has a new address: the objects inside must point at it too.
    for (int i = 0; i < result->numDevices(); ++i) result->deviceAt(i)->contextMovedTo(result);
    // What found names in the old one looks again.
    DeclSymTab::namesMoved();
    if (result->nameSpace_) result->nameSpace_->valueMovedTo(this, result);
    if (result->popupPanel_) msgSend(result->popupPanel_, "model:", reinterpret_cast<Word>(result));
    return result;
}

NPortDevice* Context::context(NPortDevice* newContext) {
    NPortDevice* former = context();
    // Only user objects show up in the explorer, and setting the same context again is no news.
    const bool told = editorLinks().explorer && isUserObject() && former != newContext;
    // Found only when asked for: the walk up is as long as the nesting is deep.
    NPortDevice* formerRoot = told ? rootContext() : nullptr;
    // The former root had to be found before this line, which changes the link that the walk up
    // follows.
    NPortDevice::context(newContext);
    if (!told) return this;
    if (newContext) {
        // Only contexts within the running session's program are reported. A move by addDevice()
        // passes through nil, so the explorer hears of the removal first and then of the addition.
        if (rootContext() && rootContext() == processSession().program)
            notifyExplorer("userObjectAdded:toParentContext:", this, newContext);
    } else if (formerRoot && formerRoot == processSession().program) {
        notifyExplorer("userObjectRemoved:", this);
    }
    return this;
}

NPortDevice* Context::name(const char* text) {
    // Stored before the notice goes out, so an explorer that asks for the name gets the new one.
    NPortDevice::name(text);
    if (editorLinks().explorer) notifyExplorer("contextRenamed:", this);
    return this;
}

// Each caller here has already checked that there is an explorer. The objects travel as plain
// machine words, which is what a message takes.
void Context::notifyExplorer(const char* selector, Object* a1, Object* a2) const {
    msgSend(editorLinks().explorer, selector, reinterpret_cast<Word>(a1), reinterpret_cast<Word>(a2));
}

Context* Context::contextCarrier(Object* carrier) {
    // The former carrier is not freed on replacement; free() frees the one held at the end. The
    // same goes for the popup panel.
    contextCarrier_ = carrier;
    return this;
}

Context* Context::popupPanel(Object* panel) {
    popupPanel_ = panel;
    return this;
}

Context* Context::hTreeItem(std::int32_t item) {
    hTreeItem_ = item;
    return this;
}

// Settings

Context* Context::trigMode(std::int16_t mode) {
    trigMode_ = mode;
    // Only contexts created afterwards take up the new default; those that exist keep their own
    // mode.
    if (isRootContext()) modelSession().defaultTrigMode = mode;
    return this;
}

Context* Context::isExecuting(bool flag) {
    isExecuting_ = flag;
    return this;
}

Context* Context::compiled(bool flag) {
    compiled_ = flag;
    return this;
}

Context* Context::inferredState(std::int32_t state) {
    inferredState_ = state;
    return this;
}

// Without a title of its own a popup shows the context's name, and so follows a renaming.
const char* Context::popupTitle() const { return popupTitle_ ? popupTitle_ : name(); }

Context* Context::popupTitle(const char* text) {
    sc_free(popupTitle_);
    // The context keeps its own copy. Nil brings the name back as the title, whereas an empty text
    // is a title and shows as empty.
    popupTitle_ = text ? sc_strdup(text) : nullptr;
    return this;
}

Context* Context::canTimeSlice(bool flag) {
    canTimeSlice_ = flag;
    return this;
}

Context* Context::threads(Collection* list) {
    // The context owns the list: a replaced one is freed with its contents. Passing the present
    // list again must not free it, as it stays in use.
    if (threads_ && threads_ != list) {
        threads_->freeContents();
        threads_->free();
    }
    threads_ = list;
    return this;
}

// Fan-out

NPortDevice* Context::clearBreakpoints() {
    // A context among the objects runs this same method, so the whole nesting below is covered;
    // the context's own breakpoints come last.
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->clearBreakpoints();
    return NPortDevice::clearBreakpoints();
}

NPortDevice* Context::clearCurrentHilight() {
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->clearCurrentHilight();
    return NPortDevice::clearCurrentHilight();
}

NPortDevice* Context::clearHilight() {
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->clearHilight();
    return NPortDevice::clearHilight();
}

void Context::goodBye() {
    // The objects are told before the context itself.
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->goodBye();
    NPortDevice::goodBye();
}

NPortDevice* Context::updateAllExecutedHighlight() {
    // Here the context comes first and its objects after it.
    NPortDevice::updateAllExecutedHighlight();
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->updateAllExecutedHighlight();
    return this;
}

Context* Context::clearAllExecutedHighlight() {
    // Run at every entry of a compiled context: an object not marked is passed over.
    const int n = numDevices();
    for (int i = 0; i < n; ++i) {
        // Reads the list directly, without the range check of deviceAt(), because this runs so
        // often.
        auto* d = static_cast<NPortDevice*>(deviceList_->at(i));
        d->clearExecutedHighlight();
    }
    return this;
}

Object* Context::declareVar() {
    // Passes the request on to the objects only; the base's version is not called. undeclareVar()
    // does the same.
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->declareVar();
    return this;
}

Object* Context::undeclareVar() {
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->undeclareVar();
    return this;
}

void Context::suspendInitiators() {
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->suspendInitiators();
}

void Context::findAndBindToSymFunc() {
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->findAndBindToSymFunc();
}

void Context::isImported(bool flag) {
    isImported_ = flag;
    // The flag is handed down once, now: an object added later does not get it from here.
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->isImported(flag);
}

}  // namespace qel
