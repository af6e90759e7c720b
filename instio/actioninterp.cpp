/*
 * Executes a driver's compiled action lists: byte-coded statements that compute on an operand
 * stack, read and write component records in place inside the driver image, and talk to the
 * instrument over the bus. An entry such as setNumber, get or recallState leads to runProtected,
 * which makes a fresh Run (stack, waiting output, flags) for a component; runList then calls step
 * on a Code cursor until the end statement. Output gathers in the Run and goes out by flush, which
 * has to come before reads, bus commands and nested SET or GET lists so that the instrument sees
 * things in program order. The current component, line, nesting depth, statement count and FOR
 * levels belong to the interpreter and are shared by its nested runs. Failures raise numbered
 * driver messages through fail, which takes the device, component and line from that shared state.
 */
#include "instio/actioninterp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "instio/actionformat.h"
#include "instio/drivermessage.h"
#include "runtime/errors.h"

namespace qel {

namespace {

namespace comp = cid::component;

// Values the operand stack holds at once; push raises 1058 for the 21st.
constexpr std::size_t kStackSize = 20;
// kForStart refuses a loop once 19 levels are open, so 19 FOR loops nest and the twentieth raises
// 1144.
constexpr std::size_t kForLevels = 20;
// Most bytes that wait in a Run's output. A statement that would go beyond it makes output() send
// what waits first.
constexpr std::size_t kOutputSize = 510;
constexpr std::size_t kTextLimit = 32000;
// The trigonometric operations work in degrees: sine, cosine and tangent multiply their argument
// by kDegree, and the inverse functions multiply their result by kRadian.
constexpr double kDegree = 0.017453292519943295;
constexpr double kRadian = 57.29577951308232;

// Statement codes as they stand in a list. The names ending in Inline are followed by a mode byte
// telling where the operand or target is found, while their twins without it take the operand from
// the stack. The codes of computations (1 to 9, 60 to 63, 70 to 84, 89 to 95, 130 to 137) have no
// names here: step passes what it does not know to arithmetic, which raises 1134 for the rest.
enum Op : std::uint8_t {
    kEndActions = 13, kOutputTable = 14, kOutput = 15, kEnter = 21, kSet = 26, kGet = 27, kFlush = 33,
    kGosub = 34, kInvalidateAll = 35, kInvalidate = 36, kValidateAll = 37, kValidate = 38, kDontCare = 39,
    kSelectInline = 42, kEndSelect = 43, kEndIf = 44, kElse = 45, kIfInline = 49, kGoto = 50, kFetchInline = 51,
    kStoreInline = 52, kDup = 100, kSwap = 101, kDrop = 102, kRot = 105, kOver = 106, kPick = 107,
    kPokeInitial = 108, kSkipEol = 118, kSkipErrorCheck = 119, kLoop = 121, kExitIfInline = 122, kEndLoop = 123, kIsValid = 152,
    kIsInvalid = 153, kIsDontCare = 154, kFetch = 158, kIf = 161, kExitIf = 162, kSelect = 163, kStoreStack = 181,
    kStoreComponent = 186, kFor = 226, kNext = 227, kForStart = 228, kLine = 229, kPushStack = 233,
    kPushNumber = 234, kPushText = 235, kPushSelf = 236, kPushLive = 239, kPushPanelMode = 240,
    kPushRecalling = 242, kPushComponent = 244, kPushValue = 247,
    kWaitTimeInline = 28, kWaitTime = 164, kBits = 103, kCodegen = 110, kEnable = 116, kDisable = 117,
    kFileExists = 167, kStoreAddress = 182, kStoreSubAddress = 183, kStoreLive = 184, kStoreTimeout = 185,
    kStoreElement = 187, kStoreElement2 = 188, kPushAddress = 237, kPushSubAddress = 238, kPushAuto = 241,
    kPushTimeout = 243, kPushElement = 245, kPushElement2 = 246, kPushInfinite = 252,
    kWaitSpollInline = 29, kTrigger = 30, kSpoll = 31, kClear = 32, kRemote = 140, kLocal = 141,
    kLocalLockout = 142, kAbort = 143, kWaitSpoll = 165, kWaitSpollTimeout = 166, kEnterArray = 23, kOutputArray = 16, kMatScale = 104,
    kShow = 40, kHide = 41, kNotifyInline = 109, kNotify = 159,
    kUploadInline = 150, kDownloadInline = 151, kDownload = 156, kUpload = 157,
    // A component of another loaded driver.
    kSetRemote = 53, kGetRemote = 54, kStoreRemote = 189, kStoreRemoteElement = 190, kStoreRemoteElement2 = 191,
    kPushRemoteOrdinal = 231, kPushRemote = 248, kPushRemoteElement = 249, kPushRemoteElement2 = 250,
    kPushRemoteValue = 251,
};

// Array transfer formats: their codes and element sizes; 100 more stops at END.
enum ArrayFormat { kAscii = 1, kInt16 = 2, kInt32 = 4, kReal32 = 5, kReal64 = 8 };
// Added to the format code of ENTER ARRAY: 105 reads kReal32 elements until END. enterArray takes
// it off again; outputArray does not know it and raises 1134 for such a code.
constexpr int kStopAtEnd = 100;

// Meant for the binary formats. kAscii would get 8 as well, so callers branch on it first.
int elementSize(int format) { return format == kInt16 ? 2 : format == kInt32 || format == kReal32 ? 4 : 8; }

// Pushed by kPushAuto and kPushInfinite. On the stack they are plain numbers, so computations,
// comparisons and stores treat them like any other.
constexpr double kAuto = 3.141592653589793e17;
constexpr double kInfinite = 9.9e37;

// The byte before an inline operand or target. readOperand takes 201 to 206, 214 and 215,
// componentTarget takes 201 to 203 and 214, and settingTarget takes 207 to 209 and 213; a mode
// that the reader in question does not take raises 1134.
enum Mode : std::uint8_t {
    kModeComponent = 201, kModeDefault = 202, kModeStack = 203, kModeNumber = 204, kModeText = 205, kModeSelf = 206,
    kModeAddress = 207, kModeSubAddress = 208, kModeLive = 209, kModeTimeout = 213, kModeRemote = 214,
    kModeRemoteOrdinal = 215,
};

// The instrument settings STORE reaches, by its target mode, and the assignment of each.
struct SettingTarget {
    std::uint8_t mode;
    // The statement code that storeSetting switches on, so that an inline STORE and the stack form
    // share one path.
    std::uint8_t assignment;
};
constexpr SettingTarget kSettingTargets[] = {
    {kModeAddress, kStoreAddress}, {kModeSubAddress, kStoreSubAddress}, {kModeLive, kStoreLive}, {kModeTimeout, kStoreTimeout},
};

// Null means the mode names no instrument setting; kStoreInline then tries it as a component
// target.
const SettingTarget* settingTarget(std::uint8_t mode) {
    for (const SettingTarget& t : kSettingTargets) {
        if (t.mode == mode) return &t;
    }
    return nullptr;
}

// Kept in the record byte called kAlways255, which does change despite its name, and in the first
// byte of a component's slot in a saved state.
enum Validity : std::uint8_t { kValid = 1, kDontCareValidity = 2, kInvalid = 255 };

}  // namespace

// The code of one action list, read only within it.
class ActionInterpreter::Code {
public:
    // Positions and jump targets count from the byte after the record's header of kActionCode
    // bytes. The cursor keeps a view of the record, not a copy, so the list's bytes have to stay
    // in place while it runs.
    Code(const ActionInterpreter& in, std::span<const std::uint8_t> record)
        : in_(in), code_(record.subspan(cid::kActionCode)) {}
    std::size_t pos = 0;
    std::uint8_t u8() { return *need(1); }
    std::uint16_t u16() { return cidU16(need(2)); }
    std::int16_t i16() { return cidI16(need(2)); }
    double f64() { return cidF64(need(8)); }
    // Reads a text ended by a zero byte and leaves the cursor after that byte. The need(0) takes
    // no bytes but checks that the cursor is within the list, which the length given to memchr
    // relies on; a text without its zero raises 1067.
    std::string text() {
        const std::uint8_t* start = need(0);
        const void* nul = std::memchr(start, 0, code_.size() - pos);
        if (nul == nullptr) in_.fail(1067);
        const std::size_t n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - start);
        pos += n + 1;
        return {reinterpret_cast<const char*>(start), n};
    }
    void jump(std::size_t target) {
        // A target equal to the size is let through: it is the end of the list, and the next read
        // there raises 1067 in need().
        if (target > code_.size()) in_.fail(1067);
        pos = target;
    }
    // A FORMAT image: its length, and when not 0 an item count and the items; empty for
    // none.
    std::span<const std::uint8_t> format() {
        // The count byte is not part of the length, hence the 1 added: a length of 12 takes 13
        // bytes, the count first, which is the form readFormatItems expects.
        const std::uint16_t length = u16();
        if (length == 0) return {};
        return {need(1u + length), 1u + length};
    }

private:
    const std::uint8_t* need(std::size_t n) {
        // The subtraction is unsigned and wraps to a huge number when pos lies beyond the end, so
        // the first test alone would pass; the second one catches that case.
        if (code_.size() - pos < n || pos > code_.size()) in_.fail(1067);
        const std::uint8_t* p = code_.data() + pos;
        pos += n;
        return p;
    }
    const ActionInterpreter& in_;
    std::span<const std::uint8_t> code_;
};

ActionInterpreter::ActionInterpreter(CidImage& image, DriverBus& bus, std::string device)
    : img_(image), bus_(bus), device_(std::move(device)) {}

// The component named is the one whose list is running, or none outside such a run, which need not
// be the one the failing statement touched. failForComponent names the latter.
void ActionInterpreter::fail(int code) const {
    raiseDriverMessage(code, device_, component_ ? img_.componentName(component_) : "", line_);
}

// Ordinals in a list are plain numbers, so the methods here reach records through this check. It
// gives a writable pointer even from const methods, because readers and writers share it; the
// pointer goes straight into the driver image.
std::uint8_t* ActionInterpreter::componentRecord(int ord) const {
    if (!img_.isComponent(ord)) fail(1069);
    return const_cast<CidImage&>(img_).record(ord).data();
}

int ActionInterpreter::resolve(int ord) const {
    // In a list -1 stands for the component whose list is running. A run started with component 0
    // has none, so such a reference raises 1069. Other ordinals pass through unchecked, as
    // componentRecord tests them on use.
    if (ord != -1) return ord;
    if (component_ == 0) fail(1069);
    return component_;
}

