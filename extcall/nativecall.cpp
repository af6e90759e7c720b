// The native call of a compiled function: input values become the C arguments its
// prototype declares, the call goes through libffi, and the return value and whatever
// the function may have written through its pointers become values. Every buffer
// handed to the function is sized from the prototype and the argument, never from what
// the function does.

#include <ffi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "extcall/dllfunc.h"
#include "extcall/dlllib.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/qeldata.h"
#include "values/real.h"

namespace qel {

namespace {

// The text buffers of a one-level char *: what an output-only one gets, and the least
// an in-and-out one gets.
constexpr std::size_t outputTextSize = 61440 + 1;
constexpr std::size_t inOutTextSize = 512;
// The most parameters a call of numbers only takes.
constexpr int maxNumberParams = 18;
// The argument block of the 32-bit convention, whose limit calls keep.
constexpr int argumentBlockBytes = 148;

int levelOf(const CParam& p) { return p.passBy & passLevelMask; }

// One parameter's storage for the call.
struct Slot {
    // ffi_call reads the argument from this union's address, so the member set must match the type
    // callShape chose: s16 for Int16, s64 for an Int32 of width 8, pointer for a level above 0.
    union Value {
        std::int16_t s16;
        std::int32_t s32;
        std::int64_t s64;
        double real;
        void* pointer;
    } value{};
    // Backing memory for pointer arguments. It must stay put from staging until outputValue has
    // read the results.
    std::vector<unsigned char> buffer;
    std::vector<std::vector<char>> texts;
    std::vector<char*> pointers;
    // record and qdc are owned by the slot and freed with the call; outputValue takes qdc out when
    // a value takes it over.
    qeldata* record = nullptr;
    QDC* qdc = nullptr;
    // The input value the slot was filled from, nil for an output-only parameter. It is borrowed
    // from CallState's values.
    Container* source = nullptr;
    // How many elements the input had, which is also how many are read back; padding up to the
    // declared count is not included.
    std::int32_t elements = 0;
};

// What a call holds: the caller's values (freed at the end on every path) and the slots.
struct CallState {
    Container** values;
    int count;
    std::vector<Slot> slots;
    ~CallState() {
        for (Slot& s : slots) {
            if (s.record) qeldataFree(s.record);
            if (s.qdc) qdcFree(s.qdc);
        }
        for (int i = 0; i < count; ++i)
            if (values[i]) values[i] = static_cast<Container*>(values[i]->free());
    }
};

ffi_type* scalarType(const CParam& p) {
    switch (p.type) {
    case cTypeInt16: return &ffi_type_sint16;
    // Width 8 is a C long: it travels as 64 bits, although the value on the pin is an Int32.
    case cTypeInt32: return p.width == 8 ? &ffi_type_sint64 : &ffi_type_sint32;
    case cTypeReal: return &ffi_type_double;
    default: return &ffi_type_void;
    }
}

// Bytes the parameter takes in the 32-bit argument block.
int blockBytes(const CParam& p) {
    // A pointer counts 4 bytes whatever it takes in the real call, because the sum serves the
    // block limit and the stdcall name. Parameters Int32, Real and Real * give 4 + 8 + 4 = 16.
    if (levelOf(p) > 0) return 4;
    if (p.type == cTypeReal) return 8;
    return p.type == cTypeInt16 || p.type == cTypeInt32 ? 4 : 0;
}

// The line's text with the name between single quotes after it.
std::string quoted(const char* text, const std::string& name) { return text + ("'" + name + "'"); }

Container* takeInput(CallState& call, int& next, const CParam& p) {
    // next moves on here alone, so output-only parameters, which do not come here, use up no
    // value. Parameters must therefore be staged in declaration order.
    Container* x = call.values[next++];
    if (!x) {
        errAddInfo(quoted("Nil input on input pin named: ", p.name).c_str());
        errNumberWithStrStrStr(400, p.name.c_str(), "", "");
    }
    return x;
}

// Element i of a value's data as the C width asks.
void stageElements(const Container* y, std::int32_t n, const CParam& p, unsigned char* into) {
    const auto* from = static_cast<const unsigned char*>(y->rawBits());
    const std::int32_t size = y->elementSize();
    if (size == p.width) {
        if (n > 0) std::memcpy(into, from, static_cast<std::size_t>(n) * size);
        return;
    }
    // Differing sizes mean 4-byte integers going to a C long: this path reads 4 bytes and writes 8
    // per element, keeping the sign, so {7, -1} fills 16 bytes.
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t v;
        std::memcpy(&v, from + i * size, sizeof v);
        const std::int64_t wide = v;
        std::memcpy(into + static_cast<std::size_t>(i) * p.width, &wide, sizeof wide);
    }
}

void unstageElements(const unsigned char* from, std::int32_t n, const CParam& p, Container* y) {
    auto* into = static_cast<unsigned char*>(y->writableBits());
    const std::int32_t size = y->elementSize();
    if (size == p.width) {
        if (n > 0) std::memcpy(into, from, static_cast<std::size_t>(n) * size);
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        std::int64_t wide;
        std::memcpy(&wide, from + static_cast<std::size_t>(i) * p.width, sizeof wide);
        // Just the low 32 bits survive: a C long of 4294967301 comes back as 5.
        const auto v = static_cast<std::int32_t>(wide);
        std::memcpy(into + i * size, &v, sizeof v);
    }
}

std::size_t stagedCount(std::int32_t elements, const CParam& p) {
    // An input of 3 elements for a declared count of 10 gets room for 10, and an empty one still
    // gets room for 1, so the function has a real address to write to.
    return static_cast<std::size_t>(std::max<std::int32_t>({elements, p.declaredCount, 1}));
}

// Sets up the argument of a pointer parameter.
void* pointerArgument(const DLLFunc& f, CallState& call, int& next, const CParam& p, Slot& s) {
    const bool inputOnly = f.isInputOnlyParam(p);
    const bool outputOnly = f.isOutputOnlyParam(p);
    Container* x = outputOnly ? nullptr : takeInput(call, next, p);
    s.source = x;
    if (p.type == cTypeQeldata) {
        // An output-only parameter starts from a blank record; otherwise a value that cannot
        // become a record raises 440. Either way CallState frees the record.
        if (outputOnly) s.record = qeldataAlloc();
        else if (!(s.record = qeldataFromQDC(x->qdp()))) errNumberWithStrStrStr(440, x->typeStr(), " for ", "qeldata");
        return s.record;
    }
    if (p.type == cTypeQDC) {
        // The function works on a copy of the container, so what it does to the handle leaves the
        // caller's value alone.
        QDC* handle = outputOnly ? qdcCreateNil() : qdcCopy(x->qdp());
        // An input-only handle is the function's from now on.
        if (!inputOnly) s.qdc = handle;
        return handle;
    }
    Container* y = x ? x->asType(p.type) : nullptr;
    if (p.type == cTypeText && levelOf(p) == 1) {
        // An input-only text is passed without a copy, so the function must not write to it.
        if (inputOnly) return const_cast<char*>(static_cast<CString*>(y)->str());
        const char* text = outputOnly ? "" : static_cast<CString*>(y)->str();
        const std::size_t length = std::strlen(text);
        // Room is the larger of the fixed size and the text with its ending zero: an in-and-out
        // "abc" gets 512 bytes, a text of 600 characters gets 601. The zero fill ends the text.
        s.buffer.assign(std::max(outputOnly ? outputTextSize : inOutTextSize, length + 1), 0);
        std::memcpy(s.buffer.data(), text, length);
        return s.buffer.data();
    }
    if (p.type == cTypeText) {
        auto* texts = static_cast<CString*>(y);
        s.elements = texts ? texts->curNumElements() : 0;
        for (std::int32_t i = 0; i < s.elements; ++i) {
            const char* text = texts->textAt(i);
            const std::size_t length = std::strlen(text);
            s.texts.emplace_back(inputOnly ? length + 1 : std::max(inOutTextSize, length + 1), 0);
            std::memcpy(s.texts.back().data(), text, length);
            // The address stays good while texts grows, because moving a vector keeps its heap
            // block.
            s.pointers.push_back(s.texts.back().data());
        }
        // The list ends in a null pointer and covers the declared count: 2 texts for a count of 4
        // give five pointers, the last three null.
        s.pointers.resize(std::max<std::size_t>(s.pointers.size(), p.declaredCount) + 1, nullptr);
        return s.pointers.data();
    }
    s.elements = y ? y->curNumElements() : 0;
    // The value's own data is passed when nothing can be written back, the widths agree and the
    // declared count is covered. Otherwise the function gets a staged copy, with zeros after the
    // input's elements.
    if (inputOnly && y->elementSize() == p.width && s.elements >= p.declaredCount && s.elements > 0)
        return const_cast<void*>(y->rawBits());
    s.buffer.assign(stagedCount(s.elements, p) * p.width, 0);
    if (y) stageElements(y, s.elements, p, s.buffer.data());
    return s.buffer.data();
}

// The value an output parameter leaves.
Container* outputValue(const CParam& p, Slot& s) {
    // The record stays with the slot and is freed by CallState after the unpacking.
    if (p.type == cTypeQeldata) return Container::unpackDTQeldata(s.record);
    if (p.type == cTypeQDC) {
        // Taken out of the slot so that CallState does not free a handle the new value now holds.
        QDC* handle = std::exchange(s.qdc, nullptr);
        Container* value = Container::makeContainerWrapperFor(handle);
        // A container the function left empty gives no value.
        if (!value && handle) qdcFree(handle);
        return value;
    }
    if (p.type == cTypeText && levelOf(p) == 1) {
        // Ends the text inside the buffer even when the function filled it to the last byte.
        s.buffer.back() = 0;
        return CString::new_()->strValue(reinterpret_cast<const char*>(s.buffer.data()));
    }
    if (p.type == cTypeText) {
        Owned<CString> texts(CString::new_());
        // The count comes from the input, so an output-only array of texts yields an empty array.
        texts->numDims(1);
        texts->curNumElements(s.elements);
        for (std::int32_t i = 0; i < s.elements; ++i) {
            // Texts are read from the buffers made for the call, not through the pointer list, so
            // a pointer the function put into that list has no effect.
            s.texts[i].back() = 0;
            texts->storeTextAt(s.texts[i].data(), i);
        }
        return texts.release();
    }
    // A copy of the converted input gives the result the input's dimensions; an output-only
    // parameter starts from a fresh value.
    Owned<Container> out(s.source ? static_cast<Container*>(s.source->asType(p.type)->copy())
                                   : Container::ofType(p.type));
    // Without an input the declared count decides: a count of 3 gives a one-dimensional array of
    // 3, while a plain pointer gives n = 1 and stays a scalar.
    std::int32_t n = s.source ? s.elements : static_cast<std::int32_t>(stagedCount(0, p));
    if (!s.source && n > 1) {
        out->numDims(1);
        out->curNumElements(n);
    }
    unstageElements(s.buffer.data(), n, p, out.get());
    if (p.type != cTypeInt16) return out.release();
    // Copied because out, which the conversion came from, is released on return.
    return static_cast<Container*>(out->asType(cTypeInt32)->copy());
}

// libffi widens integer results narrower than a register to ffi_arg, so they are read through
// integer and then cut to their declared type.
union Returned {
    ffi_arg integer;
    std::int64_t wide;
    double real;
    void* pointer;
};

Container* returnValue(const CPrototype& proto, const Returned& r) {
    switch (proto.returnType) {
    case cTypeText: return CString::new_()->strValue(r.pointer ? static_cast<const char*>(r.pointer) : "");
    case cTypeInt16: return LongInt::new_()->longValue(static_cast<std::int16_t>(r.integer));
    case cTypeInt32:
        return LongInt::new_()->longValue(proto.returnWidth == 8 ? static_cast<std::int32_t>(r.wide)
                                                                 : static_cast<std::int32_t>(r.integer));
    case cTypeReal: return Real::new_()->realValue(r.real);
    // The returned handle passes to the new value; a null one gives a nil output.
    case cTypeQDC: return r.pointer ? Container::makeContainerWrapperFor(static_cast<QDC*>(r.pointer)) : nullptr;
    case cTypeQeldata: {
        auto* record = static_cast<qeldata*>(r.pointer);
        Container* value = Container::unpackDTQeldata(record);
        // A returned record is the caller's to free, so the compiled function must not keep or
        // share it.
        qeldataFree(record);
        return value;
    }
    case cTypeVoid: return nullptr;
    default: errAddInfo("Unknown return type"); errNumberWithStrStrStr(440, "", "", "");
    }
}

ffi_type* returnFfiType(const CPrototype& proto) {
    switch (proto.returnType) {
    case cTypeInt16: return &ffi_type_sint16;
    case cTypeInt32: return proto.returnWidth == 8 ? &ffi_type_sint64 : &ffi_type_sint32;
    case cTypeReal: return &ffi_type_double;
    case cTypeVoid: return &ffi_type_void;
    // Texts, handles and records all come back as pointers, which returnValue tells apart by the
    // declared type.
    default: return &ffi_type_pointer;
    }
}

}  // namespace

