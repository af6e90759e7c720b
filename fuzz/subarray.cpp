// Fuzz target of sub-array reading and assignment, whose subscripts and record paths
// come from formulas. The first byte picks the operation and the value, the rest gives
// the subscripts (count, then kind, first and last of each, as little-endian words) or
// the path steps. Bad subscripts may raise numbered errors; they must never crash, read
// or write outside the data, leak or free twice.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/conutils.h"
#include "values/enum.h"
#include "values/record.h"

namespace qel {
namespace {

// Hands out the fuzz bytes in order through one cursor that only moves forward, so the order of
// calls decides what each byte means. The entry point takes the operation byte first; a spec or
// path steps then consume what follows. The builders below make the receiver and source from that
// first byte alone.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Past the end every read gives 0, so a short input still yields a complete operation: a spec
    // read from nothing has 0 dimensions, kinds 0 and subscripts of -1.
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t word() {
        std::uint32_t w = 0;
        // Widening to unsigned before the shift keeps a top byte of 0x80 or more from overflowing
        // a signed int.
        for (int i = 0; i < 4; ++i) w |= std::uint32_t{byte()} << (8 * i);
        return static_cast<std::int32_t>(w);
    }
    // Small numbers mostly, any number now and then.
    std::int32_t index() {
        const std::uint8_t b = byte();
        // Gives -1 to 6, so values just outside the small arrays come up often: byte 8 gives -1,
        // byte 13 gives 4. Byte 0xff takes four more bytes as a full word.
        return b == 0xff ? word() : static_cast<std::int32_t>(b % 8) - 1;
    }
    SubArraySpec spec() {
        SubArraySpec s{};
        const std::uint8_t n = byte();
        // Usually 0 to 4. From 0xf0 up, the low 16 bits of a word are used, so the count may be
        // negative or beyond QDC_MAX_DIMS.
        s.numDims = n >= 0xf0 ? static_cast<std::int16_t>(word()) : static_cast<std::int16_t>(n % 5);
        // Fills every slot whatever numDims says, so the bytes after a spec don't shift when only
        // the count changes within 0 to 4.
        for (int k = 0; k < QDC_MAX_DIMS; ++k) {
            const std::uint8_t kind = byte();
            s.kind[k] = kind >= 0xf0 ? word() : kind % 3;
            s.first[k] = index();
            s.last[k] = index();
        }
        return s;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

Container* wrapped(QDC* qdc) { return Container::makeContainerWrapperFor(qdc); }

Container* mappedMatrix() {
    const double v[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    Owned<Container> m(wrapped(qdcCreateDouble1DArray(12, v)));
    const std::int32_t sizes[] = {3, 4};
    // The 12 values become 3 by 4; the product of the sizes has to match the element count.
    m->numDims(2)->dimSizes(sizes);
    m->atDimPutMapping(1, QDC_LINEAR)->atDimPutRange(1, 0, 3);
    // A logarithmic range needs positive ends, hence 1 and not 0.
    m->atDimPutMapping(2, QDC_LOG)->atDimPutRange(2, 1, 1000);
    return m.release();
}

Container* texts() {
    // The null pointer puts an entry with no text among the ordinary ones.
    const char* t[] = {"a", "bb", nullptr, "dddd"};
    return wrapped(qdcCreateString1DArray(4, t));
}

// An array of 2 records: n Int32, v a Real array of 3, name Text, e Enum.
Container* records() {
    const std::int32_t n[] = {1, 2};
    const double v[] = {0, 1, 2, 3, 4, 5};
    const char* names[] = {"x", "y"};
    Owned<Container> numbers(wrapped(qdcCreateLong1DArray(2, n)));
    Owned<Container> reals(wrapped(qdcCreateDouble1DArray(6, v)));
    const std::int32_t sizes[] = {2, 3};
    // The first dimension is the record count, as in the other columns: 2 records with 3 reals
    // each.
    reals->numDims(2)->dimSizes(sizes);
    Owned<Container> words(wrapped(qdcCreateString1DArray(2, names)));
    Container* values[] = {numbers.get(), reals.get(), words.get()};
    const char* fields[] = {"n", "v", "name"};
    return Record::buildRecordArray(3, values, fields);
}

Container* receiver(std::uint8_t which) {
    switch (which % 3) {
    case 0: return mappedMatrix();
    case 1: return texts();
    default: return records();
    }
}

Container* source(std::uint8_t which) {
    const double v[] = {1, 2, 3, 4};
    switch (which % 5) {
    case 0: return wrapped(qdcCreateDoubleScalar(7));
    case 1: return wrapped(qdcCreateDouble1DArray(4, v));
    case 2: return wrapped(qdcCreateStringScalar("z"));
    // Passes no initial values, only the count.
    case 3: return wrapped(qdcCreateLong1DArray(2, nullptr));
    default: {
        Owned<Enum> e(Enum::new_());
        e->addEnumStr("on");
        return e.release();
    }
    }
}

// "V" differs from the record's field only in case, "missing" names no field, and null gives no
// name at all. The path steps index this list modulo 5, so its length and that number must change
// together.
const char* const fieldNames[] = {"n", "V", "name", "missing", nullptr};

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    if (size < 1 || size > 4096) return 0;
    Input in(data, size);
    const std::uint8_t op = in.byte();
    escGuard([&] {
        Owned<Container> value(receiver(op));
        Owned<Container> from(source(op >> 2));
        // The three choices share bits of one byte: 0x45 (69) gives receiver 0, the matrix; source
        // 17 % 5 = 2, the text "z"; and operation 2, the path.
        switch ((op >> 5) % 3) {
        case 0: {
            SubArraySpec spec = in.spec();
            Owned<Container> part(value->copySubArrayTo(&spec, nullptr));
            break;
        }
        case 1: {
            SubArraySpec spec = in.spec();
            value->copyIntoSubArrayFrom(&spec, from.get());
            break;
        }
        default: {
            // One to four steps, never an empty path.
            std::vector<AccessPathElement> path(1 + in.byte() % 4);
            for (AccessPathElement& step : path) {
                step.kind = in.byte() % 3;
                if (step.kind == PATH_FIELD)
                    step.fieldName = const_cast<char*>(fieldNames[in.byte() % 5]);
                else
                    step.spec = in.spec();
            }
            Container* converted = nullptr;
            value->copyIntoSubArrayRecordNumSubsFromSourceAlt(path.data(), static_cast<int>(path.size()), from.get(),
                                                              &converted);
        }
        }
    }, [](int) { errClear(); });
    return 0;
}
