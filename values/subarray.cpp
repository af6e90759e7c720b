// Reading and assigning parts of arrays (A[1:3, *], Rec.a[2] = ..., Rec[*].b = ...):
// the subscripts are checked against the data, the result's shape and mappings are
// built and the two sides are matched before conutils moves any element.

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcrecord.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "values/container.h"
#include "values/conutils.h"

namespace qel {

namespace {

// Most dimensions a sub-array can select, over a whole record path too.
constexpr int maxSelected = QDC_MAX_DIMS;

[[gnu::format(printf, 1, 2)]] void addInfo(const char* format, ...) {
    char line[200];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    errAddInfo(line);
}

const char* const arrayFieldAdvice[] = {
    "Please use explicit 'Rec.a[*]' or 'Rec[*].a' array syntax.",
    "For example, if 'Rec' had a field 'a' which is a 1-Dimensional array,",
    "explicitly specify 'Rec.a[*] = ...' instead of 'Rec.a = ...'",
};

[[noreturn]] void arrayFieldRefused() {
    for (const char* line : arrayFieldAdvice) errAddInfo(line);
    errNumberWithStrStrStr(313, "'Rec.a = ...'", "for left-hand-side of assignment ", "where 'Rec' or 'a' is an array");
}

// The dimensions a bracket (or a whole record path) selects: for each, the position of
// its subscript and its size.
struct Selection {
    int count = 0;
    int position[maxSelected] = {};
    std::int32_t size[maxSelected] = {};
};

std::int16_t arrayDims(const VS* vs) { return qdcIsArrayDesc(vs) ? vs->numDims : 0; }

// Checks one bracket against the array vs (named "data" or "target data" in the error);
// fills in "all" subscripts and adds the selected dimensions. A record path may select
// at most maxSelected dimensions in all.
void checkBracket(SubArraySpec* spec, const VS* vs, const char* data, int dimsError, Selection& selection) {
    const std::int16_t numDims = arrayDims(vs);
    if (!spec || numDims == 0 || spec->numDims != numDims) {
        addInfo("Requested sub-array specifies %d dims, %s has %d dims", spec ? spec->numDims : 0, data, numDims);
        errNumber(dimsError);
    }
    for (int k = 0; k < numDims; ++k) {
        const std::int32_t high = vs->dimSizes[k] - 1;
        auto outOfRange = [&](long value) {
            addInfo("For Dimension %d", k);
            errNumberWithIntIntInt(431, value, 0, high);
        };
        switch (spec->kind[k]) {
        case SUBSCRIPT_INDEX:
            if (spec->first[k] < 0 || spec->first[k] > high) outOfRange(spec->first[k]);
            continue;
        case SUBSCRIPT_RANGE:
            if (spec->first[k] < 0) outOfRange(spec->first[k]);
            if (spec->last[k] > high) outOfRange(spec->last[k]);
            if (spec->last[k] < spec->first[k]) {
                errAddInfo("Slice array syntax A[a:b] requires a <= b ");
                errNumber(432);
            }
            break;
        case SUBSCRIPT_ALL:
            spec->first[k] = 0;
            spec->last[k] = high;
            break;
        default:  // no such subscript: nothing to select by
            addInfo("For Dimension %d", k);
            errNumber(432);
        }
        if (selection.count == maxSelected) {
            errAddInfo("Right-hand side would have to be too many dimensions as well to match left-hand-side");
            errNumberWithStr(433, "10");
        }
        selection.position[selection.count] = k;
        selection.size[selection.count++] = spec->last[k] - spec->first[k] + 1;
    }
}

// The source must supply exactly the selected dimensions.
void checkShape(const Selection& selection, const Container* source, int error) {
    const std::int16_t numDims = source->numDims();
    if (numDims != selection.count) {
        addInfo("Left-hand side of '=' sub-array specifies %d dims to change.", selection.count);
        addInfo("Result of right-hand side of '=' supplies %d dims", numDims);
        errNumber(error);
    }
    for (int j = 0; j < selection.count; ++j) {
        const std::int32_t supplied = source->dimSizeAt(static_cast<std::int16_t>(j + 1));
        if (supplied != selection.size[j]) {
            addInfo("Left-hand side of '=' sub-array, dimension '%d',  specifies %d values to change.",
                    selection.position[j], selection.size[j]);
            addInfo("Result of right-hand side of '=', dimension %d, contains %d values", j, supplied);
            errNumber(error);
        }
    }
}

[[noreturn]] void incompatible(const char* why) {
    errAddInfo("Left and Right-hand sides of assignment have incompatible types");
    if (why) errAddInfo(why);
    errNumber(416);
}

// The elements of source may be copied into those of target: the same record schema, or
// the same kind, size and subtype (Enum texts, Coord field count).
void checkElements(const VS* target, const VS* source) {
    const VS* t = qdcElementDesc(target);
    const VS* s = qdcElementDesc(source);
    if (t->kind == QEL_RECORD) {
        if (s->kind != QEL_RECORD || !qdcRecordsConform(t, s, QDC_SAME_SIZES) ||
            t->numBytesRequired != s->numBytesRequired)
            incompatible("Record fields must match exactly in order, name, type, shape, etc");
        return;
    }
    // Elements are copied as they lie: another kind would be read as this one.
    if (t->kind != s->kind) incompatible(nullptr);
    if (!qdcSameSubtype(t, s))
        incompatible(t->kind == QEL_ENUM ? "Enum possible string values do not match"
                                         : "Number of Coordinate Dimensions do not match");
    if (qdcElementSize(t) != qdcElementSize(s)) incompatible(nullptr);
}

// The limits of elements first..last of a mapped dimension of n elements.
void sliceLimits(std::int32_t type, double lower, double upper, std::int32_t n, std::int32_t first, std::int32_t last,
                 double& from, double& thru) {
    switch (type) {
    case QDC_LINEAR: {
        const double step = (upper - lower) / n;
        from = lower + step * first;
        thru = lower + step * (last + 1);
        return;
    }
    case QDC_LOG: {
        const double low = std::log10(lower);
        const double step = (std::log10(upper) - low) / n;
        from = std::pow(10.0, low + step * first);
        thru = std::pow(10.0, low + step * (last + 1));
        return;
    }
    default: errNamed(NamedError::unknownDomainMapping);
    }
}

// A new value of the receiver's class fitted to the receiver's elements: their Coord
// field count, or their Enum texts or Record schema (with a zeroed record).
Container* newFittedTo(const Container* receiver) {
    Owned<Container> made(static_cast<Container*>(receiver->class_()->new_()));
    const VS* element = qdcElementDesc(receiver->vsp());
    if (element->kind == QEL_COORD && element->numCoordDims > 2) {
        made->numExplicitFields(element->numCoordDims);
    } else if (element->kind == QEL_ENUM || element->kind == QEL_RECORD) {
        // Made before the old ones go, so that running out leaves the value whole.
        OwnedBlock<void> block(element->kind == QEL_RECORD ? sc_calloc(1, element->numBytesRequired) : nullptr);
        VS* vs = qdcCopyDesc(element);
        QDC* handle = made->writableQdp();
        if (block) {
            if (handle->bytesMalloced > 0) {
                qdcFreeValueTexts(handle->vs, handle->data);
                sc_free(handle->data);
            }
            handle->data = block.release();
            handle->bytesMalloced = element->numBytesRequired;
        }
        qdcReleaseDesc(handle->vs);
        handle->vs = vs;
    }
    return made.release();
}

}  // namespace

Container* Container::copySubArrayTo(SubArraySpec* spec, Container* destination) {
    Selection selection;
    checkBracket(spec, vsp(), "data", 432, selection);

    // Read from a copy when the receiver is to hold its own sub-array.
    Owned<Container> snapshot(destination == this ? static_cast<Container*>(copy()) : nullptr);
    const Container* from = snapshot ? snapshot.get() : this;
    Owned<Container> made(destination ? nullptr : newFittedTo(this));
    Container* to = destination ? destination : made.get();
    to->refuseAlternate();
    if (destination) checkElements(from->vsp(), destination->vsp());

    if (to->numDims() != selection.count) to->numDims(static_cast<std::int16_t>(selection.count));
    if (selection.count > 0) to->dimSizes(selection.size);
    if (from->isMapped()) {
        for (int j = 0; j < selection.count; ++j) {
            const int k = selection.position[j];
            const auto dim = static_cast<std::int16_t>(k + 1);
            const auto toDim = static_cast<std::int16_t>(j + 1);
            const std::int32_t type = from->mappingAtDim(dim);
            double lower = from->lowerLimitAtDim(dim);
            double upper = from->upperLimitAtDim(dim);
            if (spec->kind[k] == SUBSCRIPT_RANGE)
                sliceLimits(type, lower, upper, from->dimSizeAt(dim), spec->first[k], spec->last[k], lower, upper);
            else if (type != QDC_LINEAR && type != QDC_LOG)
                errNamed(NamedError::unknownDomainMapping);
            to->atDimPutMapping(toDim, static_cast<std::int16_t>(type));
            to->atDimPutRange(toDim, lower, upper);
        }
    }
    conCopySubArrayOut(spec, from->rawBits(), to->writableBits(), 0, from->qdp());
    made.release();
    return to;
}

Container* Container::copyIntoSubArrayFrom(SubArraySpec* spec, const Container* source) {
    refuseAlternate();
    Selection selection;
    checkBracket(spec, vsp(), "target data", 432, selection);
    if (!source) errNamed(NamedError::noValueAssign);
    checkShape(selection, source, 432);
    checkElements(vsp(), source->vsp());
    conCopySubArrayIn(spec, source->rawBits(), writableBits(), 0, qdp());
    return this;
}

Container* Container::copyIntoSubArrayRecordNumSubsFromSourceAlt(AccessPathElement* path, int count,
                                                                 Container* source, Container** converted) {
    refuseAlternate();
    if (converted) *converted = nullptr;
    if (!path || count <= 0 || count > INT16_MAX) errNumber(416);
    if (!source) errNamed(NamedError::noValueAssign);

    Selection selection;
    const VS* vs = vsp();
    for (int p = 0; p < count; ++p) {
        AccessPathElement& step = path[p];
        switch (step.kind) {
        case PATH_FIELD: {
            if (qdcIsArrayDesc(vs)) arrayFieldRefused();
            const std::int16_t field = vs->kind == QEL_RECORD ? qdcFieldIndex(vs, step.fieldName) : -1;
            if (field < 0) errNumberWithStrStr(405, "Record field", step.fieldName ? step.fieldName : "");
            vs = vs->fields[field].vs;
            break;
        }
        case PATH_SUBSCRIPTS:
            checkBracket(&step.spec, vs, "target data", 416, selection);
            vs = vs->element;
            break;
        default:
            errNumberWithStrStr(313, "'obj(params) = xx' or 'obj.y(p) = xx'",
                                "for 'obj' being other than an Automation Object");
        }
    }
    if (qdcIsArrayDesc(vs)) arrayFieldRefused();

    // A value of the reached class is taken as it is; any other is converted.
    ClassRecord* cls = ClassFor(vs);
    Container* value = cls && source->isKindOf(cls) ? source : source->as(cls);
    if (!value) {
        errAddInfo("Left and Right-hand sides of assignment have incompatible types");
        errNumberWithStrStr(464, source->typeStr(), qdcTypeName(vs));
    }
    if (converted) *converted = value;
    checkShape(selection, value, 416);
    checkElements(vs, value->vsp());
    beginChange();
    conCopySubArrayRecordIn(path, static_cast<std::int16_t>(count), value->rawBits(), writableBits(), 0, 0, vsp());
    return this;
}

}  // namespace qel