struct DLLFunc::CallShape {
    // The cif keeps a pointer to the elements of types, so the two live together and types must
    // not grow after ffi_prep_cif.
    ffi_cif cif{};
    std::vector<ffi_type*> types;
};

DLLFunc::CallShape* DLLFunc::callShape() {
    if (shape_) return shape_;
    auto shape = std::make_unique<CallShape>();
    for (const CParam& p : proto_.params) shape->types.push_back(levelOf(p) == 0 ? scalarType(p) : &ffi_type_pointer);
    if (ffi_prep_cif(&shape->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(shape->types.size()), returnFfiType(proto_),
                     shape->types.data()) != FFI_OK)
        errNumberWithStrStrStr(604, name(), " (its arguments cannot be passed)", "");
    // Stored after the preparation succeeded, so a shape that failed is not reused by a later
    // call.
    return shape_ = shape.release();
}

bool DLLFunc::callOnScalars(const QDC* const* args, int count, double* result, bool* integer) {
    CallNumber in[maxNumberParams];
    if (count > maxNumberParams || count != numParams()) return false;
    for (int i = 0; i < count; ++i) {
        const QDC* q = args[i];
        // Null, untyped and array arguments become kind 0 and are refused below, so data is read
        // for scalars alone.
        const int kind = q && q->vs && qdcGetNumDims(q) == 0 ? q->vs->kind : 0;
        if (kind == QEL_DOUBLE) in[i] = CallNumber{*static_cast<const double*>(q->data), 0, false};
        else if (kind == QEL_LONG) in[i] = CallNumber{0, *static_cast<const std::int32_t*>(q->data), true};
        else return false;
    }
    CallNumber out;
    // Room for one number means the return value alone fits, so a function with output pointers is
    // refused before it is called.
    if (!callOnNumbers(in, count, &out, 1)) return false;
    *integer = out.isInteger;
    *result = out.isInteger ? out.integer : out.real;
    return true;
}

