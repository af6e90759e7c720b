// The built-in functions whose first argument is a Text value. Functions that work in
// place change the receiver's texts and answer it; the others answer a new value.
// Element i of the receiver pairs with element i of an array argument, or with the
// one element of a scalar argument.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdccreate.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/compatmode.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/panelhost.h"
#include "values/real.h"

namespace qel {

namespace {

// Argument k; a missing one or one without a conversion raises 464.
Container* requiredArgument(CString* self, Container** args, int count, int k, ClassRecord* cls, const char* target) {
    // An index past the count and a null entry are treated alike. The converted value can be the
    // receiver itself, since a text converts to itself, which matters to functions that edit in
    // place.
    Container* arg = k < count ? args[k] : nullptr;
    if (!arg) self->errorNumberWithStrWithStr(464, "nil", target);
    Container* converted = arg->as(cls);
    if (!converted) self->errorNumberWithStrWithStr(464, arg->typeStr(), target);
    return converted;
}

Container* argument(CString* self, Container** args, int count, int k, ClassRecord* cls, const char* target) {
    // The count is checked here, before the caller's loop starts, so an in-place function does not
    // stop halfway because an array argument is too short.
    Container* converted = requiredArgument(self, args, count, k, cls, target);
    // An array argument must pair with every element.
    if (converted->isArray() && converted->curNumElements() != self->curNumElements()) self->errorNumber(416);
    return converted;
}

CString* textArgument(CString* self, Container** args, int count, int k) {
    return static_cast<CString*>(argument(self, args, count, k, CString::classRecord(), "Text"));
}

// There is no bounds test: an array argument must have come through argument, which made its count
// equal to the receiver's.
const char* pairedText(const CString* arg, std::int32_t i) { return arg->textAt(arg->isScalar() ? 0 : i); }

std::int32_t pairedLong(const Container* arg, std::int32_t i) {
    std::int32_t v;
    // Copying the bytes reads the number without assuming anything about the slot's alignment or
    // type.
    std::memcpy(&v, arg->scalarValueAtOffset(arg->isScalar() ? 0 : i), sizeof v);
    return v;
}

// A new Int32 of the receiver's shape.
Owned<LongInt> intsShapedLike(CString* self) {
    // Conforming to the receiver means that a matrix of texts yields a matrix of numbers. The
    // caller releases the holder when the result is complete.
    Owned<LongInt> ints(LongInt::new_());
    ints->conformTo(self);
    return ints;
}

// Valid for LongInt values only, whose elements are read here as consecutive 32-bit integers.
std::int32_t* intsOf(Container* value) { return static_cast<std::int32_t*>(value->writableBits()); }

// Element i changed in place by edit, which answers the (possibly moved) text.
template <class Edit>
CString* editEach(CString* self, Edit edit) {
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        void* slot = self->writableValueAtOffset(i);
        // Nil elements are skipped, so edit can rely on a real text. The pointer it answers
        // becomes the slot's owned text; if that is a new block, edit must free the old one
        // itself, as reversed does.
        if (char* text = qdcLoadText(slot)) qdcStoreText(slot, edit(text, i));
    }
    return self;
}

// Does not return; bitsOf relies on this to go no further with a bad text.
[[noreturn]] void badCharacter(CString* self) {
    self->addErrorInfo("Invalid character found in string argument");
    self->errorNumberWithStr(500, funcNameForCode(FuncCode::BITS));
}

std::int32_t bitsOf(CString* self, const char* text) {
    // Reads a text of binary digits: "  101" gives 5. Leading blanks and tabs are passed over, but
    // a trailing blank stops the conversion before the end and raises 500, as does the 2 in "12".
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // An empty or blank text counts as 0 and is not an error; nil arrives here as empty.
    if (*p == '\0') return 0;
    // The library conversion skips more white space and would negate after a minus.
    const char* sign = p;
    while (std::isspace(static_cast<unsigned char>(*sign))) ++sign;
    if (*sign == '-') badCharacter(self);
    // The library sets errno on failure but does not clear it on success, so an old value would
    // look like an error below.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(p, &end, 2);
    if (*end != '\0' || end == p) badCharacter(self);
    // Up to 32 significant digits fit; a one followed by 32 zeros raises 403.
    if (errno == ERANGE || value > 0xFFFFFFFFull) self->errorNumberWithStrWithStr(403, text, "for int32 values.");
    if (errno != 0) self->errorNumber(errErrnoToNumber(errno));
    // Keeps the bit pattern, not the magnitude: 32 ones become -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

Container* bits(CString* self) {
    Owned<LongInt> ints = intsShapedLike(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) intsOf(ints.get())[i] = bitsOf(self, self->textAt(i));
    return ints.release();
}

Container* sum(CString* self) {
    // Summing texts joins them in element order with nothing between, so "a", "", "b" gives "ab"
    // and no elements give "". The length is tested after each addition, which stops the growth
    // soon after the limit is reached.
    std::string all;
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        all += self->textAt(i);
        if (all.size() >= static_cast<std::size_t>(qdcLimit)) self->errorNumberWithStrWithStr(403, "Text length", "");
    }
    Owned<CString> joined(CString::new_());
    joined->strValue(all.c_str());
    return joined.release();
}

// Clipping: upper replaces elements at or above the limit, lower those at or below.
Container* clip(CString* self, Container** args, int count, bool upper) {
    CString* limit = textArgument(self, args, count, 0);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        // The bound is copied because the limit can be the receiver itself, and storing into an
        // element could then release the text being read.
        const std::string bound = pairedText(limit, i);
        const int order = sc_strcmp(self->textAt(i), bound.c_str());
        // With the upper limit "m", "z" becomes "m" and "a" stays. An equal text is stored again,
        // which changes nothing except that nil becomes a held empty text when the limit is empty.
        if (upper ? order >= 0 : order <= 0) self->storeTextAt(bound.c_str(), i);
    }
    return self;
}

