// The built-in functions that the integer layers compute on their own elements: sign
// and magnitude, the integer trivialities, the bit functions, clipping and the index
// searches.

#include <cstdint>
#include <limits>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "values/container.h"
#include "values/intlayer.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

namespace {

template <class T>
T* elementsOf(Container* value) {
    return static_cast<T*>(value->rawBits());
}

}  // namespace

// Returns null for an absent argument or one without a conversion, leaving the choice of error to
// the caller; step is set only on success. The caller reads element i at i * step, so a scalar
// serves all elements, and an array longer than the receiver has its surplus ignored. The pointer
// is untyped and must be read at the width of cls.
template <class T>
const void* IntLayer<T>::steppedArgument(Container** args, int count, int i, ClassRecord* cls, int* step) const {
    Container* argument = args && i < count ? args[i] : nullptr;
    Container* value = argument ? argument->as(cls) : nullptr;
    if (!value) return nullptr;
    *step = value->isScalar() ? 0 : 1;
    // A shorter array would be read past its end.
    if (*step && value->curNumElements() < this->count()) self_->errorNumber(416);
    return value->rawBits();
}

template <class T>
Container* IntLayer<T>::absolute(FuncCode code) const {
    // Works in place: if a later element raises, the ones before it already hold their magnitudes.
    T* x = writableElements(self_);
    for (std::int32_t i = 0; i < count(); ++i) {
        // The most negative Int32 has no positive counterpart; Int16 wraps and keeps it.
        if (isInt32<T> && x[i] == std::numeric_limits<T>::min()) {
            self_->addErrorInfo("Cannot negate largest negative integer");
            self_->errorNumberWithStr(500, funcNameForCode(code));
        }
        if (x[i] < 0) x[i] = static_cast<T>(-x[i]);
    }
    return self_;
}

template <class T>
Container* IntLayer<T>::bitFunction(FuncCode code, Container** args, int count) const {
    const char* name = funcNameForCode(code);
    T* x = writableElements(self_);
    const std::int32_t n = this->count();
    // The complement takes no argument, so it is finished before the argument is demanded. Every
    // bit flips: 5 becomes -6.
    if (code == FuncCode::BITCMPL) {
        for (std::int32_t i = 0; i < n; ++i) x[i] = static_cast<T>(~x[i]);
        return self_;
    }
    const bool position = code == FuncCode::BIT || code == FuncCode::SETBIT || code == FuncCode::CLEARBIT;
    // Positions are Int32 for both widths; masks and shift counts take the receiver's width.
    ClassRecord* cls = position || isInt32<T> ? LongInt::classRecord() : self_->class_();
    int step = 0;
    // Argument 0 is fetched once, and a null answer becomes error 502 under the function's own
    // name.
    const void* raw = steppedArgument(args, count, 0, cls, &step);
    if (!raw) self_->errorNumberWithStrWithStr(502, name, "integer");
    // The read width has to match cls chosen above: Int32 for positions and for the Int32 layer, T
    // otherwise. Reading an Int16 block as Int32 would run past its end.
    const auto operand = [&](std::int32_t i) -> std::int32_t {
        if (position || isInt32<T>) return static_cast<const std::int32_t*>(raw)[i * step];
        return static_cast<const T*>(raw)[i * step];
    };
    constexpr int width = 8 * sizeof(T);
    using U = std::make_unsigned_t<T>;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t y = operand(i);
        // Tested per element, since an array may hold a different position for each; elements
        // before a bad one stay changed. The limit is 31 for Int16 too, and the cases below deal
        // with positions from 16 up.
        if (position && (y < 0 || y > 31)) {
            self_->addErrorInfo("Second argument must be in range [0..31]");
            self_->errorNumberWithStr(500, name);
        }
        switch (code) {
        // The element is widened with its sign first, so for Int16 a position from 16 to 31 reads
        // the sign: bit 20 of -1 is 1, of 5 is 0.
        case FuncCode::BIT: x[i] = static_cast<T>((static_cast<std::int32_t>(x[i]) >> y) & 1); break;
        case FuncCode::SETBIT:
            // Positions beyond the element's width change nothing. The unsigned type lets the top
            // bit be set without signed overflow; 5 with position 1 becomes 7.
            if (y < width) x[i] = static_cast<T>(static_cast<U>(x[i]) | static_cast<U>(U{1} << y));
            break;
        case FuncCode::CLEARBIT:
            // The reverse of setting: 7 with position 1 becomes 5. A position outside the width
            // leaves the element as it is.
            if (y < width) x[i] = static_cast<T>(static_cast<U>(x[i]) & static_cast<U>(~(U{1} << y)));
            break;
        case FuncCode::BITAND: x[i] = static_cast<T>(x[i] & y); break;
        case FuncCode::BITOR: x[i] = static_cast<T>(x[i] | y); break;
        case FuncCode::BITXOR: x[i] = static_cast<T>(x[i] ^ y); break;
        default:  // bitShift
            // A count of the full width or more, in either direction, gives 0 whatever the sign.
            // C++ leaves such shifts undefined, and the test also keeps the most negative count
            // away from the negation below. Within the width, 3 by 2 gives 12 and -8 by -1 gives
            // -4.
            if (y <= -width || y >= width) x[i] = 0;
            else if (y >= 0) x[i] = static_cast<T>(static_cast<U>(x[i]) << y);
            else x[i] = static_cast<T>(x[i] >> -y);
            break;
        }
    }
    return self_;
}

