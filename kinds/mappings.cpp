/*
 * Carries the same per-dimension data in two directions. ToFunc owns a choice, a From and a To for
 * each dimension, and a run writes them onto the copy of its input on output 1. FromFunc reads
 * them off its input onto three pins per dimension, and puts an unmapped copy on "Array" when that
 * pin exists. In both, numDims() sizes the object, and a run refuses a value with another number
 * of dimensions. Saved blocks give ToFunc's count ahead of the lists, because reading the lists
 * depends on it.
 */
#include "kinds/mappings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kinds/componentset.h"
#include "kinds/outputvalue.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(ToFunc, "@i@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@");
QEL_DEFINE_CLASS(FromFunc, "@s");

namespace {

// Indexed directly by the mapping number, 1 or 2; slot 0 only fills the place before them.
const char* const mappingNames[] = {"", "Linear", "Log"};

// "Map From 2", "Dim 2 Map": the text before and after the dimension's number.
std::string numbered(const char* before, std::int32_t d, const char* after = "") {
    return before + std::to_string(d) + after;
}

// The names of a dimension's three outputs.
struct DimOutput {
    const char* before;
    const char* after;
};
// The order matters: execute() picks map, from and to by position, and inferTypes() types the pins
// as enum, real, real in the same sequence.
constexpr DimOutput dimOutputs[] = {{"Dim ", " Map"}, {"Dim ", " From"}, {"Dim ", " To"}};

// Both numDims() setters call this before they touch anything, so a refused count leaves the
// object as it was.
void checkDimCount(const NPortDevice* owner, std::int32_t n) {
    if (n <= 0) owner->errorNumberWithStrWithIntWithInt(401, "Num Dims", 1, ToFunc::maxDims);
    if (n > ToFunc::maxDims) owner->errorNumberWithInt(433, ToFunc::maxDims);
}

void refuseCoord(const NPortDevice* owner, const Container* value) {
    if (value->isCoord()) owner->errorNumberWithStr(304, "coord data type");
}

}  // namespace

// Set Mappings

Object* ToFunc::initialize() {
    NPortDevice::initialize();
    maxNumOutputs(1);
    // The count is the length of mappings_, which starts empty, so this call creates the settings
    // of the first dimension.
    numDims(1);
    return this;
}

Object* ToFunc::free() {
    for (auto* list : {&froms_, &tos_}) {
        for (Real* component : *list) component->free();
        list->clear();
    }
    for (Enum* choice : mappings_) choice->free();
    mappings_.clear();
    // The base class goes last, when the settings are freed and numDims() is already 0.
    return NPortDevice::free();
}

// The three lists stay equally long, since each turn of either loop adds or removes one entry in
// each of them. An unchanged count returns early and neither marks the object modified nor
// uncompiles it.
ToFunc* ToFunc::numDims(std::int32_t n) {
    checkDimCount(this, n);
    if (n == numDims()) return this;
    while (numDims() < n) {
        // Taken before the first push, because numDims() grows with mappings_ and all three
        // settings need the same number. Going from 1 to 2 makes "Mapping 2", "Map From 2" and
        // "Map To 2", linear from 0 to 9.
        const std::int32_t d = numDims() + 1;
        mappings_.push_back(newChoice(numbered("Mapping ", d).c_str(), {{mappingNames[1], 1}, {mappingNames[2], 2}}, 1));
        froms_.push_back(static_cast<Real*>(static_cast<Real*>(Real::new_())->realValue(0)->name(numbered("Map From ", d).c_str())));
        tos_.push_back(static_cast<Real*>(static_cast<Real*>(Real::new_())->realValue(9)->name(numbered("Map To ", d).c_str())));
    }
    // The settings that go outlive the notice: an open view still shows them until then.
    std::vector<Container*> dropped;
    while (numDims() > n) {
        // The pins are found by the settings' names, so they go while the settings are still in
        // the lists.
        for (auto* list : {&froms_, &tos_}) disconnectAndDeleteInputTagged(list->back()->name());
        for (auto* list : {&froms_, &tos_}) {
            dropped.push_back(list->back());
            list->pop_back();
        }
        dropped.push_back(mappings_.back());
        mappings_.pop_back();
    }
    // Room for the array and for a From and a To per dimension: 3 dimensions allow 7 inputs.
    maxNumInputs(static_cast<std::int16_t>(2 * n + 1));
    setModified();
    uncompile();
    changed(Change::configuration);
    for (Container* gone : dropped) gone->free();
    return this;
}

std::int16_t ToFunc::xMappingsAt(std::int32_t d) const {
    return static_cast<std::int16_t>(mappingChoiceAt(d)->enumValue());
}

ToFunc* ToFunc::xMappingsAt(std::int32_t d, std::int16_t mapping) {
    if (mapping != 1 && mapping != 2) raiseNamed(this, NamedError::unrecognizedMapping, mapping);
    mappingChoiceAt(d)->enumValue(mapping);
    return this;
}

