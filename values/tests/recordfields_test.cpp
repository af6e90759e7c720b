/*
 * Covers work on the fields of a record: adding, deleting, renaming, selecting, converting,
 * formatting, overwriting and viewing them, along with how the schema and the data block behave
 * underneath. A test typically builds a small record, releases the source values early to show
 * that they were copied, and reads the fields back. Changes to the schema shift the indexes of
 * later fields, so most checks go by name. Views are the exception to copying: they look straight
 * into the record's bytes, and they refuse to write there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/errors.h"
#include "runtime/qdc.h"
#include "runtime/qdchandle.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/coord.h"
#include "values/enum.h"
#include "values/fieldview.h"
#include "values/formatter.h"
#include "values/hal.h"
#include "values/record.h"
#include "values/tests/recordtesting.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Clears the error state after each test, whichever way the test ended.
class RecordFields : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

// The list is new and belongs to the caller.
StrArray* strings(std::initializer_list<const char*> texts) {
    StrArray* list = StrArray::new_();
    for (const char* t : texts) list->addStr(t);
    return list;
}

TEST_F(RecordFields, AddingAFieldCopiesTheValueIntoEveryElement) {
    Owned<Record> r(rows({1, 2}, {"p", "q"}));
    {
        // The values are released at the end of this scope, so both elements must hold copies of
        // their own.
        Value w(textScalar("tag"));
        r->addFieldNamed(w.get(), "label");
        Value first(realScalar(0.5));
        // Inserting at 0 moves the existing fields one place on, while the label added before it
        // went to the end.
        r->addFieldNamedAtFieldNdx(first.get(), "w", 0);
    }
    EXPECT_THAT(fieldNames(r.get()), ElementsAre("w", "n", "name", "label"));
    Value labels(r->getFieldNamed("label"));
    EXPECT_THAT(textsOf(labels.get()), ElementsAre("tag", "tag"));
    Value ws(r->getFieldNamed("w"));
    EXPECT_THAT(reals(ws.get()), ElementsAre(0.5, 0.5));
    Value names(r->getFieldNamed("name"));
    EXPECT_THAT(textsOf(names.get()), ElementsAre("p", "q"));

    Value v(longScalar(1));
    struct Bad {
        const char* name;
        std::int16_t at;
        int code;
    };
    // An empty name gives 628, "N" clashes with n because case is ignored (621), and position 5
    // lies beyond the four fields (401).
    for (const Bad& b : {Bad{"", 0, 628}, Bad{"N", 0, 621}, Bad{"z", 5, 401}}) {
        EXPECT_EQ(raisedCode([&] { r->addFieldNamedAtFieldNdx(v.get(), b.name, b.at); }), b.code) << b.name;
        errClear();
    }
    EXPECT_EQ(r->numFields(), 4);

    // Deleting also ignores case. The fields around the gap must keep their values, so n is read
    // again.
    r->deleteField("NAME");
    EXPECT_THAT(fieldNames(r.get()), ElementsAre("w", "n", "label"));
    Value n(r->getFieldNamed("n"));
    EXPECT_THAT(longs(n.get()), ElementsAre(1, 2));

    Owned<Record> mixed(mixedRecord());
    // The schema gives a value of the field's type and shape but without its data: two zeros where
    // the record holds 0.5 and 1.5.
    Value empty(mixed->schemaFieldAt(2));
    EXPECT_TRUE(empty->isReal());
    EXPECT_THAT(reals(empty.get()), ElementsAre(0, 0));
}

TEST_F(RecordFields, RenamingChangesOnlyThisRecord) {
    Owned<Record> r(rows({1, 2}, {"p", "q"}));
    // The copy is made before any renaming, to show that new names do not reach another record
    // through a shared schema.
    Owned<Record> copy(static_cast<Record*>(r->copy()));
    // Renaming by name answers null if another field has the new name, while renaming by index
    // raises 626 for such a clash.
    EXPECT_EQ(r->atNameRenameField("n", "name"), nullptr);
    EXPECT_THAT(fieldNames(r.get()), ElementsAre("n", "name"));
    // Changing only the case of a field's own name is not a clash with itself.
    EXPECT_EQ(r->atNameRenameField("n", "N"), r.get());
    EXPECT_EQ(r->atRenameField(1, "label"), r.get());
    EXPECT_THAT(fieldNames(r.get()), ElementsAre("N", "label"));
    EXPECT_THAT(fieldNames(copy.get()), ElementsAre("n", "name"));
    EXPECT_EQ(raisedCode([&] { r->atRenameField(2, "x"); }), 431);
    errClear();
    EXPECT_EQ(raisedCode([&] { r->atRenameField(0, "LABEL"); }), 626);
    EXPECT_THAT(fieldNames(r.get()), ElementsAre("N", "label"));
    errClear();
    EXPECT_EQ(raisedCode([&] { r->atNameRenameField("nope", "x"); }), 431);
}

TEST_F(RecordFields, TextForms) {
    Owned<Record> mixed(mixedRecord());
    Value inner(mixedRecord());
    Value number(longScalar(7));
    Container* values[] = {number.get(), inner.get()};
    const char* names[] = {"k", "inner"};
    Owned<Record> nested(Record::buildRecordScalar(2, values, names));
    const VS* schema = mixed->vsp();
    const void* element = mixed->rawBits();
    struct Case {
        int width;
        bool dressed;
        const char* text;
    };
    // The width decides when to stop adding fields and is not a hard limit: width 5 still gives
    // "{1, ...}", which is 8 characters. Fields are written whole or replaced by dots, and the
    // first is written even at width 1. The flag adds the braces.
    const Case cases[] = {
        {1000, true, "{1, \"x\", <Real Array 1D>}"},
        {1000, false, "1, \"x\", <Real Array 1D>"},
        {12, true, "{1, \"x\", ...}"},
        {5, true, "{1, ...}"},
        {1, false, "1, ..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Record::formatRecordText(schema, element, nullptr, c.width, c.dressed), c.text) << c.width;
    EXPECT_STREQ(mixed->str(), "{1, \"x\", <Real Array 1D>}");
    EXPECT_STREQ(nested->str(), "{7, {1, \"x\", <Real Array 1D>}}");

    Value real(realScalar(2.5));
    Value point(wrap(qdcCreate2DCoordScalar(1, 2)));
    Container* numeric[] = {real.get(), point.get()};
    const char* numericNames[] = {"r", "p"};
    Owned<Record> numbers(Record::buildRecordScalar(2, numeric, numericNames));
    Owned<Formatter> fixed(Formatter::new_());
    // The formatter applies to reals inside a coordinate too, so 1 and 2 are written as 1.00 and
    // 2.00.
    fixed->realNotation(Formatter::fixed)->realRadixSpec(2);
    Value text(Record::formatRecord(numbers->vsp(), numbers->rawBits(), fixed.get(), 100, true));
    EXPECT_STREQ(text->str(), "{2.50, (1.00, 2.00)}");
}

// The list sets the order of the fields, but the spelling comes from the source: asking for "NAME"
// gives a field called "name".
TEST_F(RecordFields, SelectingFieldsCopiesThemInTheGivenOrder) {
    Owned<Record> r(rows({1, 2}, {"p", "q"}));
    Owned<StrArray> picked(strings({"NAME", "n"}));
    Owned<Record> selected(Record::copyRecordWithFields(r.get(), picked.get()));
    // The source is released before the selection is read, so the texts must have been copied.
    r.reset();
    EXPECT_THAT(fieldNames(selected.get()), ElementsAre("name", "n"));
    Value names(selected->getFieldNamed("name"));
    EXPECT_THAT(textsOf(names.get()), ElementsAre("p", "q"));

    Owned<Record> again(rows({1}, {"p"}));
    Owned<StrArray> unknown(strings({"n", "missing"}));
    EXPECT_EQ(raisedCode([&] { Owned<Record> none(Record::copyRecordWithFields(again.get(), unknown.get())); }), 628);
}

TEST_F(RecordFields, ErrorRecord) {
    Owned<StrArray> lines(strings({"first", "second"}));
    struct Case {
        const StrArray* more;
        std::vector<std::string> lines;
    };
    // Without a list the More field is still there as an empty array, so readers of an error
    // record need no special case.
    for (const Case& c : {Case{lines.get(), {"first", "second"}}, Case{nullptr, {}}}) {
        Owned<Record> e(Record::buildErrorRecord(416, "Values must have same size", c.more, "Error", "Runtime"));
        EXPECT_THAT(fieldNames(e.get()), ElementsAre("Number", "Message", "More", "Title", "Type"));
        EXPECT_STREQ(e->fieldTypeAt(0), "Int32");
        Value number(e->getFieldNamed("Number"));
        EXPECT_EQ(number->longValue(), 416);
        Value more(e->getFieldNamed("More"));
        EXPECT_TRUE(more->isArray());
        EXPECT_EQ(textsOf(more.get()), c.lines);
        Value title(e->getFieldNamed("title"));
        EXPECT_STREQ(title->str(), "Error");
    }
}

TEST_F(RecordFields, ConvertingAFieldElementByElement) {
    // "3" reads as a real; "x" does not, so that element takes the value itself.
    Owned<Record> r(rows({1, 2}, {"3", "x"}));
    // The model serves twice: its type becomes the type of the field, and its value fills in where
    // a text cannot be read as a number. Thus "3" becomes 3.0 and "x" becomes 7.5.
    Value model(realScalar(7.5));
    r->fieldConformToNamed(model.get(), "name");
    EXPECT_STREQ(r->fieldTypeAt(1), "Real");
    Value converted(r->getFieldNamed("name"));
    EXPECT_THAT(reals(converted.get()), ElementsAre(3.0, 7.5));
    Value n(r->getFieldNamed("n"));
    EXPECT_THAT(longs(n.get()), ElementsAre(1, 2));
    EXPECT_EQ(r->curNumElements(), 2);

    const Raised unknown = raised([&] { r->fieldConformToNamed(model.get(), "nope"); });
    EXPECT_EQ(unknown.code, 628);
    EXPECT_THAT(unknown.message, HasSubstr("'nope'"));
}

TEST_F(RecordFields, ConformingTakesTheOthersSchemaAndShapeEmpty) {
    Owned<Record> r(mixedRecord());
    Owned<Record> model(rows({1, 2, 3}, {"a", "b", "c"}));
    // Only the layout is taken over: the record drops its own three fields and gets the model's
    // fields and length, with zeros and nil texts in place of the model's data.
    r->conformTo(model.get());
    EXPECT_THAT(fieldNames(r.get()), ElementsAre("n", "name"));
    EXPECT_EQ(r->curNumElements(), 3);
    Value n(r->getFieldNamed("n"));
    EXPECT_THAT(longs(n.get()), ElementsAre(0, 0, 0));
    Value names(r->getFieldNamed("name"));
    EXPECT_THAT(textsOf(names.get()), ElementsAre("<nil>", "<nil>", "<nil>"));
    Value number(longScalar(1));
    EXPECT_EQ(raisedCode([&] { r->conformTo(number.get()); }), 999);

    EXPECT_TRUE(model->conformsToDegree(r.get(), 3));
    Owned<Record> otherSchema(aw({1, 2, 3}, {1, 2, 3}));
    EXPECT_FALSE(model->conformsToDegree(otherSchema.get(), 2));
    // The qualified name bypasses the record's own version. The plain one does not look at the
    // schema, so it accepts what the line above rejected.
    EXPECT_TRUE(model->Container::conformsToDegree(otherSchema.get(), 2));
}

TEST_F(RecordFields, CopyingDataIntoOneField) {
    Owned<Record> r(rows({1, 2}, {"p", "q"}));
    Value text(textScalar("new"));
    // The numbers are field, then element, so this replaces the name in the second record only.
    r->copyDataBlockFromIntoFieldNdxAtOffset(text.get(), 1, 1);
    text.reset();
    Value names(r->getFieldNamed("name"));
    EXPECT_THAT(textsOf(names.get()), ElementsAre("p", "new"));
    Value wrongShape(textArray({"a", "b"}));
    // An array of two does not have the shape of the field, which holds one text per element.
    EXPECT_EQ(raisedCode([&] { r->copyDataBlockFromIntoFieldNdxAtOffset(wrongShape.get(), 1, 0); }), 999);
}

// Three records of one field each, filled element by element.
Record* column(Container* first, Container* second, Container* third) {
    Container* values[] = {first};
    const char* names[] = {"f"};
    Owned<Record> r(Record::buildRecordScalar(1, values, names));
    // The first value fixes the schema while the record is still scalar. It must become an array
    // of three before the next copies, because elements 1 and 2 do not exist until then.
    r->numDims(1);
    r->curNumElements(3);
    r->copyDataBlockFromIntoFieldNdxAtOffset(second, 0, 1);
    r->copyDataBlockFromIntoFieldNdxAtOffset(third, 0, 2);
    // Until here the owner would release the record if a step raised; now it passes to the caller.
    return r.release();
}

TEST_F(RecordFields, SortingByCoordAndEnumFields) {
    // Coordinates order by their last field only.
    Value c1(wrap(qdcCreate2DCoordScalar(0, 3)));
    Value c2(wrap(qdcCreate2DCoordScalar(9, 1)));
    Value c3(wrap(qdcCreate2DCoordScalar(5, 2)));
    Owned<Record> points(column(c1.get(), c2.get(), c3.get()));
    points->sortField(0, 0);
    Value xs(points->getFieldAt(0));
    const auto* tuples = static_cast<const double*>(xs->rawBits());
    // Each coordinate is two doubles, so three of them make six. Sorted by the last number they
    // run (9, 1), (5, 2), (0, 3); the first numbers alone would put them in another order.
    EXPECT_EQ(std::vector<double>(tuples, tuples + 6), (std::vector<double>{9, 1, 5, 2, 0, 3}));

    // Enumerations order by their texts, not their ordinals.
    std::vector<Value> picks;
    // The ordinals pick pear, apple and fig in turn. Sorting by ordinal would leave that order
    // unchanged, so the result shows that the texts decide.
    for (std::int32_t ordinal : {1, 2, 3}) {
        auto* e = static_cast<Enum*>(Container::ofType(EVAL_ENUM));
        e->addEnumStrValue("pear", 1)->addEnumStrValue("apple", 2)->addEnumStrValue("fig", 3);
        e->enumValue(ordinal);
        picks.emplace_back(e);
    }
    Owned<Record> fruit(column(picks[0].get(), picks[1].get(), picks[2].get()));
    fruit->sortField(0, 0);
    std::vector<std::string> order;
    for (std::int32_t i = 0; i < 3; ++i) {
        Value f(fruit->getFieldAtOffset(0, i));
        order.emplace_back(f->str());
    }
    EXPECT_THAT(order, ElementsAre("apple", "fig", "pear"));

    Value z1(wrap(qdcCreateComplexScalar(1, 0)));
    Value z2(wrap(qdcCreateComplexScalar(0, 1)));
    Owned<Record> complexes(column(z1.get(), z2.get(), z1.get()));
    // Complex numbers cannot be sorted here, and the refusal comes before any element has moved.
    const Raised r = raised([&] { complexes->sortField(0, 0); });
    EXPECT_EQ(r.code, 440);
    EXPECT_THAT(r.message, HasSubstr("Complex"));
    Value first(complexes->getFieldAtOffset(0, 0));
    EXPECT_EQ(first->complexValue()[0], 1.0) << "nothing moved";
}

TEST_F(RecordFields, ASchemaIsSharedOnlyBeforeDataIsAllocated) {
    Owned<Record> source(mixedRecord());
    VS* schema = source->vsp();
    struct Case {
        // The type of this pointer also selects the overload of vsp that takes a schema, as the
        // name is used for reading one as well.
        Record* (Record::*take)(VS*);
        const char* refusal;
    };
    for (const Case& c : {Case{&Record::vsp, "Changing record schema, but there is already alloced data"},
                          Case{&Record::useSchemaFrom, "unable to re-assign record schema, data for record already exists."}}) {
        Owned<Record> r(Record::new_());
        (r.get()->*c.take)(schema);
        EXPECT_THAT(fieldNames(r.get()), ElementsAre("a", "b", "c"));
        EXPECT_EQ(r->vsp(), schema) << "shared, not copied";
        // Having taken the schema, the record now has data laid out by it, so even the same schema
        // is refused a second time.
        const Raised again = raised([&] { (r.get()->*c.take)(schema); });
        EXPECT_EQ(again.code, 999);
        // The message buffer keeps the start of a long message.
        EXPECT_THAT(again.message, HasSubstr(std::string(c.refusal).substr(0, 40)));
        errClear();
    }
    EXPECT_THAT(fieldNames(source.get()), ElementsAre("a", "b", "c")) << "the giver keeps its schema";
}

TEST_F(RecordFields, ZeroingToTheEndClearsOnlyThePastElements) {
    Owned<Record> r(aw({1, 2, 3}, {0.5, 1.5, 2.5}));
    // Lowering the count leaves the third element's bytes in the block, beyond the two that still
    // count.
    r->curNumElements(2);
    const QDC* qdc = r->qdp();
    const std::int32_t row = qdc->vs->element->numBytesRequired;
    // Without spare room past the second element the loop below would check nothing and pass.
    ASSERT_GT(qdc->bytesMalloced, 2 * row) << "the block keeps its capacity";
    const unsigned char* bytes = qdcBytes(qdc->data);
    r->zeroDataBlockToEnd();
    // The bytes from the end of element 1 up to the allocated size must be zero; the line after
    // the loop checks that the two live elements were spared.
    for (std::int32_t i = 2 * row; i < qdc->bytesMalloced; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(fieldsOf(r.get()).first, (std::vector<std::int32_t>{1, 2}));
}

// A view reads a field in the record's own bytes; nothing done through it reaches the
// record, and a value read before the record changes keeps what it read.
TEST_F(RecordFields, AFieldViewReadsInPlaceAndNeverWritesThrough) {
    Owned<Record> r(mixedRecord());
    {
        // The views end with this scope, before the record they look into is changed below.
        FieldView c(*r, 2, 0);
        // The address is that of the first element plus the field's offset, which shows that
        // nothing was copied.
        EXPECT_EQ(c.rawBits(), qdcBytes(r->rawBits()) + r->vsp()->fields[2].offset);
        EXPECT_THAT(reals(c.value()), ElementsAre(0.5, 1.5));
        const double nine = 9;
        EXPECT_EQ(raisedCode([&] { c.value()->scalarValueAtOffset(&nine, 0); }), 999);
        errClear();
        Value one(realScalar(1));
        // Addition elsewhere stores its answer in the left operand. A viewed value must not be
        // written, so the answer is a new container, owned here.
        Value sum(Hal::executeWith(ExprOp::ADD, c.value(), one.get()));
        ASSERT_NE(sum.get(), c.value());
        EXPECT_THAT(reals(sum.get()), ElementsAre(1.5, 2.5));
        FieldView b(*r, 1, 0);
        EXPECT_THAT(textsOf(b.value()), ElementsAre("x"));
    }
    Value held(r->getFieldNamed("c"));
    EXPECT_THAT(reals(held.get()), ElementsAre(0.5, 1.5));

    Value changed(realArray({7, 8}));
    r->copyDataBlockFromIntoFieldNdxAtOffset(changed.get(), 2, 0);
    // Deleting the first field moves the array from index 2 to 1, which is where the new view
    // looks. The value fetched before the changes still holds 0.5 and 1.5.
    r->deleteField("a");
    EXPECT_THAT(reals(held.get()), ElementsAre(0.5, 1.5));
    FieldView now(*r, 1, 0);
    EXPECT_THAT(reals(now.value()), ElementsAre(7, 8));

    Owned<Record> many(rows({1, 2}, {"p", "q"}));
    // The temporary view lasts until the end of the full expression, long enough for its text to
    // be copied out.
    EXPECT_THAT(textsOf(FieldView(*many, 1, 1).value()), ElementsAre("q"));
    // Two fields and two elements allow indexes 0 and 1, so each pair steps just outside on one
    // side.
    for (const auto& [field, element] : {std::pair{2, 0}, std::pair{-1, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
        EXPECT_EQ(raisedCode([&] { FieldView(*many, static_cast<std::int16_t>(field), element); }), 431)
            << field << " " << element;
        errClear();
    }
}

}  // namespace
}  // namespace qel