template <class T>
Container* IntLayer<T>::clipped(FuncCode code, Container** args, int count) const {
    int step = 0;
    const void* raw = steppedArgument(args, count, 0, LongInt::classRecord(), &step);
    // A missing argument is named NIL in the message, an unsuitable one by its type.
    if (!raw) self_->errorNumberWithStrWithStr(464, args && count > 0 && args[0] ? args[0]->typeStr() : "NIL", "Int32");
    const auto* a = static_cast<const std::int32_t*>(raw);
    T* x = writableElements(self_);
    for (std::int32_t i = 0; i < this->count(); ++i) {
        const std::int32_t limit = a[i * step];
        // An upper limit of 5 turns 2, 9, 5 into 2, 5, 5; a lower limit of 5 gives 5, 9, 5.
        // ownFunction lets Int32 alone come here, so the cast loses nothing.
        if (code == FuncCode::CLIPUPPER ? limit <= x[i] : limit >= x[i]) x[i] = static_cast<T>(limit);
    }
    return self_;
}

// The first of equal extremes wins; positions divide by the count, one element too.
template <class T>
Container* IntLayer<T>::extremeAt(FuncCode code) const {
    if (!self_->isVector()) self_->errorNumberWithStrWithStr(502, funcNameForCode(code), "Array 1D");
    const bool minimum = code == FuncCode::MININDEX || code == FuncCode::MINX;
    const T* x = elements(self_);
    const std::int32_t n = count();
    // The search starts with element 0 as the best and replaces it on a strict comparison: in 4,
    // 1, 1, 7 the minimum is at 1. An empty vector keeps 0.
    std::int32_t best = 0;
    for (std::int32_t i = 1; i < n; ++i)
        if (minimum ? x[i] < x[best] : x[i] > x[best]) best = i;
    if (code == FuncCode::MININDEX || code == FuncCode::MAXINDEX) return LongInt::new_()->realValue(best);
    double position = best;
    // The count is tested because it is the divisor below; without a mapping the plain index is
    // the position.
    if (n > 0 && self_->isMapped()) {
        const double* range = self_->rangeAtDim(1);
        // With a range of 0 to 10 and 5 elements, index 2 lies at 4 and the last, index 4, at 8,
        // so the upper end is not reached.
        position = range[0] + best * (range[1] - range[0]) / n;
    }
    return Real::new_()->realValue(position);
}

// Most cases change the receiver and return it; the index searches make new scalars instead. Null
// sends apply on to promoted.
template <class T>
Container* IntLayer<T>::ownFunction(FuncCode code, Container** args, int count) const {
    switch (code) {
    case FuncCode::ABS:
    case FuncCode::MAG: return absolute(code);
    case FuncCode::SIGNOF: {
        T* x = writableElements(self_);
        for (std::int32_t i = 0; i < this->count(); ++i) x[i] = static_cast<T>(x[i] > 0 ? 1 : x[i] < 0 ? -1 : 0);
        return self_;
    }
    // An integer is already its own rounding and real part, so the receiver goes back untouched.
    case FuncCode::ORDINAL: case FuncCode::ROUND: case FuncCode::FLOOR: case FuncCode::CEIL: case FuncCode::INTPART:
    case FuncCode::RE:
        return self_;
    case FuncCode::FRACPART: self_->zeroDataBlock(); return self_;
    case FuncCode::IM:
    case FuncCode::PHASE: return self_->zeroDataBlock();
    case FuncCode::CONJ:
    // errorNumberWithStr raises, so control does not run on into the next case.
    case FuncCode::IFFT: self_->errorNumberWithStr(440, self_->typeStr());
    // The receiver is operand and result at once, which intCombine allows. Overflow raises as in a
    // product: the Int16 value 200 would give 40000.
    case FuncCode::SQ: generalForm(IntOp::Multiply, self_, self_); return self_;
    case FuncCode::BIT: case FuncCode::SETBIT: case FuncCode::CLEARBIT: case FuncCode::BITAND: case FuncCode::BITOR:
    case FuncCode::BITXOR: case FuncCode::BITCMPL: case FuncCode::BITSHIFT:
        return bitFunction(code, args, count);
    case FuncCode::CLIPUPPER: case FuncCode::CLIPLOWER: case FuncCode::MININDEX: case FuncCode::MAXINDEX:
        // Int16 raises here rather than returning null, so neither Real nor the superclass gets to
        // try these codes. MINX and MAXX below serve both widths.
        if (!isInt32<T>)
            raiseNamed(self_, NamedError::functionNotImplementedFor, funcNameForCode(code), self_->typeStr());
        if (code == FuncCode::CLIPUPPER || code == FuncCode::CLIPLOWER) return clipped(code, args, count);
        return extremeAt(code);
    case FuncCode::MINX:
    case FuncCode::MAXX: return extremeAt(code);
    default: return nullptr;
    }
}

// The header's extern declarations suppress implicit instantiation, so a member template defined
// in this file needs a line here or it will be missing at link time.
#define QEL_INT_FUNCTIONS(T)                                                                                   \
    template const void* IntLayer<T>::steppedArgument(Container**, int, int, ClassRecord*, int*) const;        \
    template Container* IntLayer<T>::absolute(FuncCode) const;                                                 \
    template Container* IntLayer<T>::bitFunction(FuncCode, Container**, int) const;                            \
    template Container* IntLayer<T>::clipped(FuncCode, Container**, int) const;                                \
    template Container* IntLayer<T>::extremeAt(FuncCode) const;                                                \
    template Container* IntLayer<T>::ownFunction(FuncCode, Container**, int) const;
QEL_INT_FUNCTIONS(std::int16_t)
QEL_INT_FUNCTIONS(std::int32_t)
#undef QEL_INT_FUNCTIONS

}  // namespace qel
