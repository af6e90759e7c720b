/*
 * Takes lists of property descriptions through adding, sorting, searching, binding, merging and
 * printing. A description starts out with handler names; bindFuncsUsing asks a target object for
 * the functions behind them and stores these in the list, while addBound serves descriptions that
 * have nothing to look up. The fixture owns the objects pushed to owned and frees them in
 * TearDown, also after a failed check. Codes, messages and info lines come from the shared
 * errorState, so a loop over several failures clears it between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/owned.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// A kind with handlers for one property.
class PropertyOwner : public DepObject {
    QEL_CLASS(PropertyOwner, DepObject)
public:
    PropertyOwner* setWidth(int w) {
        width_ = w;
        return this;
    }
    int width() const { return width_; }
    int defaultWidth() const { return 7; }

private:
    int width_ = 0;
};

// The names registered here are the ones that a property's set, get and default strings are looked
// up by. There is no widthEnabled, which the test of a missing handler relies on.
QEL_DEFINE_CLASS(PropertyOwner, "i", QEL_METHOD("setWidth:", &PropertyOwner::setWidth),
                 QEL_METHOD("width", &PropertyOwner::width),
                 QEL_METHOD("defaultWidth", &PropertyOwner::defaultWidth));

namespace {

// A row of nulls ends a table, so no length is passed along. The three variants below each differ
// from this one in a single place: the external name of Red, the value of Green, or Green left
// out.
const PropEnumEntry colours[] = {{"Red", "Red", 1}, {"Green", "Green", 2}, {nullptr, nullptr, 0}};
const PropEnumEntry coloursRenamed[] = {{"Red", "Rot", 1}, {"Green", "Green", 2}, {nullptr, nullptr, 0}};
const PropEnumEntry coloursRenumbered[] = {{"Red", "Red", 1}, {"Green", "Green", 3}, {nullptr, nullptr, 0}};
const PropEnumEntry coloursShort[] = {{"Red", "Red", 1}, {nullptr, nullptr, 0}};

// A text property without handlers, bound as it is added.
void addText(PropertyList* list, const char* internal, const char* external) {
    // Zeroed first, so that the handler names, the functions and the enumeration stay null and
    // only the three fields below are set.
    PropDesc d{};
    d.internalName = internal;
    d.externalName = external;
    d.type = propText;
    list->addBound(d);
}

std::vector<std::string> errorInfo() {
    std::vector<std::string> lines;
    // Without an info array the answer is an empty vector. The lines are copied into strings, so
    // they stay valid after errClear.
    if (errorState.errorInfo)
        for (int i = 0; i < errorState.errorInfo->size(); ++i) lines.emplace_back(errorState.errorInfo->strAt(i));
    return lines;
}

class PropertyLists : public ::testing::Test {
protected:
    void TearDown() override {
        // Whatever is pushed to owned is freed here, so a test must not free it as well or hand it
        // to an Owned.
        for (Object* obj : owned) obj->free();
        errClear();
    }
    PropertyList* make() {
        auto* list = PropertyList::new_();
        owned.push_back(list);
        return list;
    }
    std::vector<Object*> owned;
};

TEST_F(PropertyLists, TheEleventhAdditionGrowsTheListFromTenToTwentyRecords) {
    auto* list = make();
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) names.push_back("p" + std::to_string(i));
    for (const auto& name : names) addText(list, name.c_str(), "P");
    EXPECT_EQ(list->size(), 11);
    // Index 10 is the first record beyond the initial ten, so it shows that growing kept the
    // additions in order.
    EXPECT_STREQ(list->propAt(10)->internalName, "p10");
    // The bound is the number of records and not the room for them: with 11 records, index 11 is
    // refused although twenty would fit.
    EXPECT_EQ(raised([&] { list->propAt(11); }).message,
              "Value 11 out of bounds (valid range = [0..10])");
    EXPECT_EQ(raisedCode([&] { list->propAt(-1); }), 401);
}

TEST_F(PropertyLists, SortedSearchFindsEveryNameAndNothingBetweenThem) {
    auto* list = make();
    for (const char* name : {"Width", "Alpha", "Height", "Beta", "Zeta", "Gamma", "Delta"})
        addText(list, name, name);
    // The names were added out of order, so the searches and the first entry of sortedContents
    // below depend on this call.
    list->sort();
    for (const char* name : {"Width", "Alpha", "Height", "Beta", "Zeta", "Gamma", "Delta"}) {
        ASSERT_NE(list->findPropWithInternalName(name), nullptr) << name;
        EXPECT_STREQ(list->findPropWithInternalName(name)->internalName, name);
    }
    // The absent names probe the edges of the search: "Carrot" falls between Beta and Delta, "A"
    // and the empty name come before Alpha, "Zz" comes after Zeta, and "width" differs from a
    // present name only in case.
    for (const char* absent : {"Carrot", "A", "Zz", "", "width"})
        EXPECT_EQ(list->findPropWithInternalName(absent), nullptr) << absent;
    // A null name counts as absent and is not an error.
    EXPECT_EQ(list->findPropWithInternalName(nullptr), nullptr);
    EXPECT_STREQ(list->sortedContents()[0]->internalName, "Alpha");
    EXPECT_STREQ(list->findPropWithExternalName("Gamma")->internalName, "Gamma");
    EXPECT_EQ(list->findInternalName("gamma"), nullptr);
}

TEST_F(PropertyLists, BindingStoresTheImplementationsAndLooksNothingUpTheSecondTime) {
    auto* owner = PropertyOwner::new_();
    owned.push_back(owner);
    auto* list = make();
    list->addPropExtTypeFlagsSetGetDef("Width", "Width", 1, PROP_NONE, "setWidth:", "width", "defaultWidth");
    list->bindFuncsUsing(owner);
    const PropDesc* d = list->propAt(0);
    ASSERT_NE(d->setFunc, nullptr);
    // A stored function is called like any method implementation: receiver, selector id, then
    // three argument words, with zeros for those not used.
    d->setFunc(owner, msgInternSelector("setWidth:")->id, 42, 0, 0);
    EXPECT_EQ(static_cast<int>(d->getFunc(owner, msgInternSelector("width")->id, 0, 0, 0)), 42);
    // No enabled handler was named, so its function stays null, and this does not keep the list
    // from counting as bound.
    EXPECT_EQ(d->enabledFunc, nullptr);
    EXPECT_FALSE(list->needsBinding());

    // Bound already: a target that lacks the handlers is not even asked.
    auto* stranger = DepObject::new_();
    owned.push_back(stranger);
    EXPECT_EQ(raisedCode([&] { list->bindFuncsUsing(stranger); }), 0);
}

TEST_F(PropertyLists, AMissingHandlerIsNamedByItsRoleAndProperty) {
    auto* owner = PropertyOwner::new_();
    owned.push_back(owner);
    auto* list = make();
    // The set and get handlers exist on the owner, so the enabled one is the only name that can
    // fail.
    list->addPropExtTypeFlagsSetGetDefEnabled("Width", "Width", 1, PROP_NONE, "setWidth:", "width", nullptr,
                                              "widthEnabled");
    EXPECT_EQ(raisedCode([&] { list->bindFuncsUsing(owner); }), 999);
    EXPECT_EQ(errorInfo(), (std::vector<std::string>{"PropertyList can't find the 'enabled' handler for 'Width' property",
                                                      internalFaultInfo}));
    // A failed binding does not mark the list as bound, so it still asks for it.
    EXPECT_TRUE(list->needsBinding());
}

TEST_F(PropertyLists, MergesAgreeingDescriptionsAndAddsAbsentOnes) {
    auto* mine = make();
    mine->addPropExtTypeFlagsSetGetDefEnumStruct("Colour", "Colour", 3, PROP_NOSAVE, "setColour:", "colour",
                                                 nullptr, colours);
    auto* theirs = make();
    theirs->addPropExtTypeFlagsSetGetDefEnumStruct("Colour", "Colour", 3, PROP_NOSAVE, "setColour:", "colour",
                                                   nullptr, colours);
    theirs->addPropExtTypeFlagsSetGetDefEnabled("Size", "Size", 1, PROP_HIDDEN, "setSize:", "size", "defSize",
                                                "sizeEnabled");
    mine->addIfAbsentByInternalNameFromModelClass(theirs, PropertyOwner::classRecord());
    // Colour agrees in every compared field and adds nothing, while Size is absent and is
    // appended: 1 + 1 = 2.
    ASSERT_EQ(mine->size(), 2);
    const PropDesc* added = mine->propAt(1);
    EXPECT_STREQ(added->internalName, "Size");
    EXPECT_EQ(added->flags, PROP_HIDDEN);
    EXPECT_STREQ(added->def, "defSize");
    EXPECT_EQ(added->enabled, nullptr);  // the enabled selector is not carried over
}

struct MergeConflict {
    const char* name;
    PropDesc theirs;
    std::string summary;
    std::vector<std::string> info;
};

TEST_F(PropertyLists, MergeConflictsNameWhatDiffers) {
    const PropDesc base{"Colour", "Colour", 3, PROP_NOSAVE, "setColour:", "colour", nullptr, nullptr,
                        nullptr,  nullptr,  nullptr, nullptr, colours, nullptr};
    // Changes one field in a copy of base, so that what a case reports can only come from that
    // field.
    auto with = [&](auto change) {
        PropDesc d = base;
        change(d);
        return d;
    };
    const std::string head1 = "internal property named: 'Colour'";
    const std::string head2 = "for class: 'PropertyOwner'";
    // Enumerations are compared row by row, and the null name that ends a table prints as '(nil)'.
    // Against coloursShort the first row agrees and Green then meets the end; with no table at
    // all, Red already does. The renumbered table agrees in its names, so its report is about the
    // values 2 and 3.
    const std::vector<MergeConflict> cases = {
        {"external name", with([](PropDesc& d) { d.externalName = "Color"; }),
         "Internal Error:  'External' property names don't match",
         {head1, head2, "existing external name: 'Colour'", "     new external name: 'Color'"}},
        {"type", with([](PropDesc& d) { d.type = 4; }), "Internal Error:  Property types don't match",
         {head1, head2, "existing property type: '3'", "     new property type: '4'"}},
        {"flags", with([](PropDesc& d) { d.flags = PROP_NOFIND; }), "Internal Error:  Property flags don't match",
         {head1, head2, "existing flags: 0x8", "     new flags: 0x4"}},
        {"enum external", with([](PropDesc& d) { d.enumeration = coloursRenamed; }),
         "Internal Error:  Property enum strings don't match",
         {"external property named: 'Colour'", head2, "externalEnumString 1: 'Red', externalEnumString 2: 'Rot'"}},
        {"enum value", with([](PropDesc& d) { d.enumeration = coloursRenumbered; }),
         "Internal Error:  Property enum values don't match", {head1, head2, "enumValue 1: 2, enumValue 2: 3"}},
        {"enum shorter", with([](PropDesc& d) { d.enumeration = coloursShort; }),
         "Internal Error:  Property enum strings don't match",
         {head1, head2, "internalEnumString 1: 'Green', internalEnumString 2: '(nil)'"}},
        {"enum missing", with([](PropDesc& d) { d.enumeration = nullptr; }),
         "Internal Error:  Property enum strings don't match",
         {head1, head2, "internalEnumString 1: 'Red', internalEnumString 2: '(nil)'"}},
    };
    for (const auto& c : cases) {
        auto* mine = make();
        // Nothing is bound in this test, so the handler names in base need no object that
        // implements them.
        mine->addProp(&base);
        auto* theirs = make();
        theirs->addProp(&c.theirs);
        const Raised r = raised([&] { mine->addIfAbsentByInternalNameFromModelClass(theirs, PropertyOwner::classRecord()); });
        EXPECT_EQ(r.code, 999) << c.name;
        EXPECT_EQ(r.message, c.summary) << c.name;
        std::vector<std::string> info = c.info;
        info.emplace_back(internalFaultInfo);  // a table that disagrees with another is a fault of ours
        EXPECT_EQ(errorInfo(), info) << c.name;
        // A conflict adds nothing, so the list keeps its one record.
        EXPECT_EQ(mine->size(), 1) << c.name;
        // Clears the info lines, so that the next case is compared with its own lines alone.
        errClear();
    }
}

TEST_F(PropertyLists, RunningOutOfMemoryWhileMergingLeavesNothingBehind) {
    auto* theirs = make();
    // The twelve records share two names, so the merge meets names it has seen before. The list is
    // built outside the callable, which keeps its own allocations out of the failures tried.
    for (int i = 0; i < 12; ++i) addText(theirs, i % 2 ? "Odd" : "Even", "P");
    expectEachAllocationFailureRaises([&] {
        // Each attempt makes a fresh list, and Owned releases it when a raise leaves the callable
        // halfway; in the fixture's vector it would linger until TearDown.
        Owned<PropertyList> mine(PropertyList::new_());
        mine->addIfAbsentByInternalNameFromModelClass(theirs, PropertyOwner::classRecord());
        mine->sort();
    });
}

TEST_F(PropertyLists, PrintShowsOneAlignedLinePerDescription) {
    auto* list = make();
    list->addPropExtTypeFlagsSetGetDef("Width", "Width", 1, PROP_NOPRINT, "setWidth:", "width", "defaultWidth");
    // Only a single flag prints by its name: two flags combined come out as "unknown", and the
    // default that is not given as '(nil)'.
    list->addPropExtTypeFlagsSetGet("Odd", "Odd", 1, PROP_NOPRINT | PROP_NODOC, "setOdd:", "odd");
    ::testing::internal::CaptureStdout();
    list->print();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[ 0]                Width: 'setWidth:'               'width'                   'defaultWidth'            PROP_NOPRINT\n"
              "[ 1]                  Odd: 'setOdd:'                 'odd'                     '(nil)'                   unknown\n");
}

}  // namespace
}  // namespace qel
