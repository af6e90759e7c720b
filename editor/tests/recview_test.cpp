#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/precconst.h"
#include "editor/recview.h"
#include "editor/tests/fieldfixture.h"
#include "kinds/recconst.h"
#include "model/outputterm.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/button.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/tablewatcher.h"
#include "values/formatter.h"
#include "values/record.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

// A record of the Text field A and the Real field B; an array of n such records has
// B = 0, 1, ... n-1.
Record* textAndReal(int n) {
    const char* names[] = {"A", "B"};
    if (n == 0) {
        Owned<Container> a(textScalar("Text field"));
        Owned<Container> b(realScalar(1.25));
        Container* values[] = {a.get(), b.get()};
        return Record::buildRecordScalar(2, values, names);
    }
    std::vector<const char*> texts(static_cast<std::size_t>(n), "t");
    std::vector<double> numbers;
    for (int i = 0; i < n; ++i) numbers.push_back(i);
    Owned<Container> a(wrap(qdcCreateString1DArray(n, texts.data())));
    Owned<Container> b(wrap(qdcCreateDouble1DArray(n, numbers.data())));
    Container* values[] = {a.get(), b.get()};
    return Record::buildRecordArray(2, values, names);
}

double fieldB(Container* value, int element) {
    Owned<Container> b(static_cast<Record*>(value)->getFieldAtOffset(1, element));
    return b->realValue();
}

class RecViewTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        recording.emplace();
    }
    void TearDown() override {
        recording.reset();
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        placed = nullptr;
        FieldTest::TearDown();
    }
    RecConst* recConst(Record* value) {
        auto* m = static_cast<RecConst*>(RecConst::new_());
        objects.emplace_back(m);
        m->addOutput()->name("Record");
        m->dataContainer(value);
        return m;
    }
    template <class V>
    V* attach(V* v) {
        v->outsideOrigin({10, 10});
        v->outsideExtent({260, 200});
        v->attachTo(driver);
        made.push_back(v);
        return v;
    }
    PRecConst* view(RecConst* m) {
        auto* v = static_cast<PRecConst*>(PRecConst::new_());
        v->model(m);
        return attach(v);
    }
    void type(HomoField* field, const char* text) {
        driver->setFocus(field);
        field->killBuffer();
        feed({{text}});
        driver->setFocus(nullptr);
    }
    std::vector<Object*> made;
    std::vector<Owned<Object>> objects;
    std::optional<ScopedCautionRecorder> recording;
};

// The index row and the steps show for an array only; each step is offered only where
// it leads somewhere.
TEST_F(RecViewTest, TheStepsAreOfferedWhereTheyLead) {
    PRecConst* scalar = view(recConst(textAndReal(0)));
    EXPECT_EQ(scalar->recordView()->indexField(), nullptr);
    EXPECT_EQ(scalar->recordView()->navigationButton(0), nullptr);
    EXPECT_EQ(scalar->recordView()->numFieldViews(), 2);
    EXPECT_STREQ(scalar->recordView()->nameButtonAt(1)->label(), "B");

    struct Case {
        int elements;
        int shown;
        std::vector<bool> enabled;  // First, Prev, Next, Last
    };
    for (const Case& c : {Case{3, 0, {false, false, true, true}}, Case{3, 1, {true, true, true, true}},
                          Case{3, 2, {true, true, false, false}}, Case{1, 0, {false, false, false, false}}}) {
        RecView* r = view(recConst(textAndReal(c.elements)))->recordView();
        r->indexFieldValue(c.shown)->updateAndDisplay();
        const std::string range = "in: [0 .. " + std::to_string(c.elements - 1) + "]";
        EXPECT_EQ(r->indexRange()->str(), range);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(r->navigationButton(b)->editEnabled(), c.enabled[static_cast<std::size_t>(b)])
                << c.elements << " at " << c.shown << ", button " << b;
        EXPECT_EQ(fieldB(r->model() ? static_cast<Container*>(r->model()) : nullptr, c.shown),
                  static_cast<CXField*>(r->dataViewAt(1))->container()->realValue());
    }
}