// The compiled reference names the component and a Text component of this driver that
// holds the other driver's device name.
ActionInterpreter::ComponentRef ActionInterpreter::remote(Code& code) const {
    // The device name is looked up when the statement runs, so changing the holder's text makes
    // the same statement reach another driver. The result pairs the other interpreter with an
    // ordinal of its image; callers must use that ordinal with r.in, since it means nothing in
    // this driver's image.
    const std::string name = code.text();
    const int holder = code.i16();
    if (componentRecord(holder)[comp::kType] != cid::kString) fail(1070);
    const std::string device = text(holder);
    ActionInterpreter* other = findDriver ? findDriver(device) : nullptr;
    if (!other) raiseDriverMessage(1141, device, "", line_);
    if (name.size() > 25) fail(1071);
    const int ord = other->img_.findComponentIgnoringCase(name);
    if (ord == 0) raiseDriverMessage(1000, name, other->device_, line_);
    return {other, ord};
}

// Values ------------------------------------------------------------------------------

double ActionInterpreter::number(int component) const {
    // For discrete, integer and continuous components the field kMaxLength holds the current
    // value, 2 bytes signed or an 8-byte double; for a text it is the greatest length. Texts and
    // arrays raise 1070.
    const std::uint8_t* r = componentRecord(component);
    switch (r[comp::kType]) {
    case cid::kDiscrete:
    case cid::kInteger: return cidI16(r + comp::kMaxLength);
    case cid::kContinuous: return cidF64(r + comp::kMaxLength);
    default: fail(1070);
    }
}

// A null value selects the message about a wrong type, otherwise the one about an undefined
// discrete value. Both name the component passed in, not the running one.
void ActionInterpreter::failForComponent(int code, int component, const char* value) const {
    char text[200];
    const std::string name = img_.componentName(component);
    if (value) std::snprintf(text, sizeof text, "Undefined discrete value %s for component %.25s in device %.16s", value, name.c_str(), device_.c_str());
    else std::snprintf(text, sizeof text, "Improper type for component %.25s in device %.16s", name.c_str(), device_.c_str());
    raiseDriverText(code, text, line_);
}

// A discrete component gives the name of its current value rather than its number. The index is
// read unsigned, so a stored -1 becomes 65535 and raises 1006 like an index past the last name.
// Numbers are written plainly, a continuous one with up to 16 significant digits.
std::string ActionInterpreter::text(int component) const {
    const std::uint8_t* r = componentRecord(component);
    switch (r[comp::kType]) {
    case cid::kString: return reinterpret_cast<const char*>(r + cidU16(r + comp::kInitial));
    case cid::kDiscrete: {
        const std::uint16_t index = cidU16(r + comp::kMaxLength);
        const std::vector<std::string> names = img_.valueNames(component);
        if (index >= names.size()) failForComponent(1006, component, std::to_string(index).c_str());
        return names[index];
    }
    case cid::kInteger: return std::to_string(cidI16(r + comp::kMaxLength));
    case cid::kContinuous: {
        char number[40];
        std::snprintf(number, sizeof number, "%.16G", cidF64(r + comp::kMaxLength));
        return number;
    }
    default: failForComponent(1004, component);
    }
}

std::vector<double> ActionInterpreter::elements(int component) const {
    const std::uint8_t* r = componentRecord(component);
    const bool ints = r[comp::kType] == cid::kIntArray;
    if (!ints && r[comp::kType] != cid::kRealArray) fail(1070);
    // The count is kept in the record, which a driver file could fill with anything.
    const std::size_t most = std::size_t{cidU16(r + comp::kRows)} * cidU16(r + comp::kColumns);
    // The stored count is taken as signed: a negative one becomes 0, and one beyond rows times
    // columns is cut to that. A 2 by 5 array with a count of 70 gives 10 values.
    const std::size_t n = std::min<std::size_t>(std::max<std::int32_t>(static_cast<std::int32_t>(cidU32(r + comp::kCount)), 0), most);
    const std::uint8_t* from = valueAt(component);
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = ints ? cidI16(from + 2 * i) : cidF64(from + 8 * i);
    return values;
}

