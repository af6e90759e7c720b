#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/ipfiler.h"
#include "model/tests/modeltesting.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"

namespace qel {

namespace {

using KindTable = KindTableTest;

// CONFIRM and CONFIRM25 sit in neighbouring rows, so a search that compared prefixes could stop at
// the wrong one; CONFIRM2 lies between them and must miss. Case counts, and empty and null
// keywords answer -1 instead of raising.
TEST_F(KindTable, TheKeywordSearchFindsExactKeywordsOnly) {
    const struct {
        const char* keyword;
        int index;
    } cases[] = {
        {"ACCUMULATOR", 0},  {"YPLOT", 126},      {"CONFIRM", 11}, {"CONFIRM25", 12},
        {"CONTEXT", 14},     {"accumulator", -1}, {"yplot", -1},   {"Confirm25", -1},
        {"", -1},            {nullptr, -1},       {"ZZZ", -1},     {"CONFIRM2", -1},
    };
    // The null case needs its own label, because a null char pointer must not be streamed.
    for (const auto& c : cases)
        EXPECT_EQ(IPFiler::indexOfDeviceName(c.keyword), c.index) << (c.keyword ? c.keyword : "(nil)");
}

// Strict strcmp order also rules out duplicate keywords, which would leave one of the two rows
// unreachable by name.
TEST_F(KindTable, RowsAreSortedSoEveryKeywordIsFoundAtItsOwnRow) {
    for (int i = 0; i < IPFiler::numKinds; ++i) {
        const DeviceTypeEntry& row = IPFiler::entryAt(i);
        if (i > 0) {
            EXPECT_LT(std::strcmp(IPFiler::entryAt(i - 1).keyword, row.keyword), 0) << row.keyword;
        }
        EXPECT_EQ(IPFiler::indexOfDeviceName(row.keyword), i) << row.keyword;
    }
}

// A row with the optOldForm bit has a menu name starting with "old", and a row without it does
// not. Its current form is the very next row, so an old row can't be the last one.
TEST_F(KindTable, OldRowsAreFollowedByTheirCurrentForm) {
    int oldRows = 0;
    for (int i = 0; i < IPFiler::numKinds; ++i) {
        const DeviceTypeEntry& row = IPFiler::entryAt(i);
        const bool old = row.optMask & optOldForm;
        EXPECT_EQ(old, std::strncmp(row.menuName, "old", 3) == 0) << row.keyword;
        if (!old) continue;
        ++oldRows;
        const DeviceTypeEntry& next = IPFiler::entryAt(i + 1);
        EXPECT_STREQ(next.modelClassName, row.modelClassName);
        // rfind with position 0 can match at the start alone, so a result of 0 means that the next
        // keyword begins with the old one, as CONFIRM25 begins with CONFIRM.
        EXPECT_EQ(std::string(next.keyword).rfind(row.keyword, 0), 0u) << next.keyword;
    }
    EXPECT_EQ(oldRows, 3);
}

// An index of -1 is a normal answer for an object without a row, so the text getters give fixed
// words for it. An index of numKinds, one past the last row, raises 401 instead.
TEST_F(KindTable, NegativeIndicesAnswerTheUnknownTexts) {
    EXPECT_STREQ(IPFiler::deviceTypeAt(-1), "UNKNOWN");
    EXPECT_STREQ(IPFiler::defaultNameFor(-1), "Unknown");
    EXPECT_STREQ(IPFiler::helpLinkNameFor(-1), "nohelp");
    const int formula = IPFiler::indexOfDeviceName("FORMULA");
    EXPECT_STREQ(IPFiler::defaultNameFor(formula), "Formula");
    EXPECT_STREQ(IPFiler::helpLinkNameFor(formula), "Formula_Object");
    // The look-up by original name is case-sensitive too: "Formula" finds the row that FORMULA
    // finds, "formula" finds nothing.
    EXPECT_EQ(IPFiler::indexOfOriginalName("Formula"), formula);
    EXPECT_EQ(IPFiler::indexOfOriginalName("formula"), -1);
    EXPECT_EQ(raisedCode([] { IPFiler::deviceTypeAt(IPFiler::numKinds); }), 401);
}

// NPortDevice is the base of ConstantKind and still answers -1, so the match is on the exact class
// and not on inheritance.
TEST_F(KindTable, ARowIsFoundByItsVeryClassAndNamesItsObjects) {
    EXPECT_EQ(IPFiler::defaultDeviceIndexFor(ConstantKind::classRecord()), IPFiler::indexOfDeviceName("CONSTANT"));
    EXPECT_EQ(IPFiler::defaultDeviceIndexFor(UnknownKind::classRecord()), -1);
    EXPECT_EQ(IPFiler::defaultDeviceIndexFor(NPortDevice::classRecord()), -1);
    // ConstantKind overrides nothing, so its name and help link show what an object gets from its
    // row.
    auto* constant = make<ConstantKind>();
    EXPECT_STREQ(constant->name(), "Constant");
    EXPECT_STREQ(constant->helpLinkName(), "dynamic");
}

// The same row gives different classes by view type, and the same type differs by row: open is
// FakePanelView for CONTEXT but FakeFormulaView for FORMULA. A row without a class for the type,
// as FORMULA for a panel, yields null without an error.
TEST_F(KindTable, ViewsAreMadeFromTheColumnTheTypeNames) {
    const int context = IPFiler::indexOfDeviceName("CONTEXT");
    const int formula = IPFiler::indexOfDeviceName("FORMULA");
    const struct {
        int type, index;
        ClassRecord* made;
    } cases[] = {
        {openViewClient, context, FakePanelView::classRecord()},
        {openViewClient, formula, FakeFormulaView::classRecord()},
        {detailViewClient, formula, FakeFormulaView::classRecord()},
        {iconViewClient, formula, FakeView::classRecord()},
        {carrierClient, formula, FakeView::classRecord()},
        {panelViewClient, formula, nullptr},
    };
    for (const auto& c : cases) {
        Object* view = IPFiler::createViewOfType(c.type, c.index);
        EXPECT_EQ(view ? view->class_() : nullptr, c.made) << c.type << " " << c.index;
        if (view) view->free();
    }
    // 6 is not a known view type, which is an internal error, unlike a known type whose column is
    // empty.
    const Raised r = raised([&] { IPFiler::createViewOfType(6, formula); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("unknown clienttype"), std::string::npos);
}

// An object without a row still gets default classes for its panel and detail views. With a row,
// the row decides: the Constant has no panel class, so the answer is null and not the default.
TEST_F(KindTable, ViewClassesAreNamedAndFoundForObjectsWithAndWithoutARow) {
    auto* constant = make<ConstantKind>();
    auto* unknown = make<UnknownKind>();
    EXPECT_EQ(IPFiler::findClassTypeFor("panel", unknown), FakePanelView::classRecord());
    EXPECT_EQ(IPFiler::findClassTypeFor("detail", unknown), FakeView::classRecord());
    EXPECT_EQ(IPFiler::findClassTypeFor("panel", constant), nullptr);
    EXPECT_EQ(IPFiler::findClassTypeFor("detail", constant), FakeView::classRecord());

    Object* icon = IPFiler::createViewOfType(iconViewClient, constant->devTypeIndex());
    EXPECT_STREQ(IPFiler::typeOfViewFor(icon, constant), "icon");
    // createViewOfType hands over a new view that is not in the fixture's list, so the test frees
    // it.
    icon->free();
    // The Constant's row names no panel view, so a FakePanelView matches nothing there and the
    // reverse look-up must raise.
    auto* other = make<FakePanelView>();
    // The three calls run while the array is being filled; the loop below looks at the stored
    // results.
    const struct {
        std::string text;
        Raised r;
    } failures[] = {
        {"Unknown widget type", raised([&] { IPFiler::findClassTypeFor("frame", constant); })},
        {"Unknown object type", raised([&] { IPFiler::typeOfViewFor(other, unknown); })},
        {"Can't find view class entry", raised([&] { IPFiler::typeOfViewFor(other, constant); })},
    };
    for (const auto& f : failures) {
        EXPECT_EQ(f.r.code, 999) << f.text;
        EXPECT_NE(f.r.message.find(f.text), std::string::npos) << f.r.message;
    }
}

// The 124 entries are 123 kind names at 0 to 122 and "Unknown" at 123. With the four names checked
// as absent that makes 127 kinds, which fits YPLOT at row 126.
TEST_F(KindTable, TheClassListLeavesOutOldAndHiddenKindsAndEndsWithUnknown) {
    StrArray* list = IPFiler::currentClassList();
    ASSERT_EQ(list->size(), 124);
    EXPECT_STREQ(list->strAt(0), "Accumulator");
    EXPECT_STREQ(list->strAt(122), "Y Plot");
    EXPECT_STREQ(list->strAt(123), "Unknown");
    for (const char* left : {"Big Red Box", "old OK", "old Start", "old Toggle Control"})
        EXPECT_FALSE(list->containsStr(left)) << left;
    EXPECT_TRUE(list->containsStr("OK"));
    // Repeated calls give the same list, so callers share it and must not free it.
    EXPECT_EQ(IPFiler::currentClassList(), list);
}

// Index -1 asks for the row to be worked out from the object: b gets the list made for a, and
// afterwards reports the CONSTANT row.
TEST_F(KindTable, PropertyListsAreCachedPerKindButNotForObjectsWithoutARow) {
    auto* a = make<ConstantKind>();
    auto* b = make<ConstantKind>();
    PropertyList* list = IPFiler::propertyListFor(a, a->devTypeIndex());
    EXPECT_EQ(IPFiler::propertyListFor(b, -1), list);
    EXPECT_EQ(b->devTypeIndex(), IPFiler::indexOfDeviceName("CONSTANT"));
    EXPECT_NE(list->findPropWithInternalName("description2"), nullptr);

    auto* unknown = make<UnknownKind>();
    PropertyList* first = IPFiler::propertyListFor(unknown, -1);
    PropertyList* second = IPFiler::propertyListFor(unknown, -1);
    // Without a row there is no place to keep the list, so each call makes a new one and the
    // caller frees both.
    EXPECT_NE(first, second);
    EXPECT_EQ(unknown->devTypeIndex(), -1);
    first->free();
    second->free();

    // A kind with no row that does not call itself "Unknown" is a broken table.
    auto* stray = make<FakeContext>();
    const Raised r = raised([&] { IPFiler::propertyListFor(stray, -1); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("cannot figure out what device type is"), std::string::npos);
}

// The vectors are compared whole, so order matters and a name may appear once, even if several
// kinds have the property.
TEST_F(KindTable, TheSearchableNamesComeFromEveryKindsPropertiesLessTheUnsearchable) {
    // The property lists have to be created before the names are collected from them.
    IPFiler::createAllProperties();
    StrArray* names = IPFiler::propertyListStrings();
    // The context's rows are among them, but not its hidden object counter.
    const std::vector<std::string> expected = {"Breakpoint",
                                               "Description",
                                               "Index Number",
                                               "Context is secured",
                                               "Device name",
                                               "Pop-Up Panel Exists",
                                               "Popup Moveable",
                                               "Popup Panel Title Background Color",
                                               "Popup Panel Title Text Font",
                                               "Popup Panel Title Text",
                                               "Popup Panel Title Text Color",
                                               "Show Popup Panel Border",
                                               "Show Popup Panel Title",
                                               "Trig mode"};
    std::vector<std::string> got;
    for (int i = 0; i < names->size(); ++i) got.emplace_back(names->strAt(i));
    EXPECT_EQ(got, expected);
    ASSERT_NE(IPFiler::masterPropertyNamed("Index Number"), nullptr);
    // A hidden property such as helpLink is still in the master table, though the searchable names
    // leave it out.
    EXPECT_EQ(IPFiler::masterPropertyNamed("helpLink")->flags, PROP_HIDDEN);
    EXPECT_EQ(IPFiler::masterPropertyNamed("No Such"), nullptr);
}

// Derives from ModelTest directly, so nothing binds the kind table here.
class KindTableUnbound : public ModelTest {};

TEST_F(KindTableUnbound, LookUpsBeforeStartUpFillsTheClassesAreInternalErrors) {
    // Holds whatever ran earlier, because the KindTable fixture unbinds the classes in its
    // TearDown.
    ASSERT_FALSE(IPFiler::classesBound());
    for (const Raised& r : {raised([] { IPFiler::indexOfDeviceName("FORMULA"); }),
                            raised([] { IPFiler::createViewOfType(openViewClient, 0); }),
                            raised([] { IPFiler::currentClassList(); })}) {
        EXPECT_EQ(r.code, 999);
        EXPECT_NE(r.message.find("object-kind table used before start-up"), std::string::npos) << r.message;
    }
}

}  // namespace

}  // namespace qel