// The index of the first smallest (largest) element of a vector; -1 for none.
std::int32_t extremeIndex(CString* self, FuncCode code, bool largest) {
    // Scalars and matrices raise 502, for MIN and MAX as well, since they share this search.
    if (!self->isArray() || self->numDims() != 1)
        self->errorNumberWithStrWithStr(502, funcNameForCode(code), Container::strForShape(SHAPE_ARRAY_1D));
    std::int32_t best = self->curNumElements() > 0 ? 0 : -1;
    for (std::int32_t i = 1; i < self->curNumElements(); ++i) {
        const int order = sc_strcmp(self->textAt(i), self->textAt(best));
        // The strict comparison keeps the earlier of two equal texts: in "b", "a", "a" the
        // smallest is at index 1.
        if (largest ? order > 0 : order < 0) best = i;
    }
    return best;
}

Container* extreme(CString* self, FuncCode code) {
    const bool largest = code == FuncCode::MAXINDEX || code == FuncCode::MAXX || code == FuncCode::MAX;
    const std::int32_t at = extremeIndex(self, code, largest);
    if (code == FuncCode::MIN || code == FuncCode::MAX) {
        // An empty vector has no text to answer, so MIN and MAX raise 400; the index functions go
        // on with 0 instead.
        if (at < 0) self->errorNumber(400);
        Owned<CString> copy(CString::new_());
        // Uses the held text, so a nil element is answered as nil and not as a stored empty text.
        copy->strValue(self->heldTextAt(at));
        return copy.release();
    }
    const std::int32_t index = at < 0 ? 0 : at;
    if (code == FuncCode::MININDEX || code == FuncCode::MAXINDEX) return LongInt::new_()->longValue(index);
    double x = index;
    if (self->isMapped()) {
        const double* range = self->rangeAtDim(1);
        // Index 2 of five elements over a range of 0 to 10 gives 0 + 10 / 5 * 2 = 4. The step
        // divides by the count, so the last element lies at 8, one step short of the upper end.
        x = range[0] + (range[1] - range[0]) / self->curNumElements() * index;
    }
    return Real::new_()->realValue(x);
}