// Takes count values from the start of a 1-based row, whatever the array's element count says.
// Elements lie row after row, so row 3 of a 4-column integer array begins at byte 2 * 4 * 2 = 16.
std::vector<double> ActionInterpreter::rowElements(int component, int row, int count) const {
    const std::uint8_t* r = componentRecord(component);
    const bool ints = r[comp::kType] == cid::kIntArray;
    const int columns = cidU16(r + comp::kColumns);
    if ((!ints && r[comp::kType] != cid::kRealArray) || row < 1 || row > cidU16(r + comp::kRows) || count < 0 || count > columns)
        fail(1070);
    const std::uint8_t* from = valueAt(component) + static_cast<std::size_t>(row - 1) * columns * (ints ? 2 : 8);
    std::vector<double> values(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = ints ? cidI16(from + 2 * i) : cidF64(from + 8 * i);
    return values;
}

std::uint8_t ActionInterpreter::validity(int component) const { return componentRecord(component)[comp::kAlways255]; }

// Arrays have no single value and raise 1059; fetchValueOrElement is the way to read one of their
// elements with indexes from the stack. A discrete component comes as its number, not its name.
ActionValue ActionInterpreter::fetch(int ord) const {
    const std::uint8_t* r = componentRecord(ord);
    const std::uint8_t type = r[comp::kType];
    if (type == cid::kString) return ActionValue::ofText(text(ord));
    if (type == cid::kIntArray || type == cid::kRealArray) fail(1059);
    return ActionValue::ofNumber(number(ord));
}

// The inverse of what text() does for a discrete component: the 0-based place of the name among
// the value names, compared exactly, letter case included. An unknown name raises 1005.
double ActionInterpreter::valueIndex(int ord, const std::string& name) const {
    if (componentRecord(ord)[comp::kType] != cid::kDiscrete) failForComponent(1004, ord);
    const std::vector<std::string> names = img_.valueNames(ord);
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) failForComponent(1005, ord, name.c_str());
    return static_cast<double>(at - names.begin());
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The range is tested after
// rounding: 32767.4 passes as 32767, while 32767.5 becomes 32768 and raises 1066. The test is
// written negated so that NaN fails it too.
std::int16_t ActionInterpreter::toInt16(double v) const {
    const double r = std::round(v);
    if (!(r >= -32768.0 && r <= 32767.0)) fail(1066);
    return static_cast<std::int16_t>(r);
}

// A component set to "don't care" stays so even when it receives a value. The mask 0x18 takes off
// both marks that recallState and the invalidating statements leave, 0x08 and 0x10, since the
// value is now current.
void ActionInterpreter::markValid(int ord) {
    std::uint8_t* r = componentRecord(ord);
    if (r[comp::kAlways255] != kDontCareValidity) r[comp::kAlways255] = kValid;
    r[comp::kFlags] = static_cast<std::uint8_t>(r[comp::kFlags] & ~0x18);
    post(ord);
}

void ActionInterpreter::post(int ord) const {
    if (posted) posted(ord);
}

void ActionInterpreter::store(int ord, const ActionValue& v) {
    std::uint8_t* r = componentRecord(ord);
    const std::uint8_t type = r[comp::kType];
    // Texts go to text components and numbers to the others, with no conversion between them. An
    // array passes this test with a number and then raises 1059 in the switch, as it needs an
    // element's place.
    if ((type == cid::kString) != v.isText()) fail(1070);
    switch (type) {
    case cid::kDiscrete:
    case cid::kInteger: cidPutU16(r + comp::kMaxLength, static_cast<std::uint16_t>(toInt16(v.num))); break;
    case cid::kContinuous: cidPutF64(r + comp::kMaxLength, v.num); break;
    case cid::kString: {
        // A text that is too long raises 1071 rather than being cut. The copy below takes one byte
        // more than the size, the closing zero, which text() needs to find the end.
        if (v.str.size() > cidU16(r + comp::kMaxLength)) fail(1071);
        std::uint8_t* area = r + cidU16(r + comp::kInitial);
        std::memcpy(area, v.str.c_str(), v.str.size() + 1);
        break;
    }
    default: fail(1059);
    }
    markValid(ord);
}

// The operand stack ---------------------------------------------------------------------

void ActionInterpreter::push(Run& run, ActionValue v) const {
    // The bound is tested before the value goes on, so a failed push leaves the stack as it was.
    if (run.stack.size() >= kStackSize) fail(1058);
    run.stack.push_back(std::move(v));
}

ActionValue ActionInterpreter::pop(Run& run) const {
    if (run.stack.empty()) fail(1057);
    ActionValue v = std::move(run.stack.back());
    run.stack.pop_back();
    return v;
}

double ActionInterpreter::popNumber(Run& run) const {
    const ActionValue v = pop(run);
    if (v.isText()) fail(1070);
    return v.num;
}

// Runs ----------------------------------------------------------------------------------

// Answers whether the error check is skipped: when the list asked so, or when none ran.
bool ActionInterpreter::runProtected(int list, int component, bool recalling, bool prefix) {
    // List 0 means that the component has no such list, which is no error. The answer true then
    // makes setNumber, get and their like pass over the error check.
    if (list == 0) return true;
    if (!img_.isActionList(list)) fail(1069);
    // The caller's component comes back however the run ends.
    struct Restore {
        int& at;
        int saved;
        ~Restore() { at = saved; }
    } restore{component_, component_};
    component_ = component;
    // A protected run begins with an empty stack and no waiting output, so a nested SET or GET can
    // neither see nor upset its caller's values. It also means that the caller has to flush its
    // own output beforehand, or the nested list's bytes would go out first.
    Run run;
    run.recalling = recalling;
    if (prefix) writePrefix(run);
    runList(list, run);
    // Output still waiting at the end of the list goes out here. When the list raises, this is not
    // reached and the waiting bytes are dropped with the Run.
    flush(run);
    return run.skipErrorCheck;
}

// The prefix list is not run; the start of its code is read as a FORMAT image under which the
// sub-address is written. The result only joins the waiting output, so it goes out ahead of the
// list's first bytes in the same message. Without a sub-address, a prefix list or items, nothing
// is added.
void ActionInterpreter::writePrefix(Run& run) {
    const int list = img_.setting(cid::header::kPrefix);
    if (list == 0 || bus_.subAddress().empty()) return;
    if (!img_.isActionList(list)) fail(1069);
    Code code(*this, img_.record(list));
    const std::vector<FormatItem> items = readFormatItems(code.format(), {device_, line_});
    if (!items.empty()) output(run, formatOutput(items, ActionValue::ofText(bus_.subAddress()), {device_, line_}));
}

// Nested SET, GET and GOSUB lists share one bound on depth, and a run from its outermost
// list one bound on statements, so that a driver calling itself or looping without exit
// fails instead of exhausting the stack or hanging the program.
void ActionInterpreter::runList(int list, Run& run) {
    // Only the outermost list starts the count anew; nested ones add to it, so a loop that calls
    // other lists is bounded as a whole.
    if (depth_ == 0) statements_ = 0;
    if (depth_ >= kMaxNesting) fail(1058);
    // Lowers the depth on a raised failure too. Otherwise later runs would begin with a depth
    // above 0 and would neither reset the statement count nor have the full nesting to use.
    struct Nest {
        int& depth;
        ~Nest() { --depth; }
    } nest{++depth_};
    // Each call has its own cursor, so returning from a GOSUB needs no saved position: the
    // caller's Code still stands after its statement. The Run, by contrast, is shared, and a GOSUB
    // list works on its caller's stack and waiting output.
    Code code(*this, img_.record(list));
    do {
        if (++statements_ > statementLimit) fail(1068);
    } while (step(code, run));
}

void ActionInterpreter::setNumber(int component, double value) {
    // The FOR levels belong to the interpreter, so levels left by an earlier run that raised
    // inside a loop would count against this one. The line goes back to 0 so that a failure before
    // the first line statement does not report an old line.
    forStack_.clear();
    line_ = 0;
    const std::uint8_t type = componentRecord(component)[comp::kType];
    // The value is stored before the SET list runs, because the list reads it from the component.
    // Types other than continuous get the rounded number, with 1066 outside 16 bits.
    store(component, ActionValue::ofNumber(type == cid::kContinuous ? value : toInt16(value)));
    const bool skip = runProtected(cidI16(componentRecord(component) + comp::kSetList), component, false, true);
    if (!skip) errorCheck(component);
}

void ActionInterpreter::setText(int component, const std::string& value) {
    forStack_.clear();
    line_ = 0;
    store(component, ActionValue::ofText(value));
    const bool skip = runProtected(cidI16(componentRecord(component) + comp::kSetList), component, false, true);
    if (!skip) errorCheck(component);
}

void ActionInterpreter::setElements(int component, const std::vector<double>& values) {
    forStack_.clear();
    line_ = 0;
    std::uint8_t* r = componentRecord(component);
    const bool ints = r[comp::kType] == cid::kIntArray;
    if (!ints && r[comp::kType] != cid::kRealArray) failForComponent(1004, component);
    // Values beyond the array's room are left out: 12 values for a 2 by 5 array store 10. The
    // count set below becomes the number stored, so elements() later gives back just these, even
    // if the array held more before.
    const std::size_t n = std::min(values.size(), std::size_t{cidU16(r + comp::kRows)} * cidU16(r + comp::kColumns));
    std::uint8_t* area = valueAt(component);
    for (std::size_t i = 0; i < n; ++i) {
        if (ints) cidPutU16(area + 2 * i, static_cast<std::uint16_t>(toInt16(values[i])));
        else cidPutF64(area + 8 * i, values[i]);
    }
    cidPutU32(r + comp::kCount, static_cast<std::uint32_t>(n));
    markValid(component);
    const bool skip = runProtected(cidI16(r + comp::kSetList), component, false, true);
    if (!skip) errorCheck(component);
}

void ActionInterpreter::storeNumber(int component, double value) { store(component, ActionValue::ofNumber(value)); }

// Runs the GET list, which is what brings in the new value; the caller reads it from the component
// afterwards. With no GET list nothing happens and the stored value stands.
void ActionInterpreter::get(int component) {
    forStack_.clear();
    line_ = 0;
    const bool skip = runProtected(cidI16(componentRecord(component) + comp::kGetList), component, false, true);
    if (!skip) errorCheck(component);
}

// Unlike SET and GET from outside, this writes no sub-address prefix and makes no error check
// afterwards.
void ActionInterpreter::runActions(int list, int component) {
    forStack_.clear();
    line_ = 0;
    runProtected(list, component, false, false);
}

// The driver's ERROR component, read after a component that asks for the check: any
// value but 0 is the instrument's error.
void ActionInterpreter::errorCheck(int component) {
    const int error = img_.setting(cid::header::kError);
    // The check needs checking turned on, a driver with an ERROR component and a component whose
    // flags ask for it. The ERROR component is left out, as reading it would otherwise lead to a
    // check of itself.
    if (!errorChecking || error == 0 || error == component || !(componentRecord(component)[comp::kFlags] & cid::kErrCheck))
        return;
    // Goes through runProtected and not through get(), which would clear the FOR levels and the
    // line and call errorCheck again. Without a GET list the value already stored is judged.
    runProtected(cidI16(componentRecord(error) + comp::kGetList), error, false, false);
    const double code = number(error);
    if (code == 0) return;
    const int text = img_.setting(cid::header::kErrorString);
    std::string detail;
    // The instrument's own text is asked for only after a nonzero code, and only from drivers that
    // have such a component; otherwise the message ends with the number and an empty detail.
    if (text != 0) {
        runProtected(cidI16(componentRecord(text) + comp::kGetList), text, false, false);
        detail = this->text(text);
    }
    char message[600];
    std::snprintf(message, sizeof message, "Device %.25s reported error %d,\n%.256s", device_.c_str(), static_cast<int>(code),
                  detail.c_str());
    raiseDriverText(1051, message, 0);
}

// What the instrument sends up to its END, into a new file of that name.
void ActionInterpreter::upload(const std::string& file) {
    if (!bus_.live()) return;
    const DriverBus::File f = bus_.openFile(file, true);
    if (!f) {
        char text[120];
        std::snprintf(text, sizeof text, "Cannot create file %.80s", file.c_str());
        raiseDriverText(1050, text, line_);
    }
    // The byte that comes with END still belongs to the file and is written before the loop ends.
    // A read that gives no byte also ends the file, with what has come so far.
    unsigned char byte = 0;
    bool end = false;
    while (!end && bus_.readByte(byte, end)) std::fputc(byte, f.get());
}

// A file sent to the instrument whole, in pieces of 512 bytes, the last with END when the
// driver asks for END.
void ActionInterpreter::download(const std::string& file) {
    if (!bus_.live()) return;
    const DriverBus::File f = bus_.openFile(file, false);
    if (!f) {
        char text[120];
        std::snprintf(text, sizeof text, "Cannot open file %.80s", file.c_str());
        raiseDriverText(1049, text, line_);
    }
    const bool endFlag = (img_.setting(cid::header::kFlags) & cid::kFlagEoi) != 0;
    char chunk[512];
    std::size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
    while (n > 0) {
        // END has to go with the last bytes, so the next byte is looked at before a piece is sent,
        // then put back. A short read alone would not tell: a file of exactly 1024 bytes goes in
        // two full pieces, and the second is known to be last only by this look ahead. An empty
        // file sends nothing.
        const int c = std::fgetc(f.get());
        const bool last = c == EOF;
        if (!last) std::ungetc(c, f.get());
        bus_.write(std::string(chunk, n), last && endFlag);
        n = last ? 0 : std::fread(chunk, 1, sizeof chunk, f.get());
    }
}

// With debugging on, each line run is appended to the trace file, opened and closed for
// each so that it is whole however the run ends.
void ActionInterpreter::traceLine() const {
    if (errorState.debugLevel == 0) return;
    // A trace file that cannot be opened is passed over and the run goes on.
    if (std::FILE* f = std::fopen(traceFile, "a")) {
        std::fprintf(f, "ID %s, line %d\n", device_.c_str(), line_);
        std::fclose(f);
    }
}

// Indexes drop their fraction, 2.9 giving 2, where toInt16 would round to 3. A text raises 1070;
// NaN and numbers outside 32 bits raise 1066.
long ActionInterpreter::indexOf(const ActionValue& v) const {
    if (v.isText()) fail(1070);
    if (!(v.num >= -2147483648.0 && v.num <= 2147483647.0)) fail(1066);
    return static_cast<long>(v.num);
}

// An element's place, row after row, from its 1-based row and column.
std::size_t ActionInterpreter::elementAt(int ord, long row, long column) const {
    // In a 5-column array row 2, column 3 is element (2 - 1) * 5 + 3 - 1 = 7, counted from 0. The
    // bounds are tested on row and column separately, since column 6 of row 1 would otherwise
    // quietly mean the first element of row 2.
    const std::uint8_t* r = componentRecord(ord);
    const long columns = cidU16(r + comp::kColumns);
    if (row < 1 || row > cidU16(r + comp::kRows) || column < 1 || column > columns) fail(1067);
    return static_cast<std::size_t>((row - 1) * columns + column - 1);
}

// An element's place from the indexes on the stack (the row below the column).
std::size_t ActionInterpreter::elementIndex(int ord, bool twoIndexes, Run& run) const {
    const std::uint8_t* r = componentRecord(ord);
    if (r[comp::kType] != cid::kIntArray && r[comp::kType] != cid::kRealArray) fail(1059);
    // The number of indexes in the statement has to match the array: two when it has more than one
    // row, one when it does not. A mismatch raises 1059 before the stack is touched.
    if ((cidU16(r + comp::kRows) > 1) != twoIndexes) fail(1059);
    // The column was pushed last, so it comes off first; popping in the other order would swap the
    // indexes.
    const long column = indexOf(pop(run));
    const long row = twoIndexes ? indexOf(pop(run)) : 1;
    return elementAt(ord, row, column);
}

double ActionInterpreter::fetchElement(int ord, bool twoIndexes, Run& run) const {
    const std::size_t at = elementIndex(ord, twoIndexes, run);
    const std::uint8_t* area = valueAt(ord);
    return componentRecord(ord)[comp::kType] == cid::kIntArray ? cidI16(area + 2 * at) : cidF64(area + 8 * at);
}

// A one-row array's element by one index, another array's by two, any other component whole.
ActionValue ActionInterpreter::fetchValueOrElement(int ord, Run& run) const {
    const std::uint8_t* r = componentRecord(ord);
    if (r[comp::kType] != cid::kIntArray && r[comp::kType] != cid::kRealArray) return fetch(ord);
    return ActionValue::ofNumber(fetchElement(ord, cidU16(r + comp::kRows) != 1, run));
}

// The place is not tested here and must come from elementAt. An integer array gets the value
// rounded, with 1066 outside 16 bits; marking the component valid is left to the caller.
void ActionInterpreter::putElement(int ord, std::size_t at, double v) {
    std::uint8_t* area = valueAt(ord);
    if (componentRecord(ord)[comp::kType] == cid::kIntArray) cidPutU16(area + 2 * at, static_cast<std::uint16_t>(toInt16(v)));
    else cidPutF64(area + 8 * at, v);
}

// The value lies below the indexes on the stack, so the indexes must come off first. Unlike
// storeInto, this leaves the array's element count as it is.
void ActionInterpreter::storeElement(int ord, bool twoIndexes, Run& run) {
    const std::size_t at = elementIndex(ord, twoIndexes, run);
    putElement(ord, at, popNumber(run));
    markValid(ord);
}

// STORE and ENTER give an array one element: the value is its column; the row, when the
// array has more than one, and then the element come from the stack. The array's count
// grows to take in the element, so that it is among those read back.
void ActionInterpreter::storeInto(int ord, const ActionValue& v, Run& run) {
    std::uint8_t* r = componentRecord(ord);
    if (r[comp::kType] != cid::kIntArray && r[comp::kType] != cid::kRealArray) return store(ord, v);
    // For a 2 by 5 array holding 4 elements, a value of 3 with row 2 on top of the stack gives
    // place 7. The element under the row is stored there and the count goes from 4 to 8. A place
    // within the count leaves the count alone.
    const long column = indexOf(v);
    const long row = cidU16(r + comp::kRows) > 1 ? indexOf(pop(run)) : 1;
    const std::size_t at = elementAt(ord, row, column);
    putElement(ord, at, popNumber(run));
    const auto reach = static_cast<std::int32_t>(at + 1);
    if (static_cast<std::int32_t>(cidU32(r + comp::kCount)) < reach) cidPutU32(r + comp::kCount, static_cast<std::uint32_t>(reach));
    markValid(ord);
}

// Polls until the status byte has the bit (0 to 7), at most the time-out (a week when it
// is not above 0); a poll's result is looked at after 10 ms.
void ActionInterpreter::waitForStatusBit(double bit, double timeout) {
    if (!bus_.live()) return;
    // The bit number is brought into 0 to 7 rather than refused: -3 becomes 0, 2.7 becomes 2 and 9
    // becomes 7.
    const int n = bit < 1 ? 0 : bit >= 7 ? 7 : static_cast<int>(bit);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout > 0 ? timeout : 604800.0);
    for (;;) {
        const int status = bus_.serialPoll();
        bus_.pause(0.01);
        // The deadline is looked at before the status, so a bit that shows up in a poll finished
        // after the deadline still raises 1116.
        if (std::chrono::steady_clock::now() > deadline) fail(1116);
        if (status & (1 << n)) return;
    }
}

