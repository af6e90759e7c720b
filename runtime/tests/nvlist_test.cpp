/*
 * Checks NVList, an ordered list of name and value pairs, for look-up, replacement, removal,
 * growth, copying and sending a message to each value. The fixture owns both the list and the
 * values made through value(), so values[i] is the value made i-th in a test, counting from 0,
 * even after the list has dropped it. The values write their touches and frees to a shared log,
 * which SetUp empties and which shows the order of the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/nvlist.h"

namespace qel {

class NVValue : public Object {
    QEL_CLASS(NVValue, Object)
public:
    static NVValue* named(const char* label) {
        NVValue* v = new_();
        v->label = label;
        return v;
    }
    const char* str() const override { return label; }
    // Logs the sum of both words, so one entry shows which value was reached and what it was
    // given.
    void touchWith(Word a, Word b) { log.push_back(std::string(label) + std::to_string(a + b)); }
    Object* free() override {
        log.push_back(std::string("free ") + label);
        return Object::free();
    }

    const char* label = "";
    static inline std::vector<std::string> log;
};

// Three selectors taking no, one and two arguments share one method; arguments that are not sent
// arrive as 0.
QEL_DEFINE_CLASS(NVValue, nullptr,
                 QEL_METHOD("touch", &NVValue::touchWith),
                 QEL_METHOD("touch:", &NVValue::touchWith),
                 QEL_METHOD("touch:with:", &NVValue::touchWith));

namespace {

class NameValues : public ::testing::Test {
protected:
    void SetUp() override {
        NVValue::log.clear();
        values.reserve(32);
    }
    void TearDown() override {
        // Values that a test removed or replaced are freed here too. The list goes last and must
        // not free its values itself, or they would be freed twice.
        for (NVValue* v : values) v->free();
        list->free();
    }
    NVValue* value(const char* label) { return values.emplace_back(NVValue::named(label)); }
    // Writes each pair as name=value with a space after it, which is why the expected texts end in
    // a space.
    std::string names() const {
        std::string out;
        for (int i = 0; i < list->size(); ++i) out += std::string(list->nameAt(i)) + "=" + list->valueAt(i)->str() + " ";
        return out;
    }

    NVList* list = NVList::new_();
    std::vector<NVValue*> values;
};

TEST_F(NameValues, NamesMatchIgnoringCaseAndTheFirstPairWins) {
    // The first call of a chain completes before the arguments of the next are evaluated, so
    // values[0] is "1" and values[1] is "2".
    list->addNameValue("name", value("1"))->addNameValue("NAME", value("2"));
    EXPECT_EQ(list->atName("NAME"), values[0]);
    EXPECT_EQ(list->atName("Name"), values[0]);
    EXPECT_TRUE(list->nameExists("nAmE"));
    EXPECT_EQ(list->atName("nam"), nullptr);
    EXPECT_EQ(list->removeSymbol("name"), values[0]);
    EXPECT_EQ(list->atName("name"), values[1]);

    // A nil name is stored as empty text and is found by either form. Its index is 1 because one
    // of the two earlier pairs is gone.
    list->addNameValue(nullptr, value("nil"));
    EXPECT_EQ(list->atName(""), values[2]);
    EXPECT_STREQ(list->nameAt(1), "");
    EXPECT_EQ(list->offsetOfStr(nullptr), 1);
}

TEST_F(NameValues, PutReplacesOrAppends) {
    EXPECT_EQ(list->atNamePutValue("a", value("1")), nullptr);
    // Replacing hands back the old value and keeps the name as first written, so the pair stays
    // "a" although "A" was given.
    EXPECT_EQ(list->atNamePutValue("A", value("2")), values[0]);
    EXPECT_EQ(names(), "a=2 ");
    EXPECT_EQ(list->atPutValue(0, value("3")), values[1]);
    // Index 1 is just past the only pair. Putting by index never appends, unlike putting by name,
    // and a name put out of range is ignored.
    EXPECT_EQ(list->atPutValue(1, value("x")), nullptr);
    list->atPutName(0, "renamed")->atPutName(5, "ignored");
    EXPECT_EQ(names(), "renamed=3 ");
}

TEST_F(NameValues, RemovingTheMiddlePairKeepsTheOrder) {
    list->addNameValue("a", value("1"))->addNameValue("b", value("2"))->addNameValue("c", value("3"));
    EXPECT_EQ(list->removeSymbol("B"), values[1]);
    EXPECT_EQ(names(), "a=1 c=3 ");
    EXPECT_EQ(list->removeSymbol("b"), nullptr);
    EXPECT_EQ(list->offsetOfName("c"), 1);
    EXPECT_EQ(list->offsetOfValue(values[2]), 1);
    EXPECT_EQ(list->offsetOfValue(values[1]), -1);
    EXPECT_STREQ(list->nameFor(values[2]), "c");
    EXPECT_EQ(list->nameFor(values[1]), nullptr);
}

TEST_F(NameValues, IndexesOutsideThePairs) {
    list->addNameValue("a", value("1"));
    // Tries the first index past the end and one below zero. Names and texts come back empty, not
    // nil, while values come back nil.
    for (int i : {1, -1}) {
        EXPECT_STREQ(list->nameAt(i), "");
        EXPECT_STREQ(list->strAt(i), "");
        EXPECT_EQ(list->valueAt(i), nullptr);
        EXPECT_EQ(list->at(i), nullptr);
        EXPECT_EQ(list->valueAtOffset(i), nullptr);
    }
    EXPECT_EQ(list->firstElement(), values[0]);
    EXPECT_EQ(list->lastElement(), values[0]);
    list->clear();
    EXPECT_EQ(list->firstElement(), nullptr);
    EXPECT_EQ(list->lastElement(), nullptr);
}

TEST_F(NameValues, CapacityStartsAtEightAndDoubles) {
    EXPECT_EQ(list->capacity(), 0);
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    for (int i = 0; i < 8; ++i) list->addNameValue(names[i], value(names[i]));
    EXPECT_EQ(list->capacity(), 8);
    list->addNameValue(names[8], value(names[8]));
    EXPECT_EQ(list->capacity(), 16);
    EXPECT_STREQ(list->nameAt(8), "i");

    // The capacity does not go below 8, so asking for 3 gives 8, and the ninth pair, "i", is cut
    // off.
    list->capacity(3);
    EXPECT_EQ(list->capacity(), 8);
    EXPECT_EQ(list->size(), 8);
    EXPECT_STREQ(list->nameAt(7), "h");
    EXPECT_EQ(list->atName("i"), nullptr);
}

TEST_F(NameValues, InsertingAtAnIndex) {
    list->addNameValue("b", value("2"));
    // Indexes outside the list are brought to its ends: 99 appends and -4 inserts at the front.
    // After z the order is a, b, z, so m at 2 lands between b and z.
    list->addNameValueAt("a", value("1"), 0)->addNameValueAt("z", value("9"), 99)->addNameValueAt("m", value("5"), 2);
    list->addNameValueAt("first", value("0"), -4);
    EXPECT_EQ(names(), "first=0 a=1 b=2 m=5 z=9 ");
}

TEST_F(NameValues, CopiesOwnTheirNames) {
    list->addNameValue("a", value("1"))->addNameValue("b", value("2"));
    // A plain copy shares the values but has names of its own, so renaming in one list leaves the
    // other alone.
    auto* same = static_cast<NVList*>(list->copy());
    same->atPutName(0, "changed");
    EXPECT_STREQ(list->nameAt(0), "a");
    EXPECT_EQ(same->valueAt(1), values[1]);
    EXPECT_EQ(same->capacity(), list->capacity());
    same->free();

    NVList* deep = list->copyWithContents();
    EXPECT_NE(deep->valueAt(0), values[0]);
    EXPECT_STREQ(deep->valueAt(0)->str(), "1");
    NVValue::log.clear();
    // The deep copy's values are new objects the fixture does not know, so they must be freed
    // through the list before the list itself is.
    deep->freeContents();
    EXPECT_EQ(NVValue::log, (std::vector<std::string>{"free 1", "free 2"}));
    EXPECT_EQ(deep->size(), 0);
    deep->free();
}

TEST_F(NameValues, ValuesAreToldInOrder) {
    list->addNameValue("a", value("a"))->addNameValue("b", value("b"));
    // Each call goes through the whole list before the next begins. The sums are 0, 1, 2 + 3 = 5
    // and then 7.
    list->elementsPerform("touch")->elementsPerformWith("touch:", 1)->elementsPerformWithWith("touch:with:", 2, 3);
    list->elementsPerformWithInt("touch:", 7);
    EXPECT_EQ(NVValue::log, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a5", "b5", "a7", "b7"}));
}

TEST_F(NameValues, DirtyFlag) {
    // A new list starts out dirty, and clearing its pairs does not set the flag again.
    EXPECT_EQ(list->isDirty(), 1);
    list->isDirty(0);
    EXPECT_EQ(list->isDirty(), 0);
    EXPECT_EQ(list->clear()->isDirty(), 0);
}

}  // namespace
}  // namespace qel
