#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/arybtn.h"
#include "editor/contatrvw.h"
#include "editor/contpu.h"
#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/listbox.h"
#include "editor/precconst.h"
#include "editor/recview.h"
#include "editor/titledview.h"
#include "editor/tests/fieldfixture.h"
#include "kinds/recconst.h"
#include "model/outputterm.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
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

std::int16_t fieldType(Record* r, std::int16_t i) {
    Owned<Container> schema(r->schemaFieldAt(i));
    return schema->evaltype();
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
    // Queues a click on a button of the modal dialog up now.
    void queueClick(View* b) {
        const PackedPoint at = b->screenOrigin() + PackedPoint(4, 4);
        send(InputMessage::leftButtonDown, {.point = at});
        send(InputMessage::leftButtonUp, {.point = at});
    }
    // The attribute editor in the pop-up that is up now.
    ContAtrVw* attributesUp(std::string* title = nullptr) {
        auto* popUp = dynamic_cast<ContPU*>(DispDriver::topModalView());
        if (!popUp) return nullptr;
        if (title) *title = popUp->titleBar() && popUp->titleBar()->str() ? popUp->titleBar()->str() : "";
        return dynamic_cast<ContAtrVw*>(popUp->shownView());
    }
    // Button i of the dialog or pop-up up now.
    static View* modalButton(int i) {
        View* up = DispDriver::topModalView();
        if (auto* box = dynamic_cast<ButtonBox*>(up)) return box->buttonAt(i);
        return static_cast<DlgBox*>(up)->buttonAt(i);
    }
    void okUp() { queueClick(modalButton(0)); }
    void cancelUp() { queueClick(modalButton(1)); }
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

// A field renamed and retyped in its name button's pop-up changes every record, marks the
// object, and is saved and read back so.
TEST_F(RecViewTest, AFieldEditedInItsAttributesPopUpIsSavedAndReadBack) {
    RecConst* m = recConst(textAndReal(0));
    PRecConst* v = view(m);
    m->clearModified();
    std::string title;
    pump.steps.push_back([&] {
        ContAtrVw* e = attributesUp(&title);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name(), "B");
        static_cast<Container*>(e->nameField()->model())->str("Count");
        e->nameChanged(nullptr, 0);
        e->typeField()->enumValue(EVAL_INT32);
        e->typeChanged(nullptr);
        okUp();
    });
    v->recordView()->viewContainerAttr(v->recordView()->nameButtonAt(1));
    EXPECT_EQ(title, "Record Field Attributes");
    auto* r = static_cast<Record*>(m->dataContainer());
    ASSERT_EQ(r->numFields(), 2);
    EXPECT_STREQ(r->fieldNameAt(1), "Count");
    EXPECT_EQ(fieldType(r, 1), EVAL_INT32);
    EXPECT_TRUE(m->isModified());
    EXPECT_STREQ(v->recordView()->nameButtonAt(1)->label(), "Count");
    EXPECT_STREQ(v->recordView()->dataViewAt(1)->str(), "1");

    Owned<MemStream> out(MemStream::new_());
    m->saveImplementationToLevel(out.get(), 0);
    const std::string saved = out->readBuffer();
    RecConst* back = recConst(textAndReal(0));
    Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(("(implementation\n" + saved + ")").c_str())));
    in->nextKey();
    // The implementation's blocks as the program reader hands them to a constant.
    while (const char* key = in->nextKey()) {
        back->getComponentFrom(std::string(key).c_str(), in.get());
        in->findClosure();
    }
    auto* read = static_cast<Record*>(back->dataContainer());
    ASSERT_EQ(read->numFields(), 2) << saved;
    EXPECT_STREQ(read->fieldNameAt(1), "Count");
    EXPECT_EQ(fieldType(read, 1), EVAL_INT32);
    Owned<Container> count(read->getFieldAtOffset(1, 0));
    EXPECT_EQ(count->longValue(), 1);
}

// Cancelled or accepted unchanged, the pop-up changes nothing; a name another field has
// is refused with the record unchanged.
TEST_F(RecViewTest, TheAttributesPopUpChangesNothingUnlessAskedAndRefusesATakenName) {
    RecConst* m = recConst(textAndReal(0));
    PRecConst* v = view(m);
    auto* r = static_cast<Record*>(m->dataContainer());
    m->clearModified();
    for (bool accept : {false, true}) {
        pump.steps.push_back([&] {
            ContAtrVw* e = attributesUp();
            ASSERT_NE(e, nullptr);
            e->typeField()->enumValue(EVAL_TEXT);
            if (accept) e->typeField()->enumValue(EVAL_REAL);
            accept ? okUp() : cancelUp();
        });
        v->recordView()->viewContainerAttr(v->recordView()->nameButtonAt(1));
        EXPECT_EQ(fieldType(r, 1), EVAL_REAL) << accept;
        EXPECT_FALSE(m->isModified()) << accept;
    }
    pump.steps.push_back([&] {
        ContAtrVw* e = attributesUp();
        ASSERT_NE(e, nullptr);
        static_cast<Container*>(e->nameField()->model())->str("A");
        okUp();
    });
    const Raised refused = raised([&] { v->recordView()->viewContainerAttr(v->recordView()->nameButtonAt(1)); });
    EXPECT_EQ(refused.code, 626);
    EXPECT_NE(refused.message.find("'A'"), std::string::npos) << refused.message;
    EXPECT_STREQ(r->fieldNameAt(1), "B");
}