// Saved components -----------------------------------------------------------------------

void ActionInterpreter::invalidateAll() {
    // Covers the components that take part in saved states. The mark 0x08, the one recallState
    // gives to components to be set again, replaces 0x10.
    for (int ord : img_.savedChain()) {
        std::uint8_t* r = componentRecord(ord);
        r[comp::kFlags] = static_cast<std::uint8_t>((r[comp::kFlags] & ~0x10) | 0x08);
        r[comp::kAlways255] = kInvalid;
        post(ord);
    }
}

void ActionInterpreter::validateAll() {
    for (int ord : img_.savedChain()) {
        std::uint8_t* r = componentRecord(ord);
        r[comp::kFlags] = static_cast<std::uint8_t>(r[comp::kFlags] & ~0x18);
        r[comp::kAlways255] = kValid;
        post(ord);
    }
}

void ActionInterpreter::pokeInitial() {
    for (int ord : img_.componentChain()) {
        std::uint8_t* r = componentRecord(ord);
        // Components flagged this way keep both their value and their validity. For the rest,
        // validity returns to the record's initial one in kValidity, and a post goes out only when
        // the value or the validity really changed; types above kString change without one.
        if (r[comp::kFlags] & cid::kNoPokeInitial) continue;
        bool changed = img_.putInitialValue(ord);
        if (r[comp::kAlways255] != r[comp::kValidity]) {
            r[comp::kAlways255] = r[comp::kValidity];
            changed = true;
        }
        if (changed && r[comp::kType] <= cid::kString) post(ord);
    }
}

namespace {

// The value bytes of a component's slot, and where they live in its records.
std::size_t valueBytes(const std::uint8_t* r) {
    // The size follows the record's own layout: a text takes its greatest length and the closing
    // zero, a 2 by 5 real array 80 bytes. Saving and recalling both use it, so the slots agree. A
    // type with no value gives 0, which the callers test before copying.
    switch (r[comp::kType]) {
    case cid::kDiscrete:
    case cid::kInteger: return 2;
    case cid::kContinuous: return 8;
    case cid::kString: return cidU16(r + comp::kMaxLength) + std::size_t{1};
    case cid::kIntArray: return std::size_t{cidU16(r + comp::kRows)} * cidU16(r + comp::kColumns) * 2;
    case cid::kRealArray: return std::size_t{cidU16(r + comp::kRows)} * cidU16(r + comp::kColumns) * 8;
    default: return 0;
    }
}

}  // namespace

// Values live in three places: a text in its record at the offset kept in kInitial, an array's
// elements in a separate record named by kArrayArea, and other values directly in the field
// kMaxLength.
std::uint8_t* ActionInterpreter::valueAt(int ord) const {
    std::uint8_t* r = componentRecord(ord);
    switch (r[comp::kType]) {
    case cid::kString: return r + cidU16(r + comp::kInitial);
    case cid::kIntArray:
    case cid::kRealArray: return const_cast<CidImage&>(img_).record(cidI16(r + comp::kArrayArea)).data();
    default: return r + comp::kMaxLength;
    }
}

std::vector<std::uint8_t> ActionInterpreter::saveState() const {
    // Filled with zeros first, so bytes that no component writes are the same from one saved state
    // to the next.
    std::vector<std::uint8_t> state(img_.savedSize(), 0);
    for (int ord : img_.componentChain()) saveComponent(ord, state);
    return state;
}

void ActionInterpreter::saveComponent(int ord, std::vector<std::uint8_t>& state) const {
    const std::uint8_t* r = componentRecord(ord);
    if (r[comp::kType] < cid::kDiscrete || r[comp::kType] > cid::kRealArray) return;
    // savedOffset counts within a state of savedSize bytes, so a buffer of another size would be
    // written past its end; it raises 1103 instead.
    if (state.size() != img_.savedSize()) fail(1103);
    const std::size_t n = valueBytes(r);
    std::uint8_t* slot = state.data() + img_.savedOffset(ord);
    // A slot is the validity byte followed by the value's bytes as they stand in the record.
    // recallState reads the same layout, so a change here has to be made there too.
    slot[0] = r[comp::kAlways255];
    if (n != 0) std::memcpy(slot + 1, valueAt(ord), n);
}

void ActionInterpreter::recallState(const std::vector<std::uint8_t>& state) {
    if (state.size() != img_.savedSize()) fail(1103);
    forStack_.clear();
    line_ = 0;
    // The recall goes in two passes. The first copies in all values and notes what has to happen
    // to each component; the second runs the SET lists. A SET list that looks at other components
    // thus finds the recalled values there, not a mixture of old and new.
    std::vector<std::pair<int, int>> marks;
    for (int ord : img_.savedChain()) {
        std::uint8_t* r = componentRecord(ord);
        if (r[comp::kType] < cid::kDiscrete || r[comp::kType] > cid::kRealArray) fail(1103);
        const std::uint8_t* slot = state.data() + img_.savedOffset(ord);
        const std::size_t n = valueBytes(r);
        std::uint8_t* value = valueAt(ord);
        // An array counts as changed without its elements being compared.
        const bool array = r[comp::kType] >= cid::kIntArray;
        const bool differs = array || std::memcmp(value, slot + 1, n) != 0;
        int mark = 0;
        // A valid saved value gets 0x08, meaning its SET list will run. It is spared only when
        // incremental is on, the component is valid now and the value is the same. So a valid 5
        // over a valid 5 sends nothing, while a valid 5 over an invalid 5 is sent.
        if (slot[0] == kValid) mark = r[comp::kAlways255] == kValid && incremental ? (differs ? 0x08 : 0) : 0x08;
        else mark = slot[0] == r[comp::kAlways255] ? (differs ? 0x10 : 0) : 0x10;
        if (n != 0) std::memcpy(value, slot + 1, n);
        // A state read from a file may hold a text without its end.
        if (r[comp::kType] == cid::kString) value[n - 1] = 0;
        // The flags keep the mark 0x10 only in panel mode. The list of marks holds the full mark
        // in either case, and the second pass acts on 0x08 alone.
        const int kept = panelMode || mark != 0x10 ? mark : 0;
        r[comp::kFlags] = static_cast<std::uint8_t>((r[comp::kFlags] & ~0x18) | kept);
        marks.emplace_back(ord, mark);
    }
    // The driver's RECALL component holds 1 while the SET lists below run, so they can tell a
    // recall from a single SET. Its own list runs first and carries the sub-address; the value
    // returns to 0 at the end.
    const int recall = img_.setting(cid::header::kRecall);
    if (recall != 0) {
        store(recall, ActionValue::ofNumber(1));
        runProtected(cidI16(componentRecord(recall) + comp::kSetList), recall, true, true);
    }
    // The sub-address goes with the first SET of the recall only.
    bool first = recall == 0;
    for (const auto& [ord, mark] : marks) {
        // Components marked 0x10 or left unmarked received their bytes above but send nothing to
        // the instrument.
        if (mark != 0x08) continue;
        markValid(ord);
        runProtected(cidI16(componentRecord(ord) + comp::kSetList), ord, true, first);
        first = false;
    }
    if (recall != 0) cidPutU16(componentRecord(recall) + comp::kMaxLength, 0);
}

// Bus -----------------------------------------------------------------------------------

void ActionInterpreter::output(Run& run, const std::string& bytes) {
    // With 500 bytes waiting and 20 more to come, the 500 go out without line end or END, because
    // the message is not finished, and the 20 follow directly. The list's own wish about the line
    // end is put back afterwards.
    if (run.out.size() + bytes.size() > kOutputSize) {
        const bool skip = run.skipEol;
        run.skipEol = true;
        flush(run);
        run.skipEol = skip;
        if (bus_.live()) bus_.write(bytes, false);
        return;
    }
    run.out += bytes;
}

void ActionInterpreter::flush(Run& run) {
    // With nothing waiting, not even a line end is sent, so a flush before every bus statement
    // costs nothing.
    if (run.out.empty()) return;
    if (!run.skipEol) run.out += reinterpret_cast<const char*>(img_.settingAt(cid::header::kEndOfLine));
    // END marks a finished message, so it goes only with a piece that also got its line end, and
    // only when the driver's flags ask for it.
    const bool end = (img_.setting(cid::header::kFlags) & cid::kFlagEoi) != 0 && !run.skipEol;
    if (bus_.live()) bus_.write(run.out, end);
    // Cleared whether or not the instrument is live; otherwise bytes written offline would go out
    // later, once it is.
    run.out.clear();
}

// A free-field item: a text up to the line's end (kept up to the limit), or a number's
// characters, skipping what comes before the number. A whole answer is read to its line's
// end; an array's number ends with the character after it, so the next one follows.
std::string ActionInterpreter::readItem(bool text, std::size_t limit, bool wholeLine, bool& end) {
    std::string item;
    unsigned char c = 0;
    end = false;
    for (;;) {
        // A read that gives nothing ends a text with what has come so far, but raises 1077 for a
        // number, even one already begun.
        if (!bus_.readByte(c, end)) {
            if (text) return item;
            fail(1077);
        }
        // strchr also finds the closing zero of its string, so a zero byte from the instrument
        // would count as numeric without the second test.
        const bool numeric = std::strchr("+-.0123456789eE", c) != nullptr && c != 0;
        if (text) {
            if (c == '\n') return item;
            // Characters beyond the limit are still read and dropped, so that the rest of a long
            // line does not turn up as the next answer. Carriage returns are left out.
            if (c != '\r' && item.size() < limit) item += static_cast<char>(c);
            if (end) return item;
        } else if (numeric) {
            item += static_cast<char>(c);
            if (end) return item;
        } else if (!item.empty() || end) {
            // A number ends at its first other character; a separator after it is left.
            if (item.empty()) fail(1079);
            // From "V 1.5,2" and a line feed, both ways give 1.5. Reading the whole line takes in
            // ",2" and the line feed as well; without it only the comma is consumed, and the next
            // call begins at the 2.
            while (wholeLine && !end && c != '\n') {
                if (!bus_.readByte(c, end)) break;
            }
            return item;
        }
    }
}

