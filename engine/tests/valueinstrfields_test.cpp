#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/valuemachine.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/qdc.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcrecord.h"

namespace qel {
namespace {

// rec.v[i] as the generator writes it: the field read into register 1, then the index
// of register 1 by register 3 into register 4; the record is in register 2.
const char* const fieldRead = "eval_record_slice qdc:1 orig rec:2 len:1 v";
const char* const fieldIndex = "eval_array_slice res:4 array:1 numDims:1 val 3";

QDC* recordOf(std::initializer_list<double> v) {
    QDC* a = qdcCreateDoubleScalar(1.5);
    const std::vector<double> values(v);
    QDC* array = qdcCreateDouble1DArray(static_cast<std::int32_t>(values.size()), values.data());
    QDC* fields[] = {a, array};
    const char* names[] = {"a", "v"};
    QDC* record = qdcCreateRecord(2, fields, names);
    qdcFree(a);
    qdcFree(array);
    return record;
}

double fieldElement(ValueMachine& m, int reg, int index) {
    m.setInt(30, index);
    m.runInOrder({"eval_record_slice qdc:28 orig rec:" + std::to_string(reg) + " len:1 v",
                  "eval_array_slice res:29 array:28 numDims:1 val 30"});
    return m.real(29);
}

// Register 6 holds the same record, as a variable or an input would. Whatever runs
// between the read and the index, the index answers the field as it was read, and
// each holder sees only its own writes.
TEST(ValueInstrFields, AnIndexedFieldIsTheFieldAsItWasRead) {
    struct Case {
        const char* what;
        std::vector<std::string> between;
        double inRecord;  // element 1 of the field in register 2 afterwards
        double inOther;   // the same in register 6, 0 when it holds no record
    };
    const Case cases[] = {
        {"nothing", {}, 20, 20},
        {"an element written through the other holder",
         {"eval_assign_record_slice: res:7 rhs:8 lhs qdc:6 step:1123 len:1 v step:1121 numDims:1 val 3 step:0"}, 20,
         99},
        {"an element written through the record's own register",
         {"eval_assign_record_slice: res:7 rhs:8 lhs qdc:2 step:1123 len:1 v step:1121 numDims:1 val 3 step:0"}, 99,
         20},
        {"the other holder given another value", {"eval_build_array res:6 numVals:1 qdc:8 "}, 20, 0},
        {"the field read again and indexed",
         {"eval_record_slice qdc:10 orig rec:6 len:1 v", "eval_array_slice res:11 array:10 numDims:1 val 3"}, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMachine m;
        m.reg(2) = recordOf({10, 20, 30});
        m.share(6, 2);
        m.setInt(3, 1);
        m.setReal(8, 99);
        std::vector<std::string> code{fieldRead};
        code.insert(code.end(), c.between.begin(), c.between.end());
        code.push_back(fieldIndex);
        m.runInOrder(code);
        EXPECT_EQ(m.real(4), 20);
        EXPECT_EQ(fieldElement(m, 2, 1), c.inRecord);
        if (c.inOther != 0) {
            EXPECT_EQ(fieldElement(m, 6, 1), c.inOther);
        }
    }
}

// rec.v[i] = rec.v[i] + 1 on a record another register holds too: the sum goes into
// the assigned register's own copy, the other holder keeps 20.
TEST(ValueInstrFields, AnIndexedReadFeedsAnAssignmentToTheSameRecord) {
    ValueMachine m;
    m.reg(2) = recordOf({10, 20, 30});
    m.share(6, 2);
    m.setInt(3, 1);
    m.setReal(11, 1);
    m.runInOrder({fieldRead, fieldIndex, "eval_expr_node: op#100 + resQdc:10 numParms:2 qdc:4 qdc:11 ",
                  "eval_assign_record_slice: res:7 rhs:10 lhs qdc:2 step:1123 len:1 v step:1121 numDims:1 val 3 "
                  "step:0"});
    EXPECT_EQ(fieldElement(m, 2, 1), 21);
    EXPECT_EQ(fieldElement(m, 6, 1), 20);
}

// A reader other than an index gets a field of its own: the evaluator takes it and may
// compute into it.
TEST(ValueInstrFields, AFieldReadForAnyOtherReaderIsACopy) {
    ValueMachine m;
    m.reg(2) = recordOf({10, 20, 30});
    m.setReal(11, 1);
    m.runInOrder({fieldRead, "eval_expr_node: op#100 + resQdc:10 numParms:2 qdc:1 qdc:11 "});
    EXPECT_EQ(m.reals(10), (std::vector<double>{11, 21, 31}));
    m.setInt(3, 0);
    EXPECT_EQ(fieldElement(m, 2, 0), 10);
}

// The read runs again after the record it read was freed: what the register held goes
// without being read, and the new record's field is indexed.
TEST(ValueInstrFields, AReadAgainAfterTheRecordWasFreedReadsTheNewOne) {
    ValueMachine m;
    m.reg(2) = recordOf({10, 20, 30});
    m.setInt(3, 2);
    m.runInOrder({fieldRead, fieldIndex});
    EXPECT_EQ(m.real(4), 30);
    qdcFree(m.reg(2));
    m.reg(2) = recordOf({1, 2, 3});
    m.runInOrder({fieldRead, fieldIndex});
    EXPECT_EQ(m.real(4), 3);
}

// An index the field does not have, a scalar field indexed, a field the record does
// not have: the errors of the copy's path.
TEST(ValueInstrFields, AnIndexedReadRaisesWhatTheCopyRaised) {
    struct Case {
        const char* read;
        std::int32_t index;
        int code;
    };
    const Case cases[] = {
        {fieldRead, 3, 431},
        {fieldRead, -1, 431},
        {"eval_record_slice qdc:1 orig rec:2 len:1 a", 0, 432},
        {"eval_record_slice qdc:1 orig rec:2 len:4 nope", 0, 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        ValueMachine m;
        m.reg(2) = recordOf({10, 20, 30});
        m.setInt(3, c.index);
        int code = 0;
        escGuard([&] { m.runInOrder({c.read, fieldIndex}); }, [&](int n) { code = n; });
        errClear();
        EXPECT_EQ(code, c.code);
    }
}

}  // namespace
}  // namespace qel
