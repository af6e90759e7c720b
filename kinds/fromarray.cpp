/*
 * Runs the one-line selection through Formula and adds facts about the whole array.
 * Formula::execute fills output 1 first; then the array on the input tagged "Ary" is read and each
 * fact goes to the output with its tag, if that output exists. inferTypes gives the same four tags
 * their types.
 */
#include "kinds/fromarray.h"

#include <vector>

#include "kinds/outputvalue.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/inferredtype.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(FromArray, nullptr);

Object* FromArray::initialize() {
    Formula::initialize();
    // One output for the selection and four for the facts.
    maxNumOutputs(5);
    return this;
}

void FromArray::execute() {
    Formula::execute();
    const InputTerm* in = inputTagged("Ary");
    Container* array = in ? in->signal() : nullptr;
    if (!array) return;
    if (OutputTerm* out = outputTagged("Type")) valueOn<CString>(out)->strValue(array->typeStr());
    const std::int16_t dims = array->numDims();
    if (OutputTerm* out = outputTagged("NumDims")) valueOn<LongInt>(out)->longValue(dims);
    if (OutputTerm* out = outputTagged("DimSizes")) {
        std::vector<std::int32_t> sizes;
        // For a 3 by 4 array this gathers 3 and 4, beside a "NumDims" of 2 and a "TotSize" of 12.
        for (std::int16_t d = 1; d <= dims; ++d) sizes.push_back(array->dimSizeAt(d));
        auto* held = valueOn<LongInt>(out);
        const std::int32_t count = dims;
        held->numDims(1);
        held->dimSizes(&count);
        auto* cells = static_cast<std::int32_t*>(held->writableBits());
        for (std::size_t i = 0; i < sizes.size(); ++i) cells[i] = sizes[i];
    }
    if (OutputTerm* out = outputTagged("TotSize")) valueOn<Real>(out)->realValue(array->size());
}

NPortDevice* FromArray::inferTypes() {
    struct Fact {
        const char* tag;
        InferredType* (*type)();
    };
    static const Fact facts[] = {
        {"Type", &InferredType::newCStringScalar},
        {"NumDims", &InferredType::newIntScalar},
        {"DimSizes", &InferredType::newIntArray1D},
        {"TotSize", &InferredType::newRealScalar},
    };
    for (const Fact& f : facts)
        for (std::int16_t n = 1; n <= numOutputs(); ++n)
            if (outputAt(n) == outputTagged(f.tag)) setOutputInferredTypeAtTo(n, f.type());
    // Formula skips outputs other than the result in a kind with a label, so the types set above
    // remain.
    return Formula::inferTypes();
}

}  // namespace qel