void ActionInterpreter::enter(ComponentRef to, const std::vector<FormatItem>& format, Run& run) {
    // The question may still be waiting in the output; without this flush the instrument would
    // have nothing to answer.
    flush(run);
    const int target = to.ord;
    const bool text = target != 0 && to.in->componentRecord(target)[comp::kType] == cid::kString;
    // Offline a component keeps its value. The stack still gets a 0, because the statements that
    // follow expect a value there.
    if (!bus_.live()) {
        if (target == 0) push(run, ActionValue::ofNumber(0));
        return;
    }
    const std::size_t capacity = text ? cidU16(to.in->componentRecord(target) + comp::kMaxLength) : 0;
    ActionValue v;
    if (!format.empty()) {
        v = formatEnter(format, text, capacity, bus_, {device_, line_});
    } else {
        bool end = false;
        const std::string item = readItem(text, capacity, true, end);
        v = text ? ActionValue::ofText(item) : ActionValue::ofNumber(std::strtod(item.c_str(), nullptr));
    }
    // An ordinal of 0 is the stack. Otherwise the value goes into the driver that owns the target,
    // while an array's row and element still come from this run's stack.
    if (target == 0) push(run, std::move(v));
    else to.in->storeInto(target, v, run);
}

// The component of OUTPUT ARRAY and ENTER ARRAY: an array, named or the current one.
int ActionInterpreter::arrayTarget(Code& code) {
    const std::uint8_t mode = code.u8();
    // The stack and other drivers' components are not allowed here, so their modes end as 0 and
    // raise 1061, as does a component that is no array.
    const int target = mode == kModeComponent ? resolve(code.i16()) : mode == kModeDefault ? resolve(-1) : 0;
    if (target == 0) fail(1061);
    const std::uint8_t type = componentRecord(target)[comp::kType];
    if (type != cid::kIntArray && type != cid::kRealArray) fail(1061);
    return target;
}

// Whether rows x columns of the array go column by column (the rows asked for are its
// columns); 1082 when they fit the array neither way.
bool ActionInterpreter::arrayTransposed(int ord, int rows, int columns) const {
    const std::uint8_t* r = componentRecord(ord);
    const int R = cidU16(r + comp::kRows);
    // A 2 by 5 array asked for as 5 by 2 is transposed, as the 5 is not its row count but the
    // columns asked for are. As 2 by 3 it is taken directly, 6 elements being within 10. The
    // product test also holds the other dimension in bounds: 2 by 6 asks for 12 and raises 1082.
    const bool transposed = rows != R;
    if ((transposed && columns != R) || rows < 0 || columns < 0 || long{rows} * columns > long{R} * cidU16(r + comp::kColumns)) {
        char text[100];
        std::snprintf(text, sizeof text, "Size mismatch in array output or enter in device %.25s", device_.c_str());
        raiseDriverText(1082, text, line_);
    }
    return transposed;
}

// Writes rows x columns elements of an array component, column by column when the rows
// asked for are not the array's; binary elements in this host's order unless the device
// wants the other.
void ActionInterpreter::outputArray(int ord, int format, int rows, int columns, bool end, Run& run) {
    std::uint8_t* r = componentRecord(ord);
    const std::uint8_t type = r[comp::kType];
    if (type != cid::kIntArray && type != cid::kRealArray) fail(1061);
    // Comes before the live test, so the array counts as valid offline as well.
    markValid(ord);
    if (!bus_.live()) return;
    // What waits goes out without line end or END, so a header written by OUTPUT and the array
    // form one message. flush would close the message between them.
    if (!run.out.empty()) {
        bus_.write(run.out, false);
        run.out.clear();
    }
    if (format != kAscii && format != kInt16 && format != kInt32 && format != kReal32 && format != kReal64) fail(1134);
    const int C = cidU16(r + comp::kColumns);
    const bool transposed = arrayTransposed(ord, rows, columns);
    const std::uint8_t* area = valueAt(ord);
    std::string bytes;
    for (long i = 0; i < rows; ++i) {
        for (long j = 0; j < columns; ++j) {
            // i and j count in the order asked for, at in the array's own order of rows. In a 2 by
            // 5 array sent as 5 by 2, i = 1 and j = 1 lead to element 1 * 5 + 1 = 6.
            const long at = transposed ? j * C + i : i * C + j;
            const double v = type == cid::kIntArray ? cidI16(area + 2 * at) : cidF64(area + 8 * at);
            const bool last = i == rows - 1 && j == columns - 1;
            if (format == kAscii) {
                // Commas stand between the elements and a line feed after the last, so an ASCII
                // transfer ends its own line.
                bytes += actionCompact(v, 12) + (last ? "\n" : ",");
                continue;
            }
            std::uint8_t raw[8] = {};
            if (format == kInt16) {
                cidPutU16(raw, static_cast<std::uint16_t>(toInt16(v)));
            } else if (format == kInt32) {
                if (!(v >= -2147483648.0 && v <= 2147483647.0)) fail(1066);
                // The fraction is dropped here, 2.7 going out as 2, while the 16-bit format rounds
                // it to 3 through toInt16.
                cidPutU32(raw, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
            } else if (format == kReal32) {
                if (std::fabs(v) > 3.4028234663852886e38) fail(1066);
                const float f = static_cast<float>(v);
                std::uint32_t bits;
                std::memcpy(&bits, &f, sizeof bits);
                cidPutU32(raw, bits);
            } else {
                cidPutF64(raw, v);
            }
            const int size = elementSize(format);
            // The elements are put together with the low byte first; reversing just the bytes in
            // use turns them round without touching the rest of raw.
            if (bus_.needSwap()) std::reverse(raw, raw + size);
            bytes.append(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(size));
        }
    }
    // The whole array goes in one write, so END, when asked for, comes with its very last byte.
    bus_.write(bytes, end);
}

// Reads rows x columns elements into an array component, after skipping bytes; the
// elements come in the array's order, or column by column when the rows asked for are the
// array's columns.
void ActionInterpreter::enterArray(int ord, int format, int skip, int rows, int columns) {
    std::uint8_t* r = componentRecord(ord);
    const std::uint8_t type = r[comp::kType];
    if (type != cid::kIntArray && type != cid::kRealArray) fail(1061);
    if (!bus_.live()) {
        // Nothing comes in; the array counts as holding what was asked for.
        cidPutU32(r + comp::kCount, static_cast<std::uint32_t>(long{rows} * columns));
        return;
    }
    const bool stopAtEnd = format > kStopAtEnd;
    if (stopAtEnd) format -= kStopAtEnd;
    if (format != kAscii && format != kInt16 && format != kInt32 && format != kReal32 && format != kReal64) fail(1134);
    const int C = cidU16(r + comp::kColumns);
    const bool transposed = arrayTransposed(ord, rows, columns);
    bool end = false;
    // An END that arrives within the skipped bytes is remembered in end; when the transfer stops
    // at END, no elements are read after it. Fewer bytes than asked raise 1077.
    if (skip > 0) {
        std::vector<unsigned char> skipped(static_cast<std::size_t>(skip));
        if (bus_.readBytes(skipped.data(), skip, false, end) < skip) fail(1077);
    }
    std::uint8_t* area = valueAt(ord);
    const auto put = [&](long at, double v) {
        if (type == cid::kIntArray) {
            // An integer array takes ASCII numbers rounded, 2.7 giving 3, and binary ones with the
            // fraction dropped, giving 2. Values outside 16 bits raise 1066 either way; kInt16
            // elements fit by their nature and skip the test.
            if (format != kAscii && format != kInt16 && !(v >= -32768.0 && v <= 32767.0)) fail(1066);
            cidPutU16(area + 2 * at, static_cast<std::uint16_t>(format == kAscii ? toInt16(v) : static_cast<std::int16_t>(v)));
        } else {
            cidPutF64(area + 8 * at, v);
        }
    };
    // Turns the order of arrival into the array's place. For a 2 by 5 array read as 5 by 2, the
    // element with k = 3 goes to (3 % 2) * 5 + 3 / 2 = 6.
    const auto atOf = [&](long k) { return transposed ? (k % columns) * C + k / columns : (k / columns) * C + k % columns; };
    // Elements read in full; asked to stop at END, the transfer ends with the element
    // (or the part of one) that came with it.
    long n = 0;
    if (format == kAscii) {
        // Each call takes one number and the character after it, so the numbers may be separated
        // by commas, blanks or line ends alike.
        for (; n < long{rows} * columns && !(end && stopAtEnd); ++n) put(atOf(n), std::strtod(readItem(false, 0, false, end).c_str(), nullptr));
    } else if (!(end && stopAtEnd)) {
        // The whole block in one read.
        const int size = elementSize(format);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * static_cast<std::size_t>(size));
        const int got = bus_.readBytes(block.data(), static_cast<int>(block.size()), stopAtEnd, end);
        // A short block is accepted only when it was ended by an END that the transfer was asked
        // to heed; otherwise elements are missing and 1077 is raised.
        if (got < static_cast<int>(block.size()) && !(end && stopAtEnd)) fail(1077);
        // A part of an element at the end is dropped by the division: 11 bytes of a 4-byte format
        // give 2 elements.
        for (; n < got / size; ++n) {
            std::uint8_t* raw = block.data() + n * size;
            // Little-endian as read unless the device sends the other order.
            if (bus_.needSwap()) std::reverse(raw, raw + size);
            double v = 0;
            if (format == kInt16) v = cidI16(raw);
            else if (format == kInt32) v = static_cast<std::int32_t>(cidU32(raw));
            else if (format == kReal32) {
                const std::uint32_t bits = cidU32(raw);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                v = f;
            } else {
                v = cidF64(raw);
            }
            put(atOf(n), v);
        }
    }
    // The count of elements read stays with the component, as rows of its width.
    const long counted = (n / (C + 1) + 1) * std::min<long>(C, n);
    cidPutU32(r + comp::kCount, static_cast<std::uint32_t>(counted));
    // Up to END, a trace shows only the points received: its point count becomes that number.
    if (const std::uint16_t trace = cidU16(r + comp::kTraceInfo); stopAtEnd && trace != 0) {
        // The trace information lies in the component's own record at the offset kept there. Its
        // point count is replaced by an immediate value, so a reference that stood there before is
        // gone after the transfer.
        std::uint8_t* points = r + trace + cid::trace::kPoints * cid::kValueRefSize;
        points[0] = cid::kImmediate;
        points[1] = 0;
        cidPutU16(points + 2, static_cast<std::uint16_t>(counted));
    }
    markValid(ord);
}