// Finds the From and To settings only; the mapping choices are not searched, and a null name finds
// nothing.
Container* ToFunc::componentNamed(const char* name) {
    for (auto* list : {&froms_, &tos_})
        for (Real* component : *list)
            if (name && std::strcmp(component->name(), name) == 0) return component;
    return nullptr;
}

// Offers the settings that have no input yet, From before To within each dimension. The caller
// takes over the list.
StrArray* ToFunc::dataInputNames() const {
    Owned<StrArray> names(StrArray::new_());
    for (std::int32_t d = 0; d < numDims(); ++d)
        for (const Real* component : {froms_[static_cast<std::size_t>(d)], tos_[static_cast<std::size_t>(d)]})
            if (!inputNamed(component->name())) names->addStr(component->name());
    return names.release();
}

void ToFunc::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    // The count has to come first: getComponentFrom() reads as many list entries as there are
    // dimensions at that moment.
    writer->atPutName(at, "numDims")->putLong(numDims())->closeBlock();
    writer->atPutName(at, "xMappings");
    for (std::int32_t d = 0; d < numDims(); ++d) writer->putStr(mappingNames[xMappingsAt(d)]);
    writer->closeBlock();
    for (const auto& [key, list] : {std::pair{"mapFroms", &froms_}, std::pair{"mapTos", &tos_}}) {
        writer->atPutName(at, key);
        for (Real* component : *list) writer->putStr(component->str());
        writer->closeBlock();
    }
}

void ToFunc::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "numDims") == 0) {
        const char* word = reader->nextArg();
        // A missing word counts as 0, which numDims() refuses with 401.
        numDims(word ? std::atoi(word) : 0);
        return;
    }
    const bool mappings = std::strcmp(name, "xMappings") == 0;
    std::vector<Real*>* list = std::strcmp(name, "mapFroms") == 0 ? &froms_
                               : std::strcmp(name, "mapTos") == 0 ? &tos_
                                                                  : nullptr;
    if (!mappings && !list) return NPortDevice::getComponentFrom(name, reader);
    // A list shorter than the count leaves the remaining dimensions at the settings they have.
    for (std::int32_t d = 0; d < numDims(); ++d) {
        const char* word = reader->nextArg();
        if (!word) break;
        // A word that is neither "Log" nor "Linear" becomes 0, which xMappingsAt() refuses with
        // its named error.
        if (mappings)
            xMappingsAt(d, std::strcmp(word, mappingNames[2]) == 0 ? 2 : std::strcmp(word, mappingNames[1]) == 0 ? 1 : 0);
        else
            (*list)[static_cast<std::size_t>(d)]->str(word);
    }
}

void ToFunc::execute() {
    InputTerm* in = inputTagged("InArray");
    Container* value = in ? in->signal() : nullptr;
    // The steps below use the value without another test, so they count on this error ending the
    // run.
    if (!value) errorNumberWithStr(400, "'InArray'");
    refuseCoord(this, value);
    const std::int32_t n = numDims();
    if (value->numDims() != n) errorNumberWithStrWithStr(415, "for input data ", "as Num Dims field");
    OutputTerm* out = numOutputs() >= 1 ? outputAt(1) : nullptr;
    if (!out) errorNumberWithStr(308, "OutFunc");
    // Mappings and ranges are set on the output's container, not on the input value.
    Container* f = copyOnto(out, value);
    const bool waveform = f->isWaveform();
    for (std::int32_t d = 1; d <= n; ++d) {
        const auto dim = static_cast<std::int16_t>(d);
        const std::int16_t kind = xMappingsAt(d - 1);
        if (kind == 2 && waveform) {
            addErrorInfo("Log mapping not allowed on Waveforms");
            errorNumberWithStr(440, "waveform");
        }
        f->atDimPutMapping(dim, kind);
        const double from = froms_[static_cast<std::size_t>(d - 1)]->realValue();
        if (waveform && from != 0) errorNumberWithStrWithStr(402, "Waveform start time", "0");
        // Written as a negation so that a NaN From is refused along with zero and negative ones.
        if (kind == 2 && !(from > 0)) errorNumber(520);
        const double to = tos_[static_cast<std::size_t>(d - 1)]->realValue();
        // NaN compares unequal to everything, so the equality test alone would let it through.
        if (to == from || std::isnan(to) || std::isnan(from))
            errorNumberWithStrWithStrWithInt(402, "From", "different than To value for dim ", d);
        // Both ends at once: a waveform's axis takes only a range that starts at 0.
        f->atDimPutRange(dim, from, to);
    }
}

NPortDevice* ToFunc::inferTypes() {
    // The output takes the input's type, as a run puts out a copy of the input with other
    // mappings.
    if (numInputs() >= 1 && numOutputs() >= 1) setOutputInferredTypeAtTo(1, inputInferredTypeAt(1));
    return NPortDevice::inferTypes();
}

// Get Mappings

Object* FromFunc::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(3);
    return this;
}