// A bound of randomize: the code of the text's first byte, or the fallback when empty.
double randomBound(CString* self, Container** args, int count, int k, double fallback) {
    // A bound is one text for all elements, never paired with them.
    auto* bound = static_cast<CString*>(requiredArgument(self, args, count, k, CString::classRecord(), "Text"));
    if (!bound->isScalar()) self->errorNumber(410);
    // Read as unsigned, so a byte above 127 does not turn negative. "Zebra" gives 90, the code of
    // its Z; codes outside the printable range are replaced later by randomizeHighValue.
    const auto first = static_cast<unsigned char>(*bound->textAt(0));
    return first ? first : fallback;
}

Container* randomize(CString* self, Container** args, int count) {
    double low = 32, high = 126;
    // Bounds count only as a pair: with a single argument the full printable range is used.
    if (count >= 2) {
        low = randomBound(self, args, count, 0, 32);
        high = randomBound(self, args, count, 1, 126);
    }
    return self->randomizeHighValue(low, high);
}

Container* sortTexts(CString* self, Container** args, int count) {
    // The argument asks for ascending order while sort takes a descending flag, hence the
    // inversion: zero sorts downwards, and a nonzero, null or missing argument sorts upwards.
    const bool descending = count >= 1 && args[0] && args[0]->isZero();
    return self->sort(descending ? 1 : 0);
}

LongInt* int32Argument(CString* self, Container** args, int count, int k) {
    return static_cast<LongInt*>(argument(self, args, count, k, LongInt::classRecord(), "Int32"));
}

Container* keepRange(CString* self, Container** args, int count, bool byLength) {
    // Both arguments are converted and their counts checked before the first text is cut.
    LongInt* from = int32Argument(self, args, count, 0);
    LongInt* to = int32Argument(self, args, count, 1);
    return editEach(self, [&](char* text, std::int32_t i) {
        // A negative start is raised to 0; the second number goes on unchanged, as a length for
        // STRFROMLEN and as an end position for STRFROMTHRU.
        const std::int32_t first = std::max(pairedLong(from, i), 0);
        const std::int32_t second = pairedLong(to, i);
        return byLength ? sc_strkeepsub(text, first, second) : sc_strkeeprange(text, first, second);
    });
}

Container* positions(CString* self, Container** args, int count, bool anyOf) {
    CString* search = textArgument(self, args, count, 0);
    Owned<LongInt> ints = intsShapedLike(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        const char* text = self->heldTextAt(i);
        const char* wanted = pairedText(search, i);
        // -1 stands for not found. In the substring search it also covers a nil text and an empty
        // search text, which strstr would otherwise report at 0.
        std::int32_t at = -1;
        if (anyOf) {
            at = sc_strfindanyof(text, wanted);
        } else if (text && *wanted) {
            const char* found = std::strstr(text, wanted);
            // Positions are zero-based byte offsets: "l" in "hello" is at 2, and a two-byte UTF-8
            // letter before the match adds 2.
            at = found ? static_cast<std::int32_t>(found - text) : -1;
        }
        intsOf(ints.get())[i] = at;
    }
    return ints.release();
}

Container* lengths(CString* self) {
    // Lengths are in bytes, and a nil element has length 0.
    Owned<LongInt> ints = intsShapedLike(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i)
        intsOf(ints.get())[i] = static_cast<std::int32_t>(std::strlen(self->textAt(i)));
    return ints.release();
}

Container* reversed(CString* self) {
    return editEach(self, [](char* text, std::int32_t) {
        // The reversal answers a separate block, so the original is freed here before editEach
        // puts the new one in its slot.
        char* turned = sc_strrev(text);
        sc_free(text);
        return turned;
    });
}

