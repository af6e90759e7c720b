/*
 * Supplies the behaviour that values fall back on when their own class has none: whole-value
 * comparison, the range of a joined vector, the common built-in functions and the building of an
 * array from bracketed elements. The six comparisons share one loop, which leaves the judgement of
 * a single pair to the virtual element comparisons. Built-in functions enter through
 * applyArgsCount, which picks a helper by code and raises 440 when none fits. Some helpers change
 * and return the receiver while others return a new value, so a caller must not assume a fresh
 * result.
 */
#include "values/contmath.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/qdcrecord.h"
#include "runtime/scinstall.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/conutils.h"
#include "values/functable.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/runsession.h"

namespace qel {

QEL_DEFINE_CLASS(ContMath, "$",
                 QEL_METHOD("isEqualTo:", &ContMath::isEqualTo), QEL_METHOD("almostEqualTo:", &ContMath::almostEqualTo),
                 QEL_METHOD("isLessThan:", &ContMath::isLessThan),
                 QEL_METHOD("isGreaterThan:", &ContMath::isGreaterThan),
                 QEL_METHOD("isLessThanOrEqual:", &ContMath::isLessThanOrEqual),
                 QEL_METHOD("isGreaterThanOrEqual:", &ContMath::isGreaterThanOrEqual),
                 QEL_METHOD("isZero", &ContMath::isZero), QEL_METHOD("numCallees", &ContMath::numCallees));

Container* ContMath::asContainer() { return static_cast<Container*>(this); }

namespace {

enum class Relation { Equal, AlmostEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

// Turns a three-way comparison result into the answer for one relation. Equal takes the default
// branch; AlmostEqual would too, but relate settles it before coming here.
bool holds(Relation relation, int r) {
    switch (relation) {
    case Relation::Less: return r < 0;
    case Relation::Greater: return r > 0;
    case Relation::LessOrEqual: return r <= 0;
    case Relation::GreaterOrEqual: return r >= 0;
    default: return r == 0;
    }
}

// The generic whole-value relation: every element pair, stepped by a's element size.
bool relate(Container* a, Container* b, Relation relation) {
    // The relation must hold for the whole set of pairs, so the answers are not opposites: for [1
    // 5] and [2 3] both "less" and "greater or equal" are false. Two empty arrays of the same
    // shape answer true, as no pair fails.
    if (!b) raiseNamed(a, NamedError::otherIsNil);
    // Field count and element size come from a and are used to read b as well, so b must hold
    // elements of the same layout.
    const std::int16_t fields = a->numExplicitFields();
    const std::int32_t size = a->elementSize();
    const auto* pa = static_cast<const unsigned char*>(a->rawBits());
    const auto* pb = static_cast<const unsigned char*>(b->rawBits());
    auto test = [&](const void* x, const void* y) {
        if (relation == Relation::AlmostEqual) return a->almostEqualNumExplicitFields(x, y, fields);
        return holds(relation, a->compareNumExplicitFields(x, y, fields));
    };
    std::int32_t count = 1;
    // A step of zero keeps a scalar's pointer in place, so the one scalar is compared with each
    // element of the array on the other side.
    std::ptrdiff_t stepA = 0, stepB = 0;
    if (a->isArray() && b->isArray()) {
        // Arrays with different mappings are simply unequal, but an ordering between them has no
        // answer and raises 451. A difference in size raises 416 even for the equality tests.
        if (a->isMapped() && b->isMapped() && !a->areMappingsSame(b)) {
            if (relation == Relation::Equal || relation == Relation::AlmostEqual) return false;
            a->errorNumber(451);
        }
        if (!qdcConforms(b->vsp(), a->vsp(), QDC_SAME_SIZES)) a->errorNumber(416);
        count = a->curNumElements();
        stepA = stepB = size;
    } else if (a->isArray()) {
        count = a->curNumElements();
        stepA = size;
    } else if (b->isArray()) {
        count = b->curNumElements();
        stepB = size;
    }
    for (std::int32_t i = 0; i < count; ++i)
        if (!test(pa + i * stepA, pb + i * stepB)) return false;
    return true;
}

}  // namespace

bool ContMath::isEqualTo(Container* other) { return relate(asContainer(), other, Relation::Equal); }
bool ContMath::almostEqualTo(Container* other) { return relate(asContainer(), other, Relation::AlmostEqual); }
bool ContMath::isLessThan(Container* other) { return relate(asContainer(), other, Relation::Less); }
bool ContMath::isGreaterThan(Container* other) { return relate(asContainer(), other, Relation::Greater); }
bool ContMath::isLessThanOrEqual(Container* other) { return relate(asContainer(), other, Relation::LessOrEqual); }

bool ContMath::isGreaterThanOrEqual(Container* other) {
    return relate(asContainer(), other, Relation::GreaterOrEqual);
}

// Looks at the raw bytes instead of the numbers, so one loop serves the different numeric types.
// An array without elements answers true.
bool ContMath::isZero() {
    Container* self = asContainer();
    if (!self->isNumeric()) errorNumber(443);
    const auto* bytes = static_cast<const unsigned char*>(self->rawBits());
    const std::size_t n = static_cast<std::size_t>(self->elementSize()) * self->curNumElements();
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Has no answer at this level: a class whose values are compared through relate must supply its
// own.
int ContMath::compareNumExplicitFields(const void*, const void*, std::int16_t) const {
    subclassResponsibility("compare::numExplicitFields:");
}

// Without a tolerance of its own a class gets exact equality, so overriding the three-way
// comparison alone is enough to make both kinds of equality work.
bool ContMath::almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const {
    return compareNumExplicitFields(a, b, numFields) == 0;
}

// Extends the range at the receiver's own step. A vector of 4 over 0 to 4 has step 1: joined with
// a scalar it covers 0 to 5, with a vector of 3 it covers 0 to 7. Coordinates, unmapped values and
// values that are not vectors are left as they are.
ContMath* ContMath::concatResult(Container* other, Container* result) {
    Container* self = asContainer();
    if (self->isCoord() || !self->isVector() || !self->isMapped()) return this;
    const std::int32_t e = self->curNumElements();
    const double* range = self->rangeAtDim(1);
    // The limits are copied out before the result is changed, because the result can be the
    // receiver itself, as it is in concatValue.
    const double from = range[0], thru = range[1];
    const double step = (thru - from) / e;
    if (!other) {
        result->atDimPutRange(1, from, thru);
    } else if (other->isScalar()) {
        result->atDimPutRange(1, from, thru + step);
    } else {
        if (!other->isVector()) errorNumber(412);
        const std::int32_t n = other->curNumElements();
        if (other->isMapped()) {
            const double* own = other->rangeAtDim(1);
            // A mapped partner must have the same step, within the tolerance, since one linear
            // range cannot describe two spacings. Its starting point plays no part.
            if (!numAlmostEqual((own[1] - own[0]) / n, step, 1e-7)) errorNumber(452);
        }
        result->atDimPutRange(1, from, from + (e + n) * step);
    }
    return this;
}

namespace {

// A new scalar text value; 440 while no value class holds texts.
Container* newText(Container* self, const char* text) {
    Owned<Container> value(Container::ofType(EVAL_TEXT));
    if (!value) self->errorNumberWithStr(440, self->typeStr());
    qdcSetStringScalar(value->writableQdp(), text);
    return value.release();
}

// The receiver of a function converted for it; 464 naming its type and the target.
Container* convertedArgument(Container* self, std::int16_t evaltype, const char* target) {
    Container* converted = self->as(Container::classForType(evaltype));
    if (!converted) self->errorNumberWithStrWithStr(464, self->typeStr(), target);
    return converted;
}

// Without an argument, or with a null one, initWith receives null. Otherwise the argument is first
// converted to the receiver's class, and 464 is raised if that fails.
Container* initValue(Container* self, Container** args, int count) {
    Container* source = nullptr;
    if (count >= 1 && args[0]) {
        source = args[0]->as(self->class_());
        if (!source) self->errorNumberWithStrWithStrWithStr(464, "Init value", "type ", self->typeStr());
    }
    return self->initWith(source);
}

Container* rotateValue(Container* self, Container** args, int count) {
    const char* name = funcNameForCode(FuncCode::ROTATE);
    if (!self->isArray()) {
        char line[120];
        std::snprintf(line, sizeof line, "For first argument for function %s", name);
        self->addErrorInfo(line);
        self->errorNumber(411);
    }
    // A missing or null argument and one that cannot become an integer both end as null here, and
    // so share error 502.
    Container* by = count >= 1 && args[0] ? args[0]->as(LongInt::classRecord()) : nullptr;
    if (!by) self->errorNumberWithStrWithStr(502, name, "integer");
    // The shape is checked before the four bytes are read, so that exactly one integer is taken.
    if (!by->isScalar()) self->errorNumber(410);
    std::int32_t n;
    std::memcpy(&n, by->rawBits(), sizeof n);
    if (self->curNumElements() <= 0) self->errorNumber(400);
    return self->rotate(n);
}

Container* concatValue(Container* self, Container** args, int count) {
    // An alternate value is not changed itself: the work is done on a copy, owned here until it
    // has succeeded. Other receivers are changed in place and returned.
    Owned<Container> copy(self->isAlternate() ? static_cast<Container*>(self->copy()) : nullptr);
    Container* result = copy ? copy.get() : self;
    // The count is read before the dimensions change and set again afterwards, so a 2 by 3 array
    // becomes a vector of 6.
    const std::int32_t n = result->curNumElements();
    result->numDims(1);
    result->curNumElements(n);
    result->concatResult(count >= 1 ? args[0] : nullptr, result);
    copy.release();
    return result;
}

// Data, mappings and sizes must change together. The sizes come last because conTranspose2D reads
// the old ones from the descriptor: a 2 by 3 array is rearranged first and then declared 3 by 2. A
// square array needs no new sizes.
Container* transposeValue(Container* self) {
    if (self->numDims() != 2) self->errorNumberWithInt(413, 2);
    const std::int32_t rows = self->dimSizeAt(1), columns = self->dimSizeAt(2);
    QDC* qdc = self->writableQdp();
    conTranspose2D(qdc);
    qdcTransposeMappings(qdc);
    if (rows != columns) {
        const std::int32_t sizes[QDC_MAX_DIMS] = {columns, rows};
        self->dimSizes(sizes);
    }
    return self;
}

// With an argument the receiver is the lower limit and the argument the upper one; without, the
// limits are 0 and 1. Between 2 and 5 a unit draw of 0.5 gives 3.5.
Container* randomValue(Container* self, Container** args, int count) {
    double low = 0.0, high = 1.0;
    if (count >= 1) {
        low = self->realValue();
        high = args[0]->realValue();
    }
    return Real::new_()->realValue(low + numRandomUnit() * (high - low));
}

Container* intToChar(Container* self) {
    Container* codes = convertedArgument(self, EVAL_INT32, "Int");
    Owned<Container> texts(newText(self, ""));
    // The texts take the shape of the codes first, so that the loop finds a slot for each code.
    texts->conformTo(codes);
    const auto* ints = static_cast<const std::int32_t*>(codes->rawBits());
    for (std::int32_t i = 0; i < codes->curNumElements(); ++i) {
        // Just the low byte of a code counts: 321 is 256 + 65 and gives the same text as 65. Code
        // 0 gives an empty text.
        char one[2] = {static_cast<char>(ints[i] & 0xFF), 0};
        // A text element is stored as a pointer to its characters, so the setter is passed the
        // address of a pointer and not the characters.
        const char* text = one;
        qdcSetElement(texts->writableQdp(), &text, i);
    }
    return texts.release();
}

Container* charToInt(Container* self) {
    Container* texts = convertedArgument(self, EVAL_TEXT, "CString");
    Owned<Container> codes(LongInt::new_());
    codes->conformTo(texts);
    auto* ints = static_cast<std::int32_t*>(codes->writableBits());
    for (std::int32_t i = 0; i < texts->curNumElements(); ++i) {
        const char* text = qdcLoadText(texts->scalarValueAtOffset(i));
        // The byte is widened as unsigned, so codes run from 0 to 255 and never come out negative.
        // A null text and an empty one both give 0.
        ints[i] = text ? static_cast<unsigned char>(text[0]) : 0;
    }
    return codes.release();
}

Container* hostName(Container* self) {
    char name[108] = {};
    // The last byte is kept out of the call, so the name stays terminated even when the system
    // cuts it short. On failure the answer is an empty text.
    if (gethostname(name, sizeof name - 1) != 0) name[0] = 0;
    return newText(self, name);
}

Container* execMode(Container* self) {
    const char* mode = "compatible";
    if (is50CompatMode())
        mode = "ole";
    else if (is4xCompatMode())
        mode = "compiled";
    return newText(self, mode);
}

// The receiver is the number of elements and the two arguments are the end values. With fewer than
// two arguments both are ignored and the ramp runs from 0 to 1.
Container* rampValue(Container* self, FuncCode code, Container** args, int count) {
    const char* name = funcNameForCode(code);
    const std::int32_t n = self->longValue();
    if (n < 1) {
        self->addErrorInfo("First parameter value must be > 0");
        self->errorNumberWithStr(500, name);
    }
    double from = 0.0, to = 1.0;
    if (count >= 2) {
        from = args[0]->realValue();
        to = args[1]->realValue();
    }
    Owned<Real> ramp(Real::new_());
    ramp->numDims(1);
    ramp->curNumElements(n);
    switch (code) {
    case FuncCode::RAMP: ramp->rampFromTo(from, to); break;
    case FuncCode::LOGRAMP: ramp->logRampFromTo(from, to); break;
    case FuncCode::XRAMP: ramp->xrampFromTo(from, to); break;
    // Stands for XLOGRAMP, the one remaining code that applyArgsCount sends here.
    default: ramp->logXRampFromTo(from, to); break;
    }
    return ramp.release();
}

}  // namespace

Container* ContMath::applyArgsCount(FuncCode code, Container** args, int count) {
    Container* self = asContainer();
    switch (code) {
    case FuncCode::INIT: return initValue(self, args, count);
    case FuncCode::ROTATE: return rotateValue(self, args, count);
    case FuncCode::CONCAT: return concatValue(self, args, count);
    case FuncCode::TRANSPOSE: return transposeValue(self);
    case FuncCode::RANDOM: return randomValue(self, args, count);
    case FuncCode::RANDOMSEED: numSeedRandom(self->longValue()); return self;
    case FuncCode::TOTSIZE: return LongInt::new_()->longValue(self->curNumElements());
    case FuncCode::STRUP: case FuncCode::STRDOWN: case FuncCode::STRFROMTHRU: case FuncCode::STRFROMLEN:
    case FuncCode::STRPOSSTR: case FuncCode::STRPOSCHAR: case FuncCode::STRLEN: case FuncCode::STRREV:
    case FuncCode::STRTRIM: {
        // The receiver is converted to a text and the function is asked of that text's class, so a
        // number can be given to a string function. If the conversion answers the receiver itself,
        // another call would come straight back here without end, hence the break to error 440.
        Container* text = convertedArgument(self, EVAL_TEXT, "Text");
        if (text == self) break;  // a text class that leaves the function to us has none
        return text->applyArgsCount(code, args, count);
    }
    case FuncCode::INTTOCHAR: return intToChar(self);
    case FuncCode::CHARTOINT: return charToInt(self);
    case FuncCode::WHICHPLATFORM: return newText(self, "PC");
    case FuncCode::WHICHVERSION: return newText(self, "5.0");
    case FuncCode::WHICHEXECMODE: return execMode(self);
    case FuncCode::INSTALLDIR: return newText(self, installDir ? installDir : "");
    case FuncCode::GETHOSTNAME: return hostName(self);
    case FuncCode::ERRORINFO:
        // A copy is handed out, so that changes made to the answer do not reach the error kept by
        // the session. With no trapped error the answer is null.
        if (Container* trapped = runSession().trappedError) return static_cast<Container*>(trapped->copy());
        return nullptr;
    case FuncCode::NOW: return Real::new_()->realValue(clockEpochSeconds());
    case FuncCode::RAMP: case FuncCode::LOGRAMP: case FuncCode::XRAMP: case FuncCode::XLOGRAMP:
        return rampValue(self, code, args, count);
    default: break;
    }
    self->errorNumberWithStr(440, self->typeStr());
}

namespace {

// Does not return, so the collection has to be freed before the error is raised, contents first.
// The error goes through the class record because the elements may be gone by then.
[[noreturn]] void shapeMismatch(Collection* elements, bool freeCollection, bool records) {
    if (freeCollection) {
        elements->freeContents();
        elements->free();
    }
    if (records) {
        errAddInfo("Values that are Records must have the same number and type of fields");
        errAddInfo("and each field must match exactly in size/shape, mappings and field names");
    }
    Container::classRecord()->errorNumberWithStr(416, "in build array [a b] syntax ");
}

// Copies the data of one element of the bracket into its slot of the result.
void appendElement(Container* result, Container* element, std::int32_t slot) {
    const std::int32_t count = element->curNumElements();
    // Slots are counted in whole elements of the bracket: with 3 numbers per element, slot 2
    // begins at number 6.
    const std::int32_t first = slot * count;
    // Texts, and Records that may hold them, go one by one through the setter. Copying their bytes
    // would leave two values owning the same characters.
    if (element->isRecord() || qdcHoldsText(element->vsp())) {
        if (element->isRecord() && !qdcRecordsConform(element->vsp(), result->vsp(), QDC_SAME_SIZES))
            result->errorNumberWithStr(417, "in array build");
        for (std::int32_t j = 0; j < count; ++j)
            qdcSetElement(result->writableQdp(), element->scalarValueAtOffset(j), first + j);
        return;
    }
    const std::size_t size = static_cast<std::size_t>(element->elementSize());
    std::memcpy(static_cast<unsigned char*>(result->writableBits()) + first * size, element->rawBits(), size * count);
}

}  // namespace

// Needs at least one element, since the first serves as the pattern for the shape. Shapes are
// checked for the whole bracket before a result is made; then the highest-ranking type is chosen
// and each element is converted to it and copied into its slot.
Container* ContMath::buildArrayFreeCollectionOnError(Collection* elements, bool freeCollection) {
    const int n = elements->size();
    auto at = [&](int i) { return static_cast<Container*>(elements->at(i)); };
    Container* pattern = at(0);
    Container* leader = pattern;
    for (int i = n - 1; i >= 0; --i) {
        Container* element = at(i);
        const bool record = element->isRecord();
        // Records are held to the stricter degree that includes mappings; other values need just
        // the same sizes.
        if (!element->conformsToDegree(pattern, record ? QDC_SAME_MAPPINGS : QDC_SAME_SIZES))
            shapeMismatch(elements, freeCollection, record);
        if (element->isSuperiorTo(leader)) leader = element;
    }
    // When an enumeration ranks highest, the array is built as texts, and the first element's text
    // form takes over as the model for the result.
    if (leader->isEnum()) {
        leader = pattern->as(Container::classForType(EVAL_TEXT));
        if (!leader) classRecord()->errorNumberWithStrWithStr(464, "ENUM", "String");
    }
    // The number of elements becomes a new first dimension in front of the pattern's own: three 2
    // by 4 arrays give sizes 3, 2, 4.
    std::int32_t sizes[QDC_MAX_DIMS] = {n};
    const std::int16_t dims = static_cast<std::int16_t>(pattern->numDims() + 1);
    for (std::int16_t k = 1; k < dims && k < QDC_MAX_DIMS; ++k) sizes[k] = pattern->dimSizeAt(k);
    // Copying the leader gives the result its type; the leader's own shape is then replaced, the
    // number of dimensions before the sizes.
    Owned<Container> result(static_cast<Container*>(leader->copy()));
    result->numDims(dims);
    result->dimSizes(sizes);
    for (int i = 0; i < n; ++i) {
        Container* converted = at(i)->asType(leader->evaltype());
        if (!converted) result->errorNumberWithStrWithStr(464, at(i)->typeStr(), leader->typeStr());
        appendElement(result.get(), converted, i);
    }
    return result.release();
}

// Known codes answer fixed literals, which stay valid; an unknown one such as 99 is formatted as
// "Unknown dyadic 99" in the shared buffer.
const char* dyadicOperatorText(long code) {
    static char text[32];
    switch (code) {
    case 10: return "!=";
    case 11: return "==";
    case 12: return "<";
    case 13: return ">";
    case 14: return "<=";
    case 15: return ">=";
    case 19: return "~=";
    case 20: return "NOT";
    case 21: return "OR";
    case 22: return "XOR";
    case 23: return "AND";
    case 100: return "+";
    case 101: return "-";
    case 102: return "*";
    case 103: return "/";
    case 104: return "^";
    case 105: return "MOD";
    case 106: return "DIV";
    default: std::snprintf(text, sizeof text, "Unknown dyadic %ld", code); return text;
    }
}

}  // namespace qel
