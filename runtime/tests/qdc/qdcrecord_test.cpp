/*
 * Exercises the runtime's record calls: making records and record arrays, reading, adding,
 * deleting and selecting fields, merging descriptors and comparing records for conformance. The
 * fixture's helpers build a record from temporary values and read a field back as a plain C++
 * value. A typical test makes a record, changes it, compares field names, values and offsets, and
 * expects qdcCheck to return 0. Refused calls are matched on error code and message, sometimes
 * with a second look at the record. Tests that share descriptors pass one layout pointer from call
 * to call and release it at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "runtime/qdccheck.h"
#include "runtime/qdcconform.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdcrecord.h"
#include "runtime/tests/qdc/qdcexpect.h"
#include "runtime/tests/qdc/qdcfixture.h"

namespace qel {
namespace {

using ::testing::ElementsAre;

// The two readers free the QDC they get for a field, so an expectation can call them inline
// without keeping a handle.
class Records : public QdcTest {
protected:
    // A record (array) of the values, which it frees.
    QDC* make(std::vector<QDC*> values, std::vector<const char*> names, bool array = false) {
        // The create calls take the field count as int16_t, so the number of values must fit in
        // that type. The names must be at least as many, because only the size of values is looked
        // at.
        const auto count = static_cast<int16_t>(values.size());
        QDC* r = own(array ? qdcCreateRecordArray(count, values.data(), names.data())
                           : qdcCreateRecord(count, values.data(), names.data()));
        // Freeing the values here means the record must hold its own copies, which the later reads
        // rely on. A caller must not use a value again after passing it in, nor list one twice;
        // pass a qdcCopy of anything needed later.
        for (QDC* v : values) qdcFree(v);
        return r;
    }
    // The names come in field order and with their stored spelling. A single record has its fields
    // on its own descriptor, while a record array has them on the descriptor of its element, so
    // the kind decides where to look.
    static std::vector<std::string> fieldNames(const QDC* r) {
        std::vector<std::string> names;
        for (int i = 0; i < qdcNumFields(r); ++i) names.emplace_back(r->vs->kind == QEL_RECORD
                                                                         ? r->vs->fields[i].name
                                                                         : r->vs->element->fields[i].name);
        return names;
    }
    // The result starts at -1 and keeps that value if the read stores nothing, so expected values
    // should be something other than -1. For a single record, element stays 0.
    static int32_t longField(const QDC* r, int16_t field, int32_t element = 0) {
        QDC* value = qdcGetFieldOfElement(r, field, element);
        int32_t v = -1;
        qdcGetLongScalarValue(value, &v);
        qdcFree(value);
        return v;
    }
    // The text is copied before the value it was read from is freed. A null text turns into
    // "<nil>", because building a std::string from a null pointer is undefined.
    static std::string textField(const QDC* r, int16_t field, int32_t element = 0) {
        QDC* value = qdcGetFieldOfElement(r, field, element);
        const char* text = qdcGetStringScalarValue(value);
        std::string copy = text ? text : "<nil>";
        qdcFree(value);
        return copy;
    }
};

// One record mixes a number, a string and an array, to cover both directly stored and indirect
// fields.
TEST_F(Records, MadeFromFieldValues) {
    QDC* r = make({qdcCreateLongScalar(7), qdcCreateStringScalar("seven"), qdcCreateDouble1DArray(3, nullptr)},
                  {"n", "Name", "v"});
    EXPECT_EQ(qdcType(r), QEL_RECORD);
    EXPECT_EQ(qdcNumFields(r), 3);
    // Names are looked up without regard to case, and a name that is not there gives -1 rather
    // than an error.
    EXPECT_EQ(qdcFieldIndex(r->vs, "NAME"), 1);
    EXPECT_EQ(qdcFieldIndex(r->vs, "none"), -1);
    // The Int32 takes bytes 0 to 3, the string pointer is aligned to 8 and ends at 16, so the
    // third field starts at 16.
    EXPECT_EQ(qdcFieldOffset(r->vs, "v"), 16);
    EXPECT_EQ(qdcFieldOffset(r->vs, "none"), -1);
    EXPECT_EQ(longField(r, 0), 7);
    EXPECT_EQ(textField(r, 1), "seven");
    QDC* v = own(qdcGetField(r, 2));
    EXPECT_EQ(qdcCurNumElements(v), 3);
    EXPECT_EQ(qdcCheck(r), 0);
    EXPECT_EQ(qdcCheck(v), 0);

    // With a count of zero the value and name arrays may be null. The record is valid but has no
    // data block.
    QDC* empty = own(qdcCreateRecord(0, nullptr, nullptr));
    EXPECT_EQ(qdcNumFields(empty), 0);
    EXPECT_EQ(empty->data, nullptr);
    EXPECT_EQ(qdcCheck(empty), 0);
}

// The same fault can carry another code for a record than for a record array: a repeated name
// gives 626 for the first and 621 for the second.
TEST_F(Records, MalformedSchemasAreRefused) {
    QDC* one = own(qdcCreateLongScalar(1));
    QDC* object = own(qdcCreateObjectScalar());
    QDC* two[] = {one, one};
    QDC* withObject[] = {one, object};
    // These differ only in case, which counts as the same name. The message quotes the later of
    // the two, X.
    const char* sameName[] = {"x", "X"};
    const char* names[] = {"a", "b"};
    const char* blank[] = {"a", ""};
    QDC* withNil[] = {one, nullptr};
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecord(2, two, sameName); }),
                Fails(626, "Duplicate record field name X"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecordArray(2, two, sameName); }),
                Fails(621, "Duplicate symbol name X"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecord(2, withObject, names); }),
                Fails(313, "Records with fields that are Objects is not supported"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecordArray(2, withObject, names); }),
                Fails(313, "Records with fields that are Objects"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecord(2, two, blank); }),
                Fails(628, "Invalid record field name ''"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecord(2, withNil, names); }), Fails(630, "QDC is nil"));
    // The result is the one-based position of the repeating name, which leaves 0 free to mean that
    // there is none. For "x" and "X" it is 2.
    EXPECT_EQ(qdcFindDuplicateName(2, names), 0);
    EXPECT_EQ(qdcFindDuplicateName(2, sameName), 2);

    // Many names: the first that repeats an earlier one in any case, however far apart.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) many.push_back("n" + std::to_string(i));
    // The first 40 names take positions 1 to 40. The bracket names follow at 41 and 42 and must
    // count as different, although '[' and '{' are 32 apart in ASCII just like the two cases of a
    // letter. N7 at 43 repeats n7, and n39 at 44 repeats a later original.
    many.insert(many.end(), {"x[1]", "x{1}", "N7", "n39"});
    std::vector<const char*> texts;
    for (const std::string& n : many) texts.push_back(n.c_str());
    // Stopping at 42 leaves out both repeats, so the answer is 0. With all 44 names the answer is
    // 43, because N7 comes before n39 in the list even though its original lies further back.
    EXPECT_EQ(qdcFindDuplicateName(42, texts.data()), 0);
    EXPECT_EQ(qdcFindDuplicateName(44, texts.data()), 43);
}

// The arrays set the number of records, and a scalar given beside them is repeated in each record:
// here every a is 1.5 while b runs through 4, 5, 6.
TEST_F(Records, RecordArraysTakeOneElementOfEachArrayPerRecord) {
    const int32_t b[3] = {4, 5, 6};
    QDC* r = make({qdcCreateDoubleScalar(1.5), qdcCreateLong1DArray(3, b)}, {"a", "b"}, true);
    EXPECT_EQ(qdcCurNumElements(r), 3);
    EXPECT_EQ(qdcNumFields(r), 2);
    for (int32_t i = 0; i < 3; ++i) {
        QDC* a = qdcGetFieldOfElement(r, 0, i);
        double v = 0;
        qdcGetDoubleScalarValue(a, &v);
        EXPECT_EQ(v, 1.5);
        qdcFree(a);
        EXPECT_EQ(longField(r, 1, i), b[i]);
    }
    EXPECT_EQ(qdcCheck(r), 0);

    // A matrix value gives each record one row.
    QDC* rows = own(qdcCreateLong1DArray(6, std::vector<int32_t>{1, 2, 3, 4, 5, 6}.data()));
    // The six values are viewed as 2 rows of 3, and the product of the sizes must match the six
    // elements already there. The first dimension becomes the record count, so record 1 holds the
    // second row: 4, 5, 6.
    const int32_t twoByThree[2] = {2, 3};
    qdcSetNumDims(rows, 2);
    qdcSetDimSizes(rows, twoByThree);
    QDC* values[] = {rows};
    const char* names[] = {"row"};
    QDC* byRow = own(qdcCreateRecordArray(1, values, names));
    EXPECT_EQ(qdcCurNumElements(byRow), 2);
    EXPECT_THAT(longs(own(qdcGetFieldOfElement(byRow, 0, 1))), ElementsAre(4, 5, 6));
    // Reading the field across all records puts the rows back together as a two-dimensional array
    // with the elements in their first order.
    QDC* column = own(qdcGetField(byRow, 0));
    EXPECT_EQ(qdcGetNumDims(column), 2);
    EXPECT_THAT(longs(column), ElementsAre(1, 2, 3, 4, 5, 6));

    QDC* three = own(qdcCreateLong1DArray(3, nullptr));
    QDC* four = own(qdcCreateLong1DArray(4, nullptr));
    QDC* none = own(qdcCreateLong1DArray(0, nullptr));
    // Arrays of 3 and 4 elements give no common record count, so the call is refused.
    QDC* unequal[] = {three, four};
    // An array without elements is refused too, and the message names the field it was meant for.
    QDC* empty[] = {none};
    const char* two[] = {"x", "y"};
    const char* emptyName[] = {"nothing"};
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecordArray(2, unequal, two); }),
                Fails(416, "must have same size and shape"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecordArray(1, empty, emptyName); }),
                Fails(400, "Value nothing is nil or empty"));
}

// qdcGetField on a record array gathers one field from all records into an array, while
// qdcGetFieldOfElement reads it from one record.
TEST_F(Records, FieldsOfRecordArrays) {
    const char* words[5] = {"a", "b", "c", "d", "e"};
    QDC* enums = own(qdcCreateEnumScalar(0));
    // The enum goes in as a copy because make frees its values, and enums itself is used again at
    // the end of the test.
    QDC* r = make({qdcCreateString1DArray(5, words), qdcCopy(enums)}, {"word", "choice"}, true);
    QDC* field = own(qdcGetField(r, 0));
    EXPECT_EQ(qdcType(field), QEL_STRING);
    EXPECT_THAT(texts(field), ElementsAre("a", "b", "c", "d", "e"));
    // The string pointers differ from the literals passed in, so the text has been copied on the
    // way.
    EXPECT_NE(qdcGetString1DArray(field, nullptr)[0], words[0]);
    // An enum field cannot be gathered into an array, which is why the message gives 0 as the
    // maximum number of dimensions.
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcGetField(r, 1); }),
                Fails(433, "Too many array dimensions given (maximum = 0)"));
    // The record array has fields 0 and 1 and elements 0 to 4. Field 2, element 5 and element -1
    // lie just outside those ranges.
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcGetField(r, 2); }), Fails(431, "array index"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcGetFieldOfElement(r, 0, 5); }), Fails(431, "array index"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcGetFieldOfElement(r, 0, -1); }), Fails(431, "array index"));
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcGetField(enums, 0); }), Fails(999, "not of type Record"));
}

// A field may be inserted at any position from 0 up to the current field count, where the count
// itself means at the end. Fields from that position on move up by one and keep their values.
TEST_F(Records, AddingFields) {
    QDC* r = make({qdcCreateLongScalar(1), qdcCreateStringScalar("b")}, {"a", "b"});
    QDC* c = own(qdcCreateDoubleScalar(3));
    EXPECT_EQ(qdcAddFieldAt(r, c, "c", 2), 0);
    EXPECT_THAT(fieldNames(r), ElementsAre("a", "b", "c"));
    QDC* z = own(qdcCreateStringScalar("zero"));
    EXPECT_EQ(qdcAddFieldAt(r, z, "z", 0), 0);
    EXPECT_THAT(fieldNames(r), ElementsAre("z", "a", "b", "c"));
    EXPECT_EQ(textField(r, 0), "zero");
    EXPECT_EQ(longField(r, 1), 1);
    EXPECT_EQ(textField(r, 2), "b");
    EXPECT_EQ(qdcCheck(r), 0);

    // There are four fields now, so 4 would still append and 5 is the first position refused.
    EXPECT_THAT(failureOf(401, [&] { return qdcAddFieldAt(r, c, "d", 5); }),
                Fails(401, "Value 5 out of bounds (valid range = [0..4])"));
    // The new name clashes with the field a, since case is ignored.
    EXPECT_THAT(failureOf(621, [&] { return qdcAddFieldAt(r, c, "A", 1); }),
                Fails(621, "-- addition of existing record name not allowed: A"));
    EXPECT_THAT(failureOf(628, [&] { return qdcAddFieldAt(r, c, "", 1); }), Fails(628, "''"));
    EXPECT_THAT(failureOf(999, [&] { return qdcAddFieldAt(c, c, "x", 0); }), Fails(999, "not a record"));
    EXPECT_THAT(failureOf(313, [&] { return qdcAddFieldAt(r, own(qdcCreateObjectScalar()), "o", 0); }),
                Fails(313, "Objects"));
    // After the five refused additions the record still has its four fields.
    EXPECT_EQ(qdcNumFields(r), 4);

    QDC* many = make({qdcCreateLong1DArray(3, std::vector<int32_t>{1, 2, 3}.data())}, {"n"}, true);
    // Each new field goes in at position 1, pushing the earlier ones up. So n stays at 0, and t0,
    // added first, ends at position 9.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(qdcAddFieldAt(many, z, ("t" + std::to_string(i)).c_str(), 1), 0);
    EXPECT_EQ(qdcNumFields(many), 10);
    EXPECT_EQ(longField(many, 0, 2), 3);
    // A scalar added to a record array is given to all its records, so the third one reads "zero"
    // as well.
    EXPECT_EQ(textField(many, 9, 2), "zero");
    EXPECT_EQ(qdcCheck(many), 0);
}

// Appending several fields at once: records built alike share the descriptor the
// layout keeps, one that differs gets its own, and a refused append changes nothing.
TEST_F(Records, AppendingFieldsShareTheLayoutOfRecordsBuiltAlike) {
    // The layout must start as null. The first append stores a descriptor in it, and the second
    // finds the same names and types there and takes over that descriptor.
    VS* layout = nullptr;
    QDC* text = own(qdcCreateStringScalar("volts"));
    QDC* real = own(qdcCreateDoubleScalar(1.5));
    QDC* int32 = own(qdcCreateLongScalar(1));
    const QDC* values[] = {real, int32};
    const char* names[] = {"Result", "Pass"};
    QDC* first = make({qdcCreateStringScalar("a")}, {"Name"});
    QDC* second = make({qdcCreateStringScalar("b")}, {"Name"});
    EXPECT_EQ(qdcAppendFields(first, 2, values, names, &layout), 0);
    EXPECT_EQ(qdcAppendFields(second, 2, values, names, &layout), 0);
    EXPECT_EQ(first->vs, layout);
    EXPECT_EQ(second->vs, layout);
    EXPECT_THAT(fieldNames(second), ElementsAre("Name", "Result", "Pass"));
    EXPECT_EQ(textField(second, 0), "b");
    EXPECT_EQ(longField(second, 2), 1);
    // A Real where the layout has an Int32: a descriptor of its own, which the layout keeps
    // from then on; the records built before keep theirs.
    const QDC* other[] = {real, real};
    QDC* third = make({qdcCreateStringScalar("c")}, {"Name"});
    EXPECT_EQ(qdcAppendFields(third, 2, other, names, &layout), 0);
    EXPECT_NE(third->vs, first->vs);
    EXPECT_EQ(third->vs, layout);
    // The first record can still be read after the layout has moved on, so replacing the layout
    // must not destroy a descriptor that records are using.
    EXPECT_EQ(longField(first, 2), 1);
    for (const QDC* r : {first, second, third}) EXPECT_EQ(qdcCheck(r), 0);

    const QDC* withText[] = {real, text};
    // In each case the first name is acceptable and the second is not. The clash is with an
    // existing field, then with the other new name, then the name is blank. The record must stay
    // as it was, so Extra may not be left behind.
    const struct {
        const char* names[2];
        int error;
        const char* message;
    } refused[] = {
        {{"Extra", "name"}, 621, "-- addition of existing record name not allowed: name"},
        {{"Extra", "EXTRA"}, 621, "-- addition of existing record name not allowed: EXTRA"},
        {{"Extra", ""}, 628, "''"},
    };
    for (const auto& c : refused) {
        EXPECT_THAT(failureOf(c.error, [&] { return qdcAppendFields(first, 2, withText, c.names, &layout); }),
                    Fails(c.error, c.message));
        EXPECT_THAT(fieldNames(first), ElementsAre("Name", "Result", "Pass"));
    }
    // Without a layout to share, null may be passed. The target's type is still checked.
    EXPECT_THAT(failureOf(999, [&] { return qdcAppendFields(real, 2, withText, names, nullptr); }),
                Fails(999, "not a record"));
    // The layout variable has its own hold on the descriptor apart from those of the records, so
    // the test must release it.
    qdcReleaseDesc(layout);
}

// Records made alike share the descriptor the layout keeps, and so do the fields
// appended to them later; one made otherwise gets its own, which the layout follows.
TEST_F(Records, MadeRecordsShareTheLayoutOfRecordsMadeAlike) {
    // One layout serves for each stage of building: named for records as made, checked for the
    // same records after the append.
    VS* named = nullptr;
    VS* checked = nullptr;
    QDC* a = own(qdcCreateStringScalar("a"));
    QDC* b = own(qdcCreateStringScalar("b"));
    QDC* real = own(qdcCreateDoubleScalar(1.5));
    const char* name[] = {"Name"};
    const char* result[] = {"Result"};
    const QDC* ofA[] = {a};
    const QDC* ofB[] = {b};
    const QDC* ofReal[] = {real};
    QDC* first = own(qdcCreateRecordShared(1, ofA, name, &named));
    QDC* second = own(qdcCreateRecordShared(1, ofB, name, &named));
    EXPECT_EQ(first->vs, named);
    EXPECT_EQ(second->vs, named);
    EXPECT_EQ(textField(first, 0), "a");
    EXPECT_EQ(textField(second, 0), "b");
    // The append moves both records from the descriptor in named to the one in checked and leaves
    // their earlier values alone.
    EXPECT_EQ(qdcAppendFields(first, 1, ofReal, result, &checked), 0);
    EXPECT_EQ(qdcAppendFields(second, 1, ofReal, result, &checked), 0);
    EXPECT_EQ(first->vs, checked);
    EXPECT_EQ(second->vs, checked);
    EXPECT_THAT(fieldNames(second), ElementsAre("Name", "Result"));
    EXPECT_EQ(textField(first, 0), "a");

    // Another type, or a name spelled otherwise: a descriptor of its own.
    const char* lower[] = {"name"};
    QDC* ofType = own(qdcCreateRecordShared(1, ofReal, name, &named));
    EXPECT_NE(ofType->vs, second->vs);
    EXPECT_EQ(ofType->vs, named);
    // Lookup ignores case, but sharing needs the exact spelling. Otherwise this record would
    // report its field as "Name" instead of "name".
    QDC* spelled = own(qdcCreateRecordShared(1, ofA, lower, &named));
    EXPECT_NE(spelled->vs, ofType->vs);
    EXPECT_THAT(fieldNames(spelled), ElementsAre("name"));
    for (const QDC* r : {first, second, ofType, spelled}) EXPECT_EQ(qdcCheck(r), 0);

    // Refused as qdcCreateRecord refuses it; the layout stays.
    const char* twice[] = {"x", "X"};
    const QDC* two[] = {real, real};
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcCreateRecordShared(2, two, twice, &named); }),
                Fails(626, "Duplicate record field name X"));
    // The refused call leaves the layout at the descriptor of the last record that was made.
    EXPECT_EQ(named, spelled->vs);
    qdcReleaseDesc(named);
    qdcReleaseDesc(checked);
}

// A record refilled run after run keeps its block: back to its first fields with new
// values, then grown again by appending in place; one whose fields do not begin as the
// layout's is left as it was.
TEST_F(Records, RefilledRecordsKeepTheirBlock) {
    VS* named = nullptr;
    VS* checked = nullptr;
    QDC* real = own(qdcCreateDoubleScalar(1.5));
    QDC* int32 = own(qdcCreateLongScalar(1));
    QDC* a = own(qdcCreateStringScalar("a"));
    QDC* b = own(qdcCreateStringScalar("b"));
    const char* name[] = {"Name"};
    const char* results[] = {"Result", "Pass"};
    const QDC* ofA[] = {a};
    const QDC* ofB[] = {b};
    const QDC* checks[] = {real, int32};
    QDC* r = own(qdcCreateRecordShared(1, ofA, name, &named));
    ASSERT_EQ(qdcAppendFields(r, 2, checks, results, &checked), 0);
    // The address is noted while the block holds three fields. Going back to one field and growing
    // to three again must not change it.
    void* block = r->data;
    for (const QDC* const* value : {ofA, ofB}) {
        // A return of 1 means the record was refilled. It now has just the field Name, with the
        // new value, and uses the descriptor in named.
        EXPECT_EQ(qdcRefillRecord(r, 1, value, name, &named), 1);
        EXPECT_EQ(r->vs, named);
        EXPECT_THAT(fieldNames(r), ElementsAre("Name"));
        // Both passes use the same field name, so the expected text is chosen by comparing the
        // pointer to the value array.
        EXPECT_EQ(textField(r, 0), value == ofA ? "a" : "b");
        EXPECT_EQ(qdcCheck(r), 0);
        EXPECT_EQ(qdcAppendFields(r, 2, checks, results, &checked), 0);
        EXPECT_EQ(r->data, block);
        EXPECT_EQ(r->vs, checked);
        EXPECT_THAT(fieldNames(r), ElementsAre("Name", "Result", "Pass"));
        EXPECT_EQ(longField(r, 2), 1);
        EXPECT_EQ(qdcCheck(r), 0);
    }

    const char* other[] = {"Other"};
    VS* otherNamed = nullptr;
    VS* realNamed = nullptr;
    const QDC* ofReal[] = {real};
    // These two records are made only to fill the layouts. Each layout then fits the values passed
    // with it below, so the refusal comes from the record r, whose first field is a string called
    // Name.
    own(qdcCreateRecordShared(1, ofB, other, &otherNamed));
    own(qdcCreateRecordShared(1, ofReal, name, &realNamed));
    // A return of 0 means the record was not refilled. The layout in checked describes three
    // fields while one value is given, so it does not fit either. The text "b" is what the last
    // pass of the loop above left.
    const struct {
        const char* what;
        const QDC* const* values;
        const char** names;
        VS** layout;
    } refused[] = {
        {"no layout", ofB, name, nullptr},
        {"a layout of other values", ofB, name, &checked},
        {"a first field of another name", ofB, other, &otherNamed},
        {"a first field of another type", ofReal, name, &realNamed},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(qdcRefillRecord(r, 1, c.values, c.names, c.layout), 0) << c.what;
        EXPECT_THAT(fieldNames(r), ElementsAre("Name", "Result", "Pass")) << c.what;
        EXPECT_EQ(textField(r, 0), "b") << c.what;
    }
    for (VS* layout : {named, checked, otherNamed, realNamed}) qdcReleaseDesc(layout);
}

// Deleting a field closes the gap it leaves in each record of the array, so both the offsets and
// the stored values have to move.
TEST_F(Records, DeletingFields) {
    const char* words[2] = {"x", "y"};
    QDC* r = make({qdcCreateShortScalar(1), qdcCreateString1DArray(2, words), qdcCreateDouble1DArray(2, nullptr),
                   qdcCreateLong1DArray(2, std::vector<int32_t>{8, 9}.data())},
                  {"s", "t", "d", "n"}, true);
    EXPECT_EQ(qdcDeleteField(r, "T"), 0);
    EXPECT_THAT(fieldNames(r), ElementsAre("s", "d", "n"));
    EXPECT_EQ(longField(r, 2, 1), 9);
    // The fields started at 0, 8, 16 and 24. With t gone, d moves from 16 to 8 and n from 24 to
    // 16.
    EXPECT_EQ(r->vs->element->fields[1].offset, 8);
    EXPECT_EQ(qdcCheck(r), 0);
    // The name is no longer there, and that is an error here, not a silent success. A null name is
    // reported as a blank one.
    EXPECT_THAT(failureOf(999, [&] { return qdcDeleteField(r, "t"); }),
                Fails(999, "Trying to delete record field:t, but does not exist."));
    EXPECT_THAT(failureOf(628, [&] { return qdcDeleteField(r, nullptr); }), Fails(628, "''"));
}

// The selection follows the order of the names asked for but takes the spelling from the source
// record: asking for "C" and "b" gives "c" and "b". The number of records stays at 2.
TEST_F(Records, SelectingFields) {
    QDC* r = make({qdcCreateLong1DArray(2, std::vector<int32_t>{1, 2}.data()),
                   qdcCreateString1DArray(2, std::vector<const char*>{"p", "q"}.data()), qdcCreateDoubleScalar(3)},
                  {"a", "b", "c"}, true);
    const char* picked[] = {"C", "b"};
    QDC* s = own(qdcSelectFields(r, picked, 2));
    EXPECT_THAT(fieldNames(s), ElementsAre("c", "b"));
    EXPECT_EQ(qdcCurNumElements(s), 2);
    EXPECT_EQ(textField(s, 1, 1), "q");
    EXPECT_EQ(qdcCheck(s), 0);
    const char* unknown[] = {"a", "zz"};
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcSelectFields(r, unknown, 2); }),
                Fails(628, "Invalid record field name zz"));
    // Asking for one field twice is refused, because the result would have two fields of the same
    // name.
    const char* twice[] = {"a", "A"};
    EXPECT_THAT(failureOf<QDC*>(nullptr, [&] { return qdcSelectFields(r, twice, 2); }), Fails(626, "A"));
}

// The fields of the second descriptor are added behind those of the first, with offsets worked out
// anew.
TEST_F(Records, MergingDescriptors) {
    QDC* r = make({qdcCreateLongScalar(1)}, {"a"});
    QDC* other = make({qdcCreateStringScalar("x"), qdcCreateDoubleScalar(2)}, {"t", "d"});
    // The merge changes its first argument, so it works on a copy and the descriptor of r is left
    // alone.
    VS* merged = qdcCopyDesc(r->vs);
    EXPECT_EQ(qdcMergeRecordDesc(merged, other->vs), 0);
    EXPECT_EQ(merged->curNumPairs, 3);
    // The Int32 a is at 0, the string pointer t at 8 and the double d at 16, which makes 24 bytes.
    // In its own record d was at 8.
    EXPECT_EQ(merged->fields[2].offset, 16);
    EXPECT_EQ(merged->numBytesRequired, 24);
    EXPECT_EQ(merged->hasIndirect, 1);
    EXPECT_EQ(qdcCheckDesc(merged), 0);
    // A second merge meets t again, the first field of the added descriptor, and leaves the three
    // fields as they are.
    EXPECT_THAT(failureOf(418, [&] { return qdcMergeRecordDesc(merged, other->vs); }),
                Fails(418, "Records cannot be merged -- duplicate field found: 't'"));
    EXPECT_EQ(merged->curNumPairs, 3);
    EXPECT_THAT(failureOf(999, [&] { return qdcMergeRecordDesc(merged, own(qdcCreateLongScalar(1))->vs); }),
                Fails(999, "not a record"));
    qdcReleaseDesc(merged);
}

// Records of many fields find names through a table kept with the descriptor: every
// name must still be found, in any case, at its current place after the fields change.
TEST_F(Records, ManyFieldsFoundByNameThroughChanges) {
    std::vector<QDC*> values;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        values.push_back(qdcCreateLongScalar(i));
        names.push_back("Field" + std::to_string(i));
    }
    std::vector<const char*> texts;
    for (const std::string& n : names) texts.push_back(n.c_str());
    QDC* r = make(values, texts);
    // Takes the current names from the record itself, so it can be used again after each change. A
    // name must be found as stored and in upper case, and the near misses, such as a bare prefix,
    // must give -1.
    auto expectFound = [&](const QDC* record, const std::string& when) {
        const std::vector<std::string> now = fieldNames(record);
        for (std::size_t i = 0; i < now.size(); ++i) {
            std::string upper = now[i];
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(qdcFieldIndex(record->vs, now[i].c_str()), static_cast<int16_t>(i)) << when << " " << now[i];
            EXPECT_EQ(qdcFieldIndex(record->vs, upper.c_str()), static_cast<int16_t>(i)) << when << " " << upper;
        }
        for (const char* missing : {"", "Field", "Field40x", "field 1"})
            EXPECT_EQ(qdcFieldIndex(record->vs, missing), -1) << when << " " << missing;
    };
    expectFound(r, "made");
    EXPECT_EQ(longField(r, qdcFieldIndex(r->vs, "fIELD27")), 27);

    QDC* z = own(qdcCreateStringScalar("zero"));
    // Inserting at the front shifts the place of all 40 earlier names, so positions remembered
    // from before would now be wrong.
    EXPECT_EQ(qdcAddFieldAt(r, z, "first", 0), 0);
    expectFound(r, "added");
    EXPECT_THAT(failureOf(621, [&] { return qdcAddFieldAt(r, z, "FIRST", 3); }), Fails(621, "FIRST"));
    EXPECT_EQ(qdcDeleteField(r, "FIELD3"), 0);
    expectFound(r, "deleted");

    VS* merged = qdcCopyDesc(r->vs);
    // With first added at the front and Field3 deleted, Field39 is at 39 again. Looking it up
    // before the merge means that anything remembered for 40 fields must still be right once there
    // are 42.
    EXPECT_EQ(qdcFieldIndex(merged, "field39"), 39);
    // The name field3 is free to be added because Field3 was deleted. The two new fields take
    // places 40 and 41.
    QDC* other = make({qdcCreateStringScalar("x"), qdcCreateDoubleScalar(2)}, {"late", "field3"});
    EXPECT_EQ(qdcMergeRecordDesc(merged, other->vs), 0);
    EXPECT_EQ(qdcFieldIndex(merged, "LATE"), 40);
    EXPECT_EQ(qdcFieldIndex(merged, "field3"), 41);
    EXPECT_EQ(qdcFieldIndex(merged, "field4"), 4);
    EXPECT_THAT(failureOf(418, [&] { return qdcMergeRecordDesc(merged, other->vs); }), Fails(418, "'late'"));
    qdcReleaseDesc(merged);

    // '[' and '{' hash alike, as the cases of a letter do: the names stay apart.
    EXPECT_EQ(qdcAddFieldAt(r, z, "x[1]", 0), 0);
    EXPECT_EQ(qdcAddFieldAt(r, z, "x{1}", 0), 0);
    expectFound(r, "folded");
}

// Under QDC_SAME_DIMS fields are paired by name, so neither order nor case matters, but their
// types must agree. QDC_SAME_SIZES does not accept the reordered pair.
TEST_F(Records, Conformance) {
    QDC* ab = make({qdcCreateLongScalar(1), qdcCreateDoubleScalar(2)}, {"a", "b"});
    QDC* ba = make({qdcCreateDoubleScalar(2), qdcCreateLongScalar(1)}, {"B", "A"});
    QDC* abText = make({qdcCreateLongScalar(1), qdcCreateStringScalar("2")}, {"a", "b"});
    // The records are nested as copies, since make frees what it is given and ab and ba are
    // compared on their own below.
    QDC* nested = make({qdcCopy(ab)}, {"inner"});
    QDC* nestedOther = make({qdcCopy(ba)}, {"inner"});
    EXPECT_TRUE(qdcRecordsConform(ab->vs, ba->vs, QDC_SAME_DIMS));
    EXPECT_FALSE(qdcRecordsConform(ab->vs, ba->vs, QDC_SAME_SIZES));
    EXPECT_FALSE(qdcRecordsConform(ab->vs, abText->vs, QDC_SAME_DIMS));
    // The rule applies to inner records as well: the same reordering passes or fails one level
    // down just as it does at the top.
    EXPECT_TRUE(qdcRecordsConform(nested->vs, nestedOther->vs, QDC_SAME_DIMS));
    EXPECT_FALSE(qdcRecordsConform(nested->vs, nestedOther->vs, QDC_SAME_SIZES));
    EXPECT_FALSE(qdcRecordsConform(ab->vs, nested->vs, QDC_SAME_DIMS));
    QDC* real = own(qdcCreateDoubleScalar(1));
    // A descriptor that is not a record is an error with a message, unlike two records that merely
    // differ, which give a plain false.
    EXPECT_THAT(failureOf(false, [&] { return qdcRecordsConform(ab->vs, real->vs, QDC_SAME_DIMS); }),
                Fails(640, "Mismatch error:  Expected a Record, got Real"));
}

}  // namespace
}  // namespace qel
