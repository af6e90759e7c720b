// Records in saved text: their schema and data written and read back, and malformed
// schemas refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/qdccreate.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/record.h"
#include "values/tests/savedvalues.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A new Record read from the blocks as an owner reads them; the raise, if any, in r.
Container* readRecord(const std::string& blocks, Raised& r) {
    // Wraps the blocks in a value block of type Record. The two stream calls consume the key and
    // the type word, so getFrom starts at the blocks themselves. The container is handed to the
    // caller even when the read raised, so look at r before using any field.
    Owned<Container> value(Container::ofTypeStr("Record"));
    // The stream is given a heap copy because the joined string is a temporary that dies at the
    // end of this statement.
    MemStream* in = MemStream::new_()->readFromMemory(sc_strdup(("(value Record\n" + blocks + ")").c_str()));
    in->nextKey();
    in->nextArg();
    r = raised([&] { value->getFrom(in); });
    in->free();
    return value.release();
}

// The error state is shared by the whole process, so it is cleared after each test to keep one
// test's raise out of the next.
class RecordText : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

// The text field holds an escaped quote and an empty string, the two elements that a careless
// split of the row would lose or merge.
TEST_F(RecordText, ARecordArrayReadsBack) {
    Value n(longArray({1, 2}));
    Value name(textArray({"a \"quoted\" one", ""}));
    Value w(realArray({0.5, -2}));
    Container* values[] = {n.get(), name.get(), w.get()};
    const char* names[] = {"n", "name", "w"};
    Owned<Record> sent(Record::buildRecordArray(3, values, names));
    const std::string text = saved(sent.get());

    Raised r;
    Value got(readRecord(text, r));
    // The field lookups below need a complete record, so a failed read must stop the test here.
    ASSERT_EQ(r.code, 0) << r.message << "\n" << text;
    ASSERT_TRUE(got->isRecord());
    auto* rec = static_cast<Record*>(got.get());
    ASSERT_EQ(rec->numFields(), 3) << text;
    EXPECT_EQ(rec->curNumElements(), 2);
    Value gotN(rec->getFieldNamed("n"));
    EXPECT_THAT(longs(gotN.get()), ElementsAre(1, 2));
    Value gotName(rec->getFieldNamed("name"));
    EXPECT_THAT(textsOf(gotName.get()), ElementsAre("a \"quoted\" one", ""));
    Value gotW(rec->getFieldNamed("w"));
    EXPECT_THAT(reals(gotW.get()), ElementsAre(0.5, -2));
    // Saving again also catches what the lookups miss, such as the spelling of a name, since
    // lookup by name ignores case.
    EXPECT_EQ(saved(got.get()), text);
}

// The record is built with a field because the builder takes its element count from the values.
// Deleting that field leaves three elements with no fields, so the count has to come back from the
// text alone.
TEST_F(RecordText, ARecordArrayWithoutFieldsReadsBack) {
    Value n(longArray({1, 2, 3}));
    Container* values[] = {n.get()};
    const char* names[] = {"n"};
    Owned<Record> sent(Record::buildRecordArray(1, values, names));
    sent->deleteField("n");
    ASSERT_EQ(sent->numFields(), 0);
    const std::string text = saved(sent.get());

    Raised r;
    Value got(readRecord(text, r));
    ASSERT_EQ(r.code, 0) << r.message << "\n" << text;
    auto* rec = static_cast<Record*>(got.get());
    EXPECT_EQ(rec->numFields(), 0);
    EXPECT_EQ(rec->curNumElements(), 3);
    EXPECT_EQ(saved(got.get()), text);
}

// A scalar record may hold another record or an array as a field, so the schema has to nest and
// the array must keep its own shape.
TEST_F(RecordText, ARecordWithNestedRecordAndArrayFieldsReadsBack) {
    Value deep(longScalar(42));
    Container* innerValues[] = {deep.get()};
    const char* innerNames[] = {"deep"};
    Owned<Record> inner(Record::buildRecordScalar(1, innerValues, innerNames));
    Value label(textScalar("top"));
    Value series(realArray({1, 2, 3}));
    Container* values[] = {inner.get(), label.get(), series.get()};
    const char* names[] = {"inner", "label", "series"};
    Owned<Record> outer(Record::buildRecordScalar(3, values, names));

    const std::string text = saved(outer.get());
    Raised r;
    Value got(readRecord(text, r));
    ASSERT_EQ(r.code, 0) << r.message << "\n" << text;
    auto* rec = static_cast<Record*>(got.get());
    Value gotInner(rec->getFieldNamed("inner"));
    ASSERT_TRUE(gotInner->isRecord());
    // The field was saved as "deep"; asking for "DEEP" shows that a record read from text is still
    // searched without regard to case.
    Value gotDeep(static_cast<Record*>(gotInner.get())->getFieldNamed("DEEP"));
    EXPECT_EQ(gotDeep->longValue(), 42);
    Value gotLabel(rec->getFieldNamed("label"));
    EXPECT_STREQ(gotLabel->str(), "top");
    Value gotSeries(rec->getFieldNamed("series"));
    EXPECT_THAT(reals(gotSeries.get()), ElementsAre(1, 2, 3));
    EXPECT_EQ(saved(got.get()), text);
}

// Code 640 marks blocks in the wrong order or number, 641 a type that names no class, 626 a
// repeated name and 401 a count out of range. Names that differ only in case, such as "a" and "A",
// count as repeated.
TEST_F(RecordText, MalformedSchemasAreRefused) {
    struct Case {
        const char* what;
        const char* blocks;
        int code;
    };
    const Case cases[] = {
        {"names before their count", "(schema (fieldName \"a\" (type Real)) (numFields 1))", 640},
        {"more names than the count", "(schema (numFields 1) (fieldName \"a\" (type Real)) (fieldName \"b\" (type Real)))", 640},
        {"fewer names than the count", "(schema (numFields 2) (fieldName \"a\" (type Real)))", 640},
        {"a type without a class", "(schema (numFields 1) (fieldName \"a\" (type Banana)))", 641},
        {"a repeated name", "(schema (numFields 2) (fieldName \"a\" (type Real)) (fieldName \"A\" (type Real)))", 626},
        {"a negative count", "(schema (numFields -1))", 401},
        {"a data block not of records", "(schema (numFields 1) (fieldName \"a\" (type Real)))\n(data (row (\"a\" 1)))", 640},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh result and a fresh record, and the error is cleared at the end so
        // that a code cannot carry over.
        Raised r;
        Value got(readRecord(c.blocks, r));
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.message;
        errClear();
    }
}

// The value 5 has to be consumed along with its unknown name "zz", or the reader would not be in
// step for the next pair. That pair, "A" 7, lands in field a because case is ignored.
TEST_F(RecordText, AFieldTheSchemaLacksIsSkippedWithACaution) {
    Raised r;
    Value got(readRecord("(schema (numFields 1) (fieldName \"a\" (type Int32)))\n"
                         "(data (record (\"zz\" 5) (\"A\" 7)))",
                         r));
    ASSERT_EQ(r.code, 0) << r.message;
    Value a(static_cast<Record*>(got.get())->getFieldNamed("a"));
    EXPECT_EQ(a->longValue(), 7);
}

}  // namespace
}  // namespace qel