Container* trimmed(CString* self, Container** args, int count) {
    // A missing or null argument means blanks and tabs; an array gives each element its own set.
    CString* set = count >= 1 && args[0] ? textArgument(self, args, count, 0) : nullptr;
    return editEach(self, [&](char* text, std::int32_t i) {
        // The set is copied: trimming an element may change the text it came from.
        const std::string chars = set ? pairedText(set, i) : " \t";
        return sc_strtrim(text, chars.c_str());
    });
}

Container* environment(CString* self) {
    Owned<CString> values(CString::new_());
    const std::int32_t n = self->curNumElements();
    if (self->isArray()) {
        // Any array of names, a matrix included, gives a vector of the same count; a scalar name
        // gives a scalar.
        values->numDims(1);
        values->curNumElements(n);
    }
    // An undefined variable leaves its element nil, which keeps it apart from one set to the empty
    // text. Storing copies the value, as the environment's memory is not ours to own.
    for (std::int32_t i = 0; i < n; ++i) values->storeTextAt(std::getenv(self->textAt(i)), i);
    return values.release();
}

// ActiveX objects exist only in the Standard compatibility mode, and not at all on
// this platform yet.
[[noreturn]] Container* activeXObject(CString* self, FuncCode code) {
    const char* what = code == FuncCode::CREATEOBJECT ? "CreateObject() function" : "GetObject() function";
    // Every path raises, and the order of tests picks the error: outside the Standard mode even an
    // array raises 313, while inside it an array raises 410 and a scalar 313.
    if (!is50CompatMode()) self->errorNumberWithStrWithStr(313, what, "except in Standard Compatibility Mode");
    if (!self->isScalar()) self->errorNumber(410);
    self->errorNumberWithStrWithStr(313, what, "on this platform");
}

}  // namespace

Container* CString::applyArgsCount(FuncCode code, Container** args, int count) {
    // The clipping, sorting, randomizing, case, substring, reversing and trimming codes answer the
    // receiver itself, so their result must not be treated as a fresh value.
    switch (code) {
    case FuncCode::BITS: return bits(this);
    case FuncCode::SUM: return sum(this);
    case FuncCode::CLIPUPPER: return clip(this, args, count, true);
    case FuncCode::CLIPLOWER: return clip(this, args, count, false);
    case FuncCode::MININDEX: case FuncCode::MAXINDEX: case FuncCode::MINX: case FuncCode::MAXX:
    case FuncCode::MIN: case FuncCode::MAX:
        return extreme(this, code);
    case FuncCode::RANDOMIZE: return randomize(this, args, count);
    case FuncCode::SORT: return sortTexts(this, args, count);
    // The text answered by the case functions goes back into the slot, so they may work in place
    // or move it.
    case FuncCode::STRUP: return editEach(this, [](char* text, std::int32_t) { return sc_strupper(text); });
    case FuncCode::STRDOWN: return editEach(this, [](char* text, std::int32_t) { return sc_strlower(text); });
    case FuncCode::STRFROMTHRU: return keepRange(this, args, count, false);
    case FuncCode::STRFROMLEN: return keepRange(this, args, count, true);
    case FuncCode::STRPOSSTR: return positions(this, args, count, false);
    case FuncCode::STRPOSCHAR: return positions(this, args, count, true);
    case FuncCode::STRLEN: return lengths(this);
    case FuncCode::STRREV: return reversed(this);
    case FuncCode::STRTRIM: return trimmed(this, args, count);
    case FuncCode::GETENV: return environment(this);
    case FuncCode::SHOWPANEL: case FuncCode::HIDEPANEL: case FuncCode::PANELPOSITION: case FuncCode::PANELSIZE:
    case FuncCode::LOCKPOSITION: case FuncCode::UNLOCKPOSITION: case FuncCode::SAVEPANELIMAGE:
        return panelFunction(this, code, args, count);
    case FuncCode::CREATEOBJECT: case FuncCode::GETOBJECT: return activeXObject(this, code);
    default: return super::applyArgsCount(code, args, count);
    }
}

}  // namespace qel