// Statements ----------------------------------------------------------------------------

ActionValue ActionInterpreter::readOperand(Code& code, Run& run) {
    // Reads the mode byte and then whatever that mode has in the code, leaving the cursor at the
    // next operand or statement. The order of calls in step must therefore follow the order of the
    // operands in the list.
    switch (code.u8()) {
    case kModeComponent: return fetch(resolve(code.i16()));
    case kModeDefault: return fetch(resolve(-1));
    case kModeStack: return pop(run);
    case kModeNumber: return ActionValue::ofNumber(code.f64());
    case kModeText: {
        std::string t = code.text();
        if (t.size() > kTextLimit) fail(1071);
        return ActionValue::ofText(std::move(t));
    }
    case kModeSelf: return ActionValue::ofText(img_.componentName(resolve(-1)));
    case kModeRemote: {
        const ComponentRef r = remote(code);
        return r.in->fetch(r.ord);
    }
    case kModeRemoteOrdinal: {
        const ComponentRef r = remote(code);
        // The reference comes first, then the name of a discrete value, which becomes its number
        // in the other driver.
        return ActionValue::ofNumber(r.in->valueIndex(r.ord, code.text()));
    }
    default: fail(1134);
    }
}

// An ordinal of 0 in the result means the stack, and callers test for it before touching a record.
ActionInterpreter::ComponentRef ActionInterpreter::componentTarget(std::uint8_t mode, Code& code) {
    switch (mode) {
    case kModeComponent: return {this, resolve(code.i16())};
    case kModeDefault: return {this, resolve(-1)};
    case kModeStack: return {this, 0};
    case kModeRemote: return remote(code);
    default: fail(1134);
    }
}

// The address goes out after what waits for the old one; the instrument is live at an
// address above 0.
void ActionInterpreter::storeSetting(std::uint8_t assignment, const ActionValue& v, Run& run) {
    // The sub-address is the one setting given as a text; the others take numbers, and a mix-up
    // raises 1070.
    if ((assignment == kStoreSubAddress) != v.isText()) fail(1070);
    switch (assignment) {
    case kStoreAddress:
        // The limits are one wider than 32 bits because the fraction is dropped afterwards:
        // -2147483648.9 becomes -2147483648, which fits. NaN fails the negated test.
        if (!(v.num > -2147483649.0 && v.num < 2147483648.0)) fail(1066);
        flush(run);
        bus_.setAddress(static_cast<long>(v.num));
        break;
    case kStoreSubAddress:
        if (v.str.size() > 16) fail(1071);
        bus_.setSubAddress(v.str);
        break;
    case kStoreLive: bus_.setLive(v.num != 0); break;
    default: bus_.setTimeout(v.num);
    }
}

// Walks the chain of CASE entries, each holding its kind, a link to the next one and what it
// compares with. On a match it returns with the cursor at the statements of that case, so step
// simply goes on there; otherwise it jumps along the link.
void ActionInterpreter::select(Code& code, const ActionValue& selector) {
    for (;;) {
        const std::uint8_t kind = code.u8();
        if (kind == 47) return;  // CASE ELSE
        if (kind != 46 && kind != 48) fail(1134);
        const std::uint16_t link = code.u16();
        bool match = false;
        bool textMatch = false;
        if (kind == 48) {
            const double low = code.f64();
            const double high = code.f64();
            // Both ends of a range belong to it. A text selector matches no range and goes on to
            // the next case without an error.
            match = !selector.isText() && low <= selector.num && selector.num <= high;
        } else {
            const std::uint8_t mode = code.u8();
            if (mode != kModeNumber && mode != kModeText) fail(1134);
            const ActionValue literal = mode == kModeNumber ? ActionValue::ofNumber(code.f64()) : ActionValue::ofText(code.text());
            textMatch = literal.isText();
            match = textMatch == selector.isText() && (textMatch ? literal.str == selector.str : literal.num == selector.num);
        }
        if (match) {
            if (textMatch != selector.isText()) fail(1070);
            return;
        }
        // A link of 0 marks the last entry: nothing matched and there is no CASE ELSE, so 1062 is
        // raised.
        if (link == 0) fail(1062);
        code.jump(link);
    }
}