FromFunc* FromFunc::numDims(std::int32_t n) {
    checkDimCount(this, n);
    if (n == numDims_) return this;
    const std::int32_t old = numDims_;
    numDims_ = n;
    maxNumOutputs(static_cast<std::int16_t>(3 * n));
    if (numDataOutputs() > 0) {
        // Goes from the highest dimension down: from 3 to 1, the pins of dimension 3 are deleted
        // before those of 2.
        for (std::int32_t d = old; d > n; --d)
            for (const DimOutput& o : dimOutputs) disconnectAndDeleteOutputTagged(numbered(o.before, d, o.after).c_str());
        for (std::int32_t d = old + 1; d <= n; ++d)
            for (const DimOutput& o : dimOutputs) {
                const std::string name = numbered(o.before, d, o.after);
                // Looks for the last data pin anew each time, as the pin just added has moved the
                // end. With "Array" and the three pins of dimension 1 in places 1 to 4, those of
                // dimension 2 land in 5, 6 and 7, ahead of any pins that follow the data pins.
                std::int16_t after = 0;
                for (std::int16_t k = 1; k <= numOutputs(); ++k)
                    if (outputAt(k)->isDataPin()) after = k;
                OutputTerm* pin = addDataOutputAt(name.c_str(), static_cast<std::int16_t>(after + 1));
                // The tag is what the deletion above searches by, while execute() finds the pin by
                // its name.
                pin->tag(name.c_str());
                pin->optional(false);
                changedAt(Change::outputAdded, after + 1);
            }
    }
    setModified();
    uncompile();
    return this;
}

void FromFunc::saveImplementationToLevel(Stream* writer, int level) {
    NPortDevice::saveImplementationToLevel(writer, level);
    writer->atPutName(static_cast<std::int16_t>(level), "numDims")->putLong(numDims_)->closeBlock();
}

void FromFunc::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "numDims") != 0) return NPortDevice::getComponentFrom(name, reader);
    const char* word = reader->nextArg();
    numDims(word ? std::atoi(word) : 0);
}

void FromFunc::execute() {
    InputTerm* in = inputTagged("Function");
    Container* value = in ? in->signal() : nullptr;
    if (!value) return;
    refuseCoord(this, value);
    if (value->numDims() != numDims_) {
        addErrorInfo("Input data and Num Dims field");
        errorNumber(415);
    }
    // Returns a pin that exists or raises 308, so the callers below use the result untested.
    const auto named = [this](const DimOutput& o, std::int32_t d) {
        const std::string name = numbered(o.before, d, o.after);
        OutputTerm* out = outputNamed(name.c_str());
        if (!out) errorNumberWithStr(308, name.c_str());
        return out;
    };
    for (std::int32_t d = 1; d <= numDims_; ++d) {
        const auto dim = static_cast<std::int16_t>(d);
        OutputTerm* mapOut = named(dimOutputs[0], d);
        // An Enum left on the pin by an earlier run is used again; otherwise a new one gets both
        // choices before its value is set.
        auto* kind = dynamic_cast<Enum*>(mapOut->signal());
        if (!kind) {
            kind = static_cast<Enum*>(Enum::new_());
            kind->addEnumStrValue(mappingNames[1], 1)->addEnumStrValue(mappingNames[2], 2);
            mapOut->replaceSignal(kind);
        }
        const std::int32_t mapping = value->mappingAtDim(dim);
        // Any mapping other than 2 is put out as Linear.
        kind->enumValue(mapping == 2 ? 2 : 1);
        double lo = value->lowerLimitAtDim(dim), hi = value->upperLimitAtDim(dim);
        // Without a usable range the limits become the element indexes: a dimension of 10 elements
        // gives 0 and 9.
        if (lo == hi || std::isnan(lo) || std::isnan(hi)) {
            lo = 0;
            hi = value->dimSizeAt(dim) - 1;
        }
        valueOn<Real>(named(dimOutputs[1], d))->realValue(lo);
        valueOn<Real>(named(dimOutputs[2], d))->realValue(hi);
    }
    // The unmapping is done on the copy, after the limits have been read from the input value.
    if (OutputTerm* array = outputNamed("Array")) copyOnto(array, value)->unMap();
}

NPortDevice* FromFunc::inferTypes() {
    InferredTypeRef in(numInputs() >= 1 ? inputInferredTypeAt(1) : nullptr);
    std::int16_t n = 1;
    // n is the next output to type, and "Array" is taken to be output 1. With 2 dimensions it gets
    // the input's type, outputs 2 to 4 serve dimension 1 and 5 to 7 dimension 2; without it the
    // dimensions start at output 1.
    if (outputNamed("Array") && numOutputs() >= 1) setOutputInferredTypeAtTo(n++, in.release());
    for (std::int32_t d = 1; d <= numDims_; ++d)
        for (std::int16_t type : {EVAL_ENUM, EVAL_REAL, EVAL_REAL})
            if (n <= numOutputs()) setOutputInferredTypeAtTo(n++, InferredType::newTypeShape(type, SHAPE_SCALAR));
    return NPortDevice::inferTypes();
}

}  // namespace qel