namespace {

bool isNumberType(std::int16_t type) { return type == cTypeReal || type == cTypeInt32 || type == cTypeInt16; }

// The number a parameter passed by value takes; false when an integer parameter would
// need a real rounded.
bool numberArgument(const CParam& p, const CallNumber& n, Slot::Value& v) {
    if (p.type == cTypeReal) {
        v.real = n.isInteger ? n.integer : n.real;
        return true;
    }
    // Returning false leaves the rounding to the path through executeWithArgs, which converts with
    // longValue.
    if (!n.isInteger) return false;
    // Keeps the low 16 bits: 70000 arrives as 4464.
    if (p.type == cTypeInt16) v.s16 = static_cast<std::int16_t>(n.integer);
    else if (p.width == 8) v.s64 = n.integer;
    else v.s32 = n.integer;
    return true;
}

// What a function wrote through a pointer to one number: Int16 and a C long read as Int32.
CallNumber numberWritten(const CParam& p, const Slot::Value& v) {
    if (p.type == cTypeReal) return {v.real, 0, false};
    if (p.type == cTypeInt16) return {0, v.s16, true};
    return {0, p.width == 8 ? static_cast<std::int32_t>(v.s64) : v.s32, true};
}

}  // namespace

bool DLLFunc::callOnNumbers(const CallNumber* in, int inCount, CallNumber* out, int outRoom) {
    const std::int16_t type = proto_.returnType;
    const int n = numParams();
    // At 8 bytes or less each, 18 parameters take at most 144 bytes, so the 148-byte limit that
    // executeWithArgs checks cannot be reached here. A void return is refused as well.
    if (n > maxNumberParams || !isNumberType(type)) return false;
    // A number passed by value, or the number a function writes through the pointer passed.
    Slot::Value values[maxNumberParams];
    void* pointers[maxNumberParams];
    void* arguments[maxNumberParams];
    int bytes = 0;
    int next = 0;
    // Starts at 1 for the return value, which takes out[0].
    int outputs = 1;
    for (int i = 0; i < n; ++i) {
        const CParam& p = argAt(i);
        if (!isNumberType(p.type)) return false;
        // Zeroed so that an output the function leaves unwritten reads as 0.
        values[i] = Slot::Value{};
        if (levelOf(p) == 0) {
            // The count is tested before in is read, so too few inputs end here; too many are
            // caught after the loop.
            if (next == inCount || !numberArgument(p, in[next++], values[i])) return false;
            arguments[i] = &values[i];
        } else if (levelOf(p) == 1 && isOutputOnlyParam(p) && p.declaredCount <= 1) {
            pointers[i] = &values[i];
            // ffi_call wants the address of each argument, and here the argument is itself a
            // pointer, hence the second step through pointers.
            arguments[i] = &pointers[i];
            ++outputs;
        } else {
            return false;
        }
        bytes += blockBytes(p);
    }
    if (next != inCount || outputs > outRoom) return false;
    void* entry = resolveEntry(bytes);
    if (!entry) return false;
    CallShape* shape = callShape();
    // Comes after the last refusal, so a false answer leaves the results of the previous call in
    // place.
    clearAnswers();
    Returned r{};
    escGuard([&] { ffi_call(&shape->cif, FFI_FN(entry), &r, arguments); },
             [&](int code) {
                 // Adds the function's name, cut to 64 characters, and raises the same code on to
                 // the caller.
                 errAddInfo(quoted("in Compiled Function ", proto_.name.substr(0, 64)).c_str());
                 escRaise(code);
             });
    if (type == cTypeReal) out[0] = {r.real, 0, false};
    else if (type == cTypeInt16) out[0] = {0, static_cast<std::int16_t>(r.integer), true};
    else out[0] = {0, proto_.returnWidth == 8 ? static_cast<std::int32_t>(r.wide) : static_cast<std::int32_t>(r.integer), true};
    // Pointers of other kinds were refused above, so level 1 is enough to find the outputs. For a
    // Real by value, a Real * and an Int32 *, out holds the return value, then the Real, then the
    // integer.
    for (int i = 0, o = 1; i < n; ++i)
        if (levelOf(argAt(i)) == 1) out[o++] = numberWritten(argAt(i), values[i]);
    return true;
}