// Runs one statement and answers false only for the end of the list. A case has to read the whole
// of its operands from the code, even those it does not use, or the next call would take operand
// bytes for a statement.
bool ActionInterpreter::step(Code& code, Run& run) {
    const std::uint8_t op = code.u8();
    switch (op) {
    case kEndActions: return false;
    case kOutputTable: {
        const ActionValue v = readOperand(code, run);
        if (v.isText()) fail(1070);
        const int index = toInt16(v.num);
        const int n = code.u8();
        std::string chosen;
        // The texts are all read although one is wanted, since the cursor must end after the
        // table. The index counts from 0; with 3 texts, 3 raises 1060. An empty table writes
        // nothing and accepts any index.
        for (int i = 0; i < n; ++i) {
            std::string t = code.text();
            if (i == index) chosen = std::move(t);
        }
        if (n == 0) break;
        if (index < 0 || index >= n) fail(1060);
        output(run, chosen);
        break;
    }
    case kOutput: {
        const ActionValue v = readOperand(code, run);
        const std::vector<FormatItem> items = readFormatItems(code.format(), {device_, line_});
        // Without a FORMAT a text goes out unchanged and a number in its compact form.
        output(run, !items.empty() ? formatOutput(items, v, {device_, line_})
                    : v.isText()   ? v.str
                                   : actionCompact(v.num, 12));
        break;
    }
    case kEnter: {
        const ComponentRef target = componentTarget(code.u8(), code);
        const std::span<const std::uint8_t> image = code.format();
        // The image's source text follows it.
        if (!image.empty()) code.text();
        enter(target, readFormatItems(image, {device_, line_}), run);
        break;
    }
    case kUploadInline:
    case kUpload:
    case kDownloadInline:
    case kDownload: {
        const ActionValue name = op == kUpload || op == kDownload ? pop(run) : readOperand(code, run);
        if (!name.isText()) fail(1070);
        // Both transfers go straight to the bus, so the command that announces them has to be sent
        // first.
        flush(run);
        if (op == kUpload || op == kUploadInline) upload(name.str);
        else download(name.str);
        break;
    }
    case kShow:
    case kHide: {
        // Read and passed over to bring the cursor to the panel's number. Outside panel mode the
        // statement has no effect, but its operands are consumed all the same.
        code.i16();
        const int panel = code.i16();
        if (panelMode && showPanel) showPanel(panel, op == kShow);
        break;
    }
    case kNotifyInline:
    case kNotify: {
        const ActionValue v = op == kNotify ? pop(run) : readOperand(code, run);
        // The operand has been taken by now, so the stack is the same whether or not there is a
        // panel to tell.
        if (!panelMode || !notify) break;
        char number[40];
        std::snprintf(number, sizeof number, "%.16G", v.num);
        notify(v.isText() ? v.str : number);
        break;
    }
    case kOutputArray:
    case kEnterArray: {
        const int target = arrayTarget(code);
        const int format = code.u8();
        // OUTPUT ARRAY: rows, columns and an END byte; ENTER ARRAY: bytes to skip first.
        int counts[3] = {};
        // OUTPUT ARRAY starts at 1 and leaves counts[0] at 0, so rows and columns have the same
        // places for both statements.
        for (int i = op == kOutputArray ? 1 : 0; i < 3; ++i) {
            const ActionValue v = readOperand(code, run);
            if (v.isText()) fail(1070);
            counts[i] = toInt16(v.num);
        }
        if (op == kOutputArray) {
            const bool end = code.u8() == 1;
            outputArray(target, format, counts[1], counts[2], end, run);
        } else {
            flush(run);
            enterArray(target, format, counts[0], counts[1], counts[2]);
        }
        break;
    }
    case kMatScale: {
        const ActionValue scale = readOperand(code, run);
        const ActionValue offset = readOperand(code, run);
        if (scale.isText() || offset.isText()) fail(1070);
        const int ord = code.i16();
        // Here 0 stands for the running component, where the other statements use -1.
        const int target = ord == 0 ? resolve(-1) : ord;
        std::uint8_t* r = componentRecord(target);
        if (r[comp::kType] != cid::kIntArray && r[comp::kType] != cid::kRealArray) fail(1061);
        const long cells = long{cidU16(r + comp::kRows)} * cidU16(r + comp::kColumns);
        std::uint8_t* area = valueAt(target);
        // Goes over all rows and columns, whatever the array's count is. A scale of 0 fills the
        // array with the offset and does not look at the old elements, so an infinity or NaN among
        // them does not carry over.
        for (long i = 0; i < cells; ++i) {
            if (r[comp::kType] == cid::kRealArray) {
                cidPutF64(area + 8 * i, scale.num == 0 ? offset.num : cidF64(area + 8 * i) * scale.num + offset.num);
            } else {
                const double v = scale.num == 0 ? offset.num : cidI16(area + 2 * i) * scale.num + offset.num;
                cidPutU16(area + 2 * i, static_cast<std::uint16_t>(static_cast<long long>(std::trunc(v))));
            }
        }
        break;
    }
    case kSet:
    case kGet: {
        const int ord = code.i16();
        // The nested list writes through a Run of its own, so this run's bytes have to go out
        // first. The nested run learns whether a recall is on, but gets no prefix, and no error
        // check follows it.
        flush(run);
        const std::uint8_t* r = componentRecord(ord);
        runProtected(cidI16(r + (op == kSet ? comp::kSetList : comp::kGetList)), ord, run.recalling, false);
        break;
    }
    case kFlush:
        flush(run);
        // A kSkipEol holds for the output up to the next flush statement; the flushes that other
        // statements make on the way leave it in force.
        run.skipEol = false;
        break;
    case kGosub: {
        const int list = code.i16();
        if (!img_.isActionList(list)) fail(1069);
        // The called list keeps the current component and this Run, so it can take arguments from
        // the stack and leave results there.
        runList(list, run);
        break;
    }
    case kInvalidateAll: invalidateAll(); break;
    case kInvalidate: {
        const int ord = code.i16();
        std::uint8_t* r = componentRecord(ord);
        r[comp::kAlways255] = kInvalid;
        r[comp::kFlags] = static_cast<std::uint8_t>((r[comp::kFlags] & ~0x10) | 0x08);
        post(ord);
        break;
    }
    case kValidateAll: validateAll(); break;
    case kPokeInitial: pokeInitial(); break;
    case kValidate: {
        const int ord = code.i16();
        std::uint8_t* r = componentRecord(ord);
        r[comp::kAlways255] = kValid;
        // Removes the mark 0x08 when it stands alone; a component marked 0x10 keeps it.
        if ((r[comp::kFlags] & 0x18) == 0x08) r[comp::kFlags] = static_cast<std::uint8_t>(r[comp::kFlags] & ~0x18);
        post(ord);
        break;
    }
    case kDontCare: {
        const int ord = code.i16();
        componentRecord(ord)[comp::kAlways255] = kDontCareValidity;
        post(ord);
        break;
    }
    case kSelectInline: select(code, readOperand(code, run)); break;
    case kSelect: select(code, pop(run)); break;
    // Nothing is left to do for these: the block ends and kLoop are only places that jumps lead
    // to, and the others name the stack, where the value already is.
    case kEndSelect:
    case kEndIf:
    case kLoop:
    case kFetch:
    case kStoreStack:
    case kPushStack: break;
    // Reached by running through the true branch, kElse jumps past the other one; kEndLoop jumps
    // back to repeat.
    case kElse:
    case kGoto:
    case kEndLoop: code.jump(code.u16()); break;
    case kIfInline:
    case kIf:
    case kExitIfInline:
    case kExitIf: {
        double cond = 0;
        if (op == kIfInline || op == kExitIfInline) {
            const ActionValue v = readOperand(code, run);
            if (v.isText()) fail(1070);
            cond = v.num;
        } else {
            cond = popNumber(run);
        }
        const std::uint16_t target = code.u16();
        const bool isIf = op == kIfInline || op == kIf;
        // IF jumps when the condition is 0, to pass over its branch; EXIT IF jumps when it is not
        // 0, to leave the loop.
        if ((cond != 0) != isIf) code.jump(target);
        break;
    }
    case kFetchInline: push(run, readOperand(code, run)); break;
    case kStoreInline: {
        const std::uint8_t mode = code.u8();
        ActionValue v = pop(run);
        // Settings are tried first, as their modes are unknown to componentTarget and would raise
        // 1134 there. With the stack as target the value just goes back on.
        if (const SettingTarget* setting = settingTarget(mode)) {
            storeSetting(setting->assignment, v, run);
            break;
        }
        const ComponentRef target = componentTarget(mode, code);
        if (target.ord == 0) push(run, std::move(v));
        else target.in->storeInto(target.ord, v, run);
        break;
    }
    case kDup: {
        if (run.stack.empty()) fail(1057);
        push(run, run.stack.back());
        break;
    }
    case kSwap:
        if (run.stack.size() < 2) fail(1057);
        std::swap(run.stack[run.stack.size() - 1], run.stack[run.stack.size() - 2]);
        break;
    case kDrop: pop(run); break;
    case kRot: {
        if (run.stack.size() < 3) fail(1057);
        // The third value from the top comes to the top: 1 2 3 becomes 2 3 1.
        ActionValue third = std::move(run.stack[run.stack.size() - 3]);
        run.stack.erase(run.stack.end() - 3);
        run.stack.push_back(std::move(third));
        break;
    }
    case kOver:
        if (run.stack.size() < 2) fail(1057);
        push(run, run.stack[run.stack.size() - 2]);
        break;
    case kPick: {
        // The count itself is off the stack before it is used, and 1 means the top: with 10 20 30
        // and a count of 3, a copy of 10 is pushed.
        const int n = toInt16(popNumber(run));
        if (n < 1) fail(1067);
        if (static_cast<std::size_t>(n) > run.stack.size()) fail(1057);
        push(run, run.stack[run.stack.size() - static_cast<std::size_t>(n)]);
        break;
    }
    case kSkipEol: run.skipEol = true; break;
    case kSkipErrorCheck: run.skipErrorCheck = true; break;
    case kIsValid:
    case kIsInvalid:
    case kIsDontCare: {
        const std::uint8_t v = componentRecord(code.i16())[comp::kAlways255];
        const std::uint8_t want = op == kIsValid ? kValid : op == kIsInvalid ? kInvalid : kDontCareValidity;
        push(run, ActionValue::ofNumber(v == want ? 1 : 0));
        break;
    }
    case kStoreComponent: store(resolve(code.i16()), pop(run)); break;
    case kForStart: {
        if (forStack_.size() >= kForLevels - 1) fail(1144);
        if (run.stack.size() < 2) fail(1057);
        // Both types are tested before anything is popped. The step lies on top and the limit
        // below it; the start value was stored in the loop's component beforehand.
        if (run.stack.back().isText() || run.stack[run.stack.size() - 2].isText()) fail(1070);
        const double stepBy = popNumber(run);
        const double limit = popNumber(run);
        forStack_.emplace_back(limit, stepBy);
        break;
    }
    case kFor: {
        const std::uint16_t target = code.u16();
        const int v = resolve(code.i16());
        const std::uint8_t type = componentRecord(v)[comp::kType];
        if (type == 0 || type > cid::kContinuous || forStack_.empty()) fail(1070);
        const auto [limit, stepBy] = forStack_.back();
        const double x = number(v);
        // Tested before each pass, so a loop whose start is already past the limit does not run at
        // all. With limit 5 and step 2 from 1, the passes have 1, 3 and 5, and 7 ends it. A step
        // of 0 ends the loop at once. Leaving removes the level, so the enclosing loop's limit is
        // on top again.
        if (stepBy == 0 || (stepBy > 0 && x > limit) || (stepBy <= 0 && x < limit)) {
            forStack_.pop_back();
            code.jump(target);
        }
        break;
    }
    case kNext: {
        // The component comes before the jump target here, the reverse of their order in kFor.
        const int v = resolve(code.i16());
        const std::uint16_t target = code.u16();
        if (forStack_.empty()) fail(1070);
        std::uint8_t* r = componentRecord(v);
        const double stepBy = forStack_.back().second;
        if (r[comp::kType] == cid::kContinuous) {
            cidPutF64(r + comp::kMaxLength, cidF64(r + comp::kMaxLength) + stepBy);
        } else {
            // An integer component moves by the whole part of the step, 2.7 counting as 2. When
            // the sum leaves 16 bits, the loop ends with the component unchanged instead of
            // wrapping round: 32760 with a step of 10 goes on after the NEXT.
            const long sum = cidI16(r + comp::kMaxLength) + static_cast<long>(static_cast<std::int16_t>(std::trunc(stepBy)));
            if (sum < -32768 || sum > 32767) {
                forStack_.pop_back();
                break;
            }
            cidPutU16(r + comp::kMaxLength, static_cast<std::uint16_t>(sum));
        }
        code.jump(target);
        break;
    }
    case kLine:
        line_ = code.u16();
        traceLine();
        break;
    case kWaitTimeInline:
    case kWaitTime: {
        double seconds = 0;
        if (op == kWaitTime) {
            seconds = popNumber(run);
        } else {
            const ActionValue v = readOperand(code, run);
            if (v.isText()) fail(1070);
            seconds = v.num;
        }
        // The waiting bytes go out before the pause, so that the time is given to the instrument
        // after it has its command.
        flush(run);
        if (seconds > 0) bus_.pause(seconds);
        break;
    }
    case kTrigger:
    case kClear:
    case kRemote:
    case kLocal:
    case kLocalLockout:
    case kAbort: {
        flush(run);
        using C = DriverBus::Command;
        const C c = op == kTrigger ? C::trigger : op == kClear ? C::clear : op == kRemote ? C::remote
                  : op == kLocal ? C::local : op == kLocalLockout ? C::localLockout : C::abort;
        if (bus_.live()) bus_.command(c);
        break;
    }
    case kSpoll:
        flush(run);
        // Offline the status reads as 0, so the list still finds a value on the stack.
        push(run, ActionValue::ofNumber(bus_.live() ? bus_.serialPoll() : 0));
        break;
    case kWaitSpollInline:
    case kWaitSpoll:
    case kWaitSpollTimeout: {
        double timeout = 0;
        double bit = 0;
        if (op == kWaitSpollInline) {
            const ActionValue v = readOperand(code, run);
            if (v.isText()) fail(1070);
            bit = v.num;
        } else {
            // The time-out lies above the bit. The other two forms leave it at 0, which
            // waitForStatusBit takes as its longest wait.
            if (op == kWaitSpollTimeout) timeout = popNumber(run);
            bit = popNumber(run);
        }
        flush(run);
        waitForStatusBit(bit, timeout);
        break;
    }
    case kBits: {
        long result = 0;
        for (;;) {
            const ActionValue lo = readOperand(code, run);
            const ActionValue hi = readOperand(code, run);
            const ActionValue value = readOperand(code, run);
            if (lo.isText() || hi.isText() || value.isText()) fail(1070);
            // The ends of a field may come in either order. Both are rounded to whole bits and
            // have to lie within 0 to 31.
            const int a = std::min(toInt16(lo.num), toInt16(hi.num));
            const int b = std::max(toInt16(lo.num), toInt16(hi.num));
            if (a < 0 || b > 31) fail(1067);
            // A full width of 32 is handled apart, because shifting 1 by 32 is undefined where a
            // long has 32 bits.
            const long mask = b - a + 1 >= 32 ? -1L : (1L << (b - a + 1)) - 1;
            // Joins one field to the result: bits 4 to 6 with the value 5 have the mask 7 and add
            // 5 << 4 = 80. Value bits beyond the field are cut off, and overlapping fields are
            // combined by OR.
            result |= (toInt16(value.num) & mask) << a;
            std::uint8_t next = code.u8();
            // Fields may stand on separate lines, so a line statement can come between them and is
            // carried out here.
            if (next == kLine) {
                line_ = code.u16();
                traceLine();
                next = code.u8();
            }
            if (next != kBits) {
                // The byte belongs to the next statement. Going back by one lets step read it
                // again.
                code.jump(code.pos - 1);
                break;
            }
        }
        push(run, ActionValue::ofNumber(static_cast<double>(result)));
        break;
    }
    // Has no effect in a run; its operands are read to keep the cursor in step.
    case kCodegen:
        code.u8();
        code.i16();
        code.text();
        break;
    case kEnable:
    case kDisable: {
        const int ord = code.i16();
        std::uint8_t* r = componentRecord(ord);
        if (r[comp::kType] != cid::kDiscrete) fail(1070);
        const std::size_t size = img_.record(ord).size() - 4;
        for (std::uint8_t index = code.u8(); index != 255; index = code.u8()) {
            // The value names form a chain in the record, each entry starting with the offset of
            // the next and 0 ending it. The index counts entries from 0, and the byte after the
            // link tells whether the value is enabled. An index past the chain, or an entry
            // outside the record, raises 1067.
            std::size_t entry = cidU16(r + comp::kValueNames);
            for (int i = 0; i < index && entry != 0; ++i) entry = cidU16(r + entry);
            if (entry == 0 || entry + 3 > size) fail(1067);
            r[entry + 2] = op == kEnable ? 1 : 0;
        }
        break;
    }
    case kFileExists: {
        const ActionValue name = pop(run);
        if (!name.isText()) fail(1070);
        std::error_code ec;
        // The form with an error code does not throw, so a path that cannot be examined counts as
        // absent and gives 0.
        push(run, ActionValue::ofNumber(std::filesystem::exists(name.str, ec) ? 1 : 0));
        break;
    }
    case kStoreAddress:
    case kStoreSubAddress:
    case kStoreLive:
    case kStoreTimeout: storeSetting(op, pop(run), run); break;
    case kPushAddress: push(run, ActionValue::ofNumber(static_cast<double>(bus_.address()))); break;
    case kPushSubAddress: push(run, ActionValue::ofText(bus_.subAddress())); break;
    case kPushTimeout: push(run, ActionValue::ofNumber(bus_.timeout())); break;
    case kPushAuto: push(run, ActionValue::ofNumber(kAuto)); break;
    case kPushInfinite: push(run, ActionValue::ofNumber(kInfinite)); break;
    case kStoreElement:
    case kStoreElement2: storeElement(resolve(code.i16()), op == kStoreElement2, run); break;
    case kPushElement:
    case kPushElement2: push(run, ActionValue::ofNumber(fetchElement(resolve(code.i16()), op == kPushElement2, run))); break;
    case kSetRemote:
    case kGetRemote: {
        const ComponentRef r = remote(code);
        // This run's bytes go out before the other driver's list starts. That list runs in the
        // other interpreter, with its own component, line and FOR levels, so its failures name the
        // other device.
        flush(run);
        const std::uint8_t* rec = r.in->componentRecord(r.ord);
        r.in->runProtected(cidI16(rec + (op == kSetRemote ? comp::kSetList : comp::kGetList)), r.ord, run.recalling, false);
        break;
    }
    case kStoreRemote: {
        const ComponentRef r = remote(code);
        r.in->store(r.ord, pop(run));
        break;
    }
    case kStoreRemoteElement:
    case kStoreRemoteElement2: {
        const ComponentRef r = remote(code);
        // The element belongs to the other driver, but the value and the indexes come from this
        // run's stack.
        r.in->storeElement(r.ord, op == kStoreRemoteElement2, run);
        break;
    }
    case kPushRemote: {
        const ComponentRef r = remote(code);
        push(run, r.in->fetch(r.ord));
        break;
    }
    case kPushRemoteElement:
    case kPushRemoteElement2: {
        const ComponentRef r = remote(code);
        push(run, ActionValue::ofNumber(r.in->fetchElement(r.ord, op == kPushRemoteElement2, run)));
        break;
    }
    case kPushRemoteValue: {
        const ComponentRef r = remote(code);
        push(run, r.in->fetchValueOrElement(r.ord, run));
        break;
    }
    case kPushRemoteOrdinal: {
        const ComponentRef r = remote(code);
        push(run, ActionValue::ofNumber(r.in->valueIndex(r.ord, code.text())));
        break;
    }
    case kPushNumber: push(run, ActionValue::ofNumber(code.f64())); break;
    case kPushText: push(run, ActionValue::ofText(code.text())); break;
    case kPushSelf: push(run, ActionValue::ofText(img_.componentName(resolve(-1)))); break;
    case kPushLive: push(run, ActionValue::ofNumber(bus_.live() ? 1 : 0)); break;
    case kPushPanelMode: push(run, ActionValue::ofNumber(panelMode ? 1 : 0)); break;
    case kPushRecalling: push(run, ActionValue::ofNumber(run.recalling ? 1 : 0)); break;
    case kPushComponent: push(run, fetch(resolve(code.i16()))); break;
    case kPushValue: push(run, fetchValueOrElement(resolve(code.i16()), run)); break;
    default: arithmetic(op, run);
    }
    return true;
}