// An array field shows on an array button; its data, edited in the pop-up, goes into the
// record shown.
TEST_F(RecViewTest, AnArrayFieldsDataIsEditedInAPopUp) {
    const char* names[] = {"A", "B"};
    Owned<Container> a(realArray({1, 2, 3}));
    Owned<Container> b(realScalar(4));
    Container* values[] = {a.get(), b.get()};
    RecConst* m = recConst(Record::buildRecordScalar(2, values, names));
    PRecConst* v = view(m);
    auto* button = dynamic_cast<AryBtn*>(v->recordView()->dataViewAt(0));
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->label(), "Real:Array 1D");
    std::string title;
    pump.steps.push_back([&] {
        auto* popUp = dynamic_cast<ContPU*>(DispDriver::topModalView());
        ASSERT_NE(popUp, nullptr);
        title = popUp->titleBar()->str();
        auto* shown = dynamic_cast<HomoField*>(popUp->shownView());
        ASSERT_NE(shown, nullptr);
        auto* data = static_cast<Container*>(shown->model());
        std::int32_t at = 1;
        data->strAt("5", &at);
        okUp();
    });
    v->recordView()->viewContainerDataOf(0);
    EXPECT_EQ(title, "Record Field Data");
    Owned<Container> field(static_cast<Record*>(m->dataContainer())->getFieldAtOffset(0, 0));
    EXPECT_EQ(reals(field.get()), (std::vector<double>{1, 5, 3}));
    EXPECT_TRUE(m->isModified());
}

// The object menu's field entries: a new field configured in a pop-up goes last, or
// first in a record of one field; a chosen field is deleted; the entries go with a fixed
// schema and Delete Field with the second-last field.
TEST_F(RecViewTest, FieldsAreAddedInsertedAndDeletedFromTheObjectMenu) {
    RecConst* m = recConst(textAndReal(0));
    PRecConst* v = view(m);
    const auto r = [&] { return static_cast<Record*>(m->dataContainer()); };
    std::string title;
    pump.steps.push_back([&] {
        ContAtrVw* e = attributesUp(&title);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name(), "C");
        e->typeField()->enumValue(EVAL_INT32);
        e->typeChanged(nullptr);
        okUp();
    });
    v->addField();
    EXPECT_EQ(title, "New Field Configuration");
    ASSERT_EQ(r()->numFields(), 3);
    EXPECT_STREQ(r()->fieldNameAt(2), "C");
    EXPECT_EQ(fieldType(r(), 2), EVAL_INT32);

    pump.steps.push_back([&] {
        auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView());
        ASSERT_NE(box, nullptr);
        box->str(box->strAt(1));
        okUp();
    });
    v->deleteField();
    ASSERT_EQ(r()->numFields(), 2);
    EXPECT_STREQ(r()->fieldNameAt(1), "C");

    const char* one[] = {"A"};
    Owned<Container> a(realScalar(2));
    Container* values[] = {a.get()};
    RecConst* single = recConst(Record::buildRecordScalar(1, values, one));
    PRecConst* w = view(single);
    EXPECT_FALSE(w->isFieldDeleteable());
    pump.steps.push_back([&] { okUp(); });
    w->insertField();
    auto* front = static_cast<Record*>(single->dataContainer());
    ASSERT_EQ(front->numFields(), 2);
    EXPECT_STREQ(front->fieldNameAt(0), "B");
    EXPECT_TRUE(w->isFieldDeleteable());

    single->isSchemaFixed(1);
    EXPECT_FALSE(w->isSchemaChangeable());
    EXPECT_FALSE(w->isFieldDeleteable());
}

// A field added makes the frame around the view grow to the view's new default size.
TEST_F(RecViewTest, AFieldAddedGrowsTheFrameAroundTheRows) {
    auto* v = static_cast<PRecConst*>(PRecConst::new_());
    v->model(recConst(textAndReal(0)));
    auto* frame = static_cast<TitledView*>(TitledView::new_());
    frame->clientView(v);
    frame->outsideOrigin({10, 10});
    frame->outsideExtent({260, 120});
    frame->attachTo(driver);
    made.push_back(frame);
    pump.steps.push_back([&] { okUp(); });
    v->addField();
    EXPECT_EQ(v->recordView()->numFieldViews(), 3);
    EXPECT_EQ(v->outsideExtent(), v->defaultExtent());
}

}  // namespace
}  // namespace qel