void DLLFunc::freeCallShape() {
    delete shape_;
    shape_ = nullptr;
}

void DLLFunc::executeWithArgs(Container** values, int count) {
    // Built before any check, so even a wrong count frees the values that were handed over.
    CallState call{values, count, {}};
    clearAnswers();
    answers_.push_back(nullptr);
    // Holds the place of the return value, so output numbers match indexes: two output parameters
    // after a return value end up at 2 and 3.
    if (proto_.returnType != cTypeVoid) answers_.push_back(nullptr);
    if (count != numInputs())
        errNumberWithStrStrStr(640, std::to_string(numInputs()).c_str(), std::to_string(count).c_str(),
                               " input arguments");
    // The limit of the 32-bit argument block, checked before anything is converted.
    int offset = 0;
    for (int i = 0; i < numParams(); ++i) {
        const int size = blockBytes(argAt(i));
        if (size == 4) offset = (offset + 3) & ~3;
        offset += size;
        // Eighteen reals make 144 bytes and pass; one pointer more makes 148 and raises 401.
        if (offset >= argumentBlockBytes) {
            errAddInfo("You have have overflowed the calling stack.");
            char line[80];
            std::snprintf(line, sizeof line, "with parameter #%d named: '%.20s'", i, argAt(i).name.c_str());
            errAddInfo(line);
            errAddInfo("Try reducing the number of parameters passed.");
            errNumberWithIntIntInt(401, offset, 0, argumentBlockBytes - 1);
        }
    }
    const int n = numParams();
    // Sized once, because arguments keeps the addresses of the slots' values and a later resize
    // would move them.
    call.slots.resize(n);
    std::vector<void*> arguments(n);
    escGuard(
        [&] {
            int next = 0;
            for (int i = 0; i < n; ++i) {
                const CParam& p = argAt(i);
                Slot& s = call.slots[i];
                if (levelOf(p) == 0) {
                    Container* x = takeInput(call, next, p);
                    // A parameter passed by value takes one number, so an array raises 410 instead
                    // of giving its first element.
                    if (!x->isScalar()) {
                        errAddInfo("");
                        errAddInfo(quoted("Error on input pin named ", p.name).c_str());
                        errNumberWithStr(410, p.name.c_str());
                    }
                    if (p.type == cTypeReal) s.value.real = x->realValue();
                    else if (p.type == cTypeInt16) s.value.s16 = static_cast<std::int16_t>(x->longValue());
                    else if (p.width == 8) s.value.s64 = x->longValue();
                    else s.value.s32 = x->longValue();
                } else {
                    s.value.pointer = pointerArgument(*this, call, next, p, s);
                }
                arguments[i] = &s.value;
            }
            // Looked up after the inputs are staged; offset now holds the full argument size that
            // a stdcall name carries.
            void* entry = resolveEntry(offset);
            if (!entry) errNumberWithStrStrStr(604, name(), "", "");
            CallShape* shape = callShape();
            Returned r{};
            ffi_call(&shape->cif, FFI_FN(entry), &r, arguments.data());
            if (proto_.returnType != cTypeVoid) answers_[1] = returnValue(proto_, r);
            // Outputs must be read here, while the slots still hold the buffers the function wrote
            // to. They are appended in declaration order, which is the order outputNameAt counts
            // in.
            for (int i = 0; i < n; ++i)
                if (isOutputParam(argAt(i))) answers_.push_back(outputValue(argAt(i), call.slots[i]));
        },
        [&](int code) {
            // Drops results made before the error, so outputSignalAt gives nil rather than half of
            // a failed call.
            clearAnswers();
            // The name is added once an entry is known, from this call or an earlier one; a failed
            // lookup is already named by error 604.
            if (entry_) errAddInfo(quoted("in Compiled Function ", proto_.name.substr(0, 64)).c_str());
            escRaise(code);
        });
}

}  // namespace qel