void ActionInterpreter::arithmetic(int op, Run& run) {
    const bool binary = (op >= 60 && op <= 63) || (op >= 70 && op <= 84) || op == 4 || op == 8;
    const bool unaryNumber = (op >= 89 && op <= 95) || (op >= 130 && op <= 137) || op == 5 || op == 6;
    // Unknown codes are refused before anything is popped, so 1134 is reported rather than a
    // complaint about the stack.
    if (!binary && !unaryNumber && op != 1 && op != 2 && op != 3 && op != 7 && op != 9) fail(1134);
    if (op >= 79 && op <= 84) {
        if (run.stack.size() < 2) fail(1057);
        // The right operand was pushed last and comes off first; a is the left one, which matters
        // for order, subtraction, division and powers.
        const ActionValue b = pop(run);
        const ActionValue a = pop(run);
        if (a.isText() != b.isText()) fail(1065);
        // Texts are compared byte by byte, so upper-case ASCII letters come before lower-case
        // ones. A text against a number raises 1065.
        const int c = a.isText() ? std::strcmp(a.str.c_str(), b.str.c_str()) : (a.num < b.num ? -1 : a.num > b.num ? 1 : 0);
        const bool r = op == 79 ? c == 0 : op == 80 ? c != 0 : op == 81 ? c > 0 : op == 82 ? c >= 0 : op == 83 ? c < 0 : c <= 0;
        push(run, ActionValue::ofNumber(r ? 1 : 0));
        return;
    }
    if (op == 4 || op == 8) {
        if (run.stack.size() < 2) fail(1057);
        const ActionValue b = pop(run);
        const ActionValue a = pop(run);
        if (!a.isText() || !b.isText()) fail(1070);
        if (op == 8) {
            if (a.str.size() + b.str.size() > kTextLimit) fail(1071);
            push(run, ActionValue::ofText(a.str + b.str));
        } else {
            const std::size_t at = a.str.find(b.str);
            // Positions count from 1 so that 0 can mean not found: "MM" in "DMM1" gives 2.
            push(run, ActionValue::ofNumber(at == std::string::npos ? 0 : static_cast<double>(at + 1)));
        }
        return;
    }
    if (op == 7) {
        if (run.stack.size() < 3) fail(1057);
        const double length = popNumber(run);
        const double start = popNumber(run);
        const ActionValue t = pop(run);
        if (!t.isText()) fail(1070);
        if (start < 1) fail(1067);
        // The start counts from 1 and loses its fraction. From "VOLTS" a start of 2 and a length
        // of 3 give "OLT". A start past the end or a negative length gives an empty text, and
        // substr cuts a length that reaches beyond the end.
        const std::size_t from = static_cast<std::size_t>(start) - 1;
        push(run, ActionValue::ofText(from >= t.str.size() || length < 0 ? std::string()
                                                                           : t.str.substr(from, static_cast<std::size_t>(length))));
        return;
    }
    if (op == 1 || op == 2 || op == 3 || op == 9) {
        const ActionValue t = pop(run);
        if (!t.isText()) fail(1070);
        if (op == 1) push(run, ActionValue::ofNumber(static_cast<double>(t.str.size())));
        // Read as unsigned, so characters above 127 give 128 to 255 and not negative numbers. An
        // empty text gives 0.
        if (op == 2) push(run, ActionValue::ofNumber(t.str.empty() ? 0 : static_cast<unsigned char>(t.str[0])));
        if (op == 3) push(run, ActionValue::ofNumber(std::strtod(t.str.c_str(), nullptr)));
        if (op == 9) {
            // Blanks are taken off both ends and kept inside. A text of nothing but blanks has no
            // first other character and becomes empty.
            const std::size_t first = t.str.find_first_not_of(' ');
            push(run, ActionValue::ofText(first == std::string::npos ? "" : t.str.substr(first, t.str.find_last_not_of(' ') - first + 1)));
        }
        return;
    }
    if (unaryNumber) {
        const double b = popNumber(run);
        double r = 0;
        switch (op) {
        case 5: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.16G", b);
            push(run, ActionValue::ofText(buf));
            return;
        }
        case 6: push(run, ActionValue::ofText(std::string(1, static_cast<char>(toInt16(b))))); return;
        case 89: r = -b; break;
        case 90:
        case 91:
            if (b <= 0) fail(1064);
            r = op == 90 ? std::log(b) : std::log10(b);
            break;
        case 92:
        case 93: {
            // Powers of ten are worked out as powers of e. The bound of 709 keeps the result
            // within a double: 10 to the 307 gives about 706.9 and passes, 10 to the 308 about
            // 709.2 and raises 1063.
            const double x = op == 92 ? b : b * std::log(10.0);
            if (x >= 709) fail(1063);
            r = std::exp(x);
            break;
        }
        // Complements the 16-bit value, so 5 gives -6.
        case 94: r = static_cast<std::int16_t>(~toInt16(b)); break;
        case 95: r = b == 0 ? 1 : 0; break;
        case 130: r = std::sin(b * kDegree); break;
        case 131:
        case 133:
            if (b < -1 || b > 1) fail(1073);
            r = (op == 131 ? std::asin(b) : std::acos(b)) * kRadian;
            break;
        case 132: r = std::cos(b * kDegree); break;
        case 134: r = std::sin(b * kDegree) / std::cos(b * kDegree); break;
        case 135: r = std::atan(b) * kRadian; break;
        case 136:
            if (b < 0) fail(1072);
            r = std::sqrt(b);
            break;
        case 137: r = std::fabs(b); break;
        default: fail(1134);
        }
        push(run, ActionValue::ofNumber(r));
        return;
    }
    if (run.stack.size() < 2) fail(1057);
    const double b = popNumber(run);
    const double a = popNumber(run);
    double r = 0;
    switch (op) {
    case 70: r = a + b; break;
    case 71: r = a - b; break;
    case 72: r = a * b; break;
    case 73: r = a / b; break;
    // The quotient is cut towards zero and the remainder below goes with it, taking the sign of a:
    // -7 and 3 give -2 and -1.
    case 74: r = std::trunc(a / b); break;
    case 75: r = a - b * std::trunc(a / b); break;
    case 76:
        // Anything to the power 0 is 1, 0 included. This must come before the test for a base of
        // 0.
        if (b == 0) r = 1;
        else if (a == 0) {
            if (b < 0) fail(1063);
            r = 0;
        } else if (b == std::trunc(b) && b >= -32768 && b <= 32767) {
            r = 1;
            // Whole exponents are multiplied out, which lets a negative base work: -2 to the -3 is
            // 1 / -8 = -0.125. Other exponents go through the logarithm below, where a negative
            // base raises 1063.
            for (int i = 0; i < static_cast<int>(std::fabs(b)); ++i) r *= a;
            if (b < 0) r = 1 / r;
        } else {
            if (a < 0 || b * std::log(a) >= 709) fail(1063);
            r = std::exp(b * std::log(a));
        }
        break;
    case 77: r = a != 0 && b != 0; break;
    case 78: r = a != 0 || b != 0; break;
    case 60: r = toInt16(a) & toInt16(b); break;
    case 61: r = toInt16(a) | toInt16(b); break;
    case 62: r = toInt16(a) ^ toInt16(b); break;
    case 63: {
        // An infinite or NaN b names no bit.
        const double bit = std::fmod(b, 32);
        // Answers whether a bit of the 16-bit value is set, the bit number taken modulo 32: 5 with
        // 2, or with 34, gives 1. Bits 16 to 31 and negative ones give 0.
        r = bit >= 0 && bit < 16 && (toInt16(a) >> static_cast<int>(bit) & 1) ? 1 : 0;
        break;
    }
    default: fail(1134);
    }
    push(run, ActionValue::ofNumber(r));
}

}  // namespace qel