// Next and Last step on, and a typed index beyond the elements shows the last one.
TEST_F(RecViewTest, StepsAndATypedIndexStayWithinTheElements) {
    RecView* r = view(recConst(textAndReal(4)))->recordView();
    r->nextRecord();
    EXPECT_EQ(r->indexFieldValue(), 1);
    r->lastRecord();
    EXPECT_EQ(r->indexFieldValue(), 3);
    r->nextRecord();
    EXPECT_EQ(r->indexFieldValue(), 3);
    r->prevRecord();
    EXPECT_EQ(r->indexFieldValue(), 2);
    type(r->indexField(), "17");
    EXPECT_EQ(r->indexFieldValue(), 3);
    EXPECT_STREQ(r->dataViewAt(1)->str(), "3");
    r->firstRecord();
    EXPECT_STREQ(r->dataViewAt(1)->str(), "0");
}

// A value typed into a field goes into the record shown, no other, and the program
// counts as changed; the view shows it after the rebuild that follows.
TEST_F(RecViewTest, AnEntryChangesOnlyTheRecordShownAndMarksTheObject) {
    RecConst* m = recConst(textAndReal(3));
    RecView* r = view(m)->recordView();
    r->indexFieldValue(2)->updateAndDisplay();
    m->clearModified();
    type(static_cast<HomoField*>(r->dataViewAt(1)), "2*4");
    EXPECT_TRUE(m->isModified());
    Container* value = m->dataContainer();
    EXPECT_EQ(fieldB(value, 2), 8);
    EXPECT_EQ(fieldB(value, 1), 1);
    EXPECT_EQ(fieldB(value, 0), 0);
    EXPECT_STREQ(r->dataViewAt(1)->str(), "8");
    type(static_cast<HomoField*>(r->dataViewAt(0)), "typed");
    Owned<Container> a(static_cast<Record*>(value)->getFieldAtOffset(0, 2));
    EXPECT_STREQ(a->str(), "typed");
}

// A field whose type changes gets a view of the new kind; another field's own number
// format survives the rebuild.
TEST_F(RecViewTest, ARebuildFollowsTypesAndKeepsFormats) {
    RecConst* m = recConst(textAndReal(0));
    RecView* r = view(m)->recordView();
    auto* b = static_cast<GenField*>(r->dataViewAt(1));
    Formatter* own = Formatter::new_();
    b->formatter(own);
    const char* names[] = {"A", "B"};
    Owned<Container> a(realScalar(7));
    Owned<Container> b2(realScalar(2));
    Container* values[] = {a.get(), b2.get()};
    Owned<Record> other(Record::buildRecordScalar(2, values, names));
    ASSERT_NE(r->dataViewAt(0)->class_(), CXField::classRecord());
    m->dataContainer()->changed(Change::cleared);
    m->dataContainer()->copyFrom(other.get());
    m->dataContainer()->changed(Change::value);
    EXPECT_EQ(r->dataViewAt(0)->class_(), CXField::classRecord());
    EXPECT_EQ(static_cast<GenField*>(r->dataViewAt(1))->formatter(), own);
}

// The declared-variable form lists the names only.
TEST_F(RecViewTest, TheNamesOnlyFormShowsNoValues) {
    auto* r = static_cast<RecView*>(RecView::new_());
    r->forDeclVar(true);
    r->privateModel(textAndReal(3));
    r->updateContents();
    attach(r);
    EXPECT_EQ(r->numFieldViews(), 2);
    EXPECT_EQ(r->dataViewAt(0), nullptr);
    EXPECT_EQ(r->indexField(), nullptr);
    EXPECT_EQ(r->navigationButton(0), nullptr);
}

// Add, Insert and Delete Record work on the record shown and are offered only where
// they can: never for a scalar, Delete not for the last record left.
TEST_F(RecViewTest, RecordsAreAddedInsertedAndDeletedWhereShown) {
    RecConst* m = recConst(textAndReal(4));
    PRecConst* v = view(m);
    Container* value = m->dataContainer();
    v->recordView()->indexFieldValue(2)->updateAndDisplay();
    v->addRecord();
    ASSERT_EQ(value->curNumElements(), 5);
    EXPECT_EQ(fieldB(value, 4), 3);
    EXPECT_EQ(v->recordView()->indexFieldValue(), 4);
    v->recordView()->indexFieldValue(1)->updateAndDisplay();
    v->insertRecord();
    ASSERT_EQ(value->curNumElements(), 6);
    EXPECT_EQ((std::vector<double>{fieldB(value, 0), fieldB(value, 1), fieldB(value, 2), fieldB(value, 3)}),
              (std::vector<double>{0, 1, 1, 2}));
    EXPECT_EQ(v->recordView()->indexFieldValue(), 2);
    v->recordView()->indexFieldValue(0)->updateAndDisplay();
    v->deleteRecord();
    ASSERT_EQ(value->curNumElements(), 5);
    EXPECT_EQ(fieldB(value, 0), 1);
    EXPECT_EQ(v->recordView()->indexFieldValue(), 0);
    EXPECT_STREQ(v->recordView()->dataViewAt(1)->str(), "1");

    struct Case {
        int elements;
        bool bigger, smaller;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
        PRecConst* w = view(recConst(textAndReal(c.elements)));
        EXPECT_EQ(w->isSizeChangeableBigger(), c.bigger) << c.elements;
        EXPECT_EQ(w->isSizeChangeableSmaller(), c.smaller) << c.elements;
    }
    m->isSizeFixed(true);
    EXPECT_FALSE(v->isSizeChangeableBigger());
}

// A field's number format goes with a copy of the view, is saved by field name and read
// back onto that field; a format for a field the record lacks is skipped with a caution.
TEST_F(RecViewTest, FieldFormatsAreSavedByNameAndReadBack) {
    RecConst* m = recConst(textAndReal(0));
    PRecConst* v = view(m);
    Formatter* own = Formatter::new_();
    own->realNotation(Formatter::scientific);
    static_cast<GenField*>(v->recordView()->dataViewAt(1))->formatter(own);
    Owned<PRecConst> twin(static_cast<PRecConst*>(v->copy()));
    ASSERT_NE(twin->recordView(), v->recordView());
    auto* twinB = dynamic_cast<GenField*>(twin->recordView()->dataViewAt(1));
    ASSERT_NE(twinB, nullptr);
    EXPECT_NE(twinB->formatter(), own);
    EXPECT_EQ(twinB->formatter()->realNotation(), Formatter::scientific);
    EXPECT_STREQ(twinB->str(), v->recordView()->dataViewAt(1)->str());

    Owned<MemStream> out(MemStream::new_());
    v->saveToLevel(out.get(), 1);
    ASSERT_NE(out->readBuffer(), nullptr);
    const std::string saved = out->readBuffer();
    EXPECT_NE(saved.find("(formatter \"B\""), std::string::npos) << saved;

    PRecConst* w = view(recConst(textAndReal(0)));
    const std::size_t from = saved.find("(formatter \"B\"");
    const std::string entryB = saved.substr(from, saved.rfind(')') - from);
    const std::string text = "(formatters\n" + entryB + "(formatter \"Z\" (notation fixed))\n(other 1))";
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(x " + text + ")").c_str())));
    in->nextKey();
    in->nextKey();
    w->getFrom("formatters", in.get());
    auto* b = static_cast<GenField*>(w->recordView()->dataViewAt(1));
    ASSERT_NE(b->formatter(), GenField::defaultFormatter());
    EXPECT_EQ(b->formatter()->realNotation(), Formatter::scientific);
    EXPECT_EQ(recording->cautions.size(), 2u);
}

}  // namespace
}  // namespace qel
