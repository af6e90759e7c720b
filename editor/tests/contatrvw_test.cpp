/*
 * Works the editor of a container's attributes and the pop-up that shows it, checking both the
 * rows on screen and the value that comes out. A test gives the editor a value, sets a field and
 * calls the matching handler by hand; the handler brings the rows into line, anyChanges and the
 * flags beside it report what differs, and newContainer builds a new value that the caller owns.
 * Dimensions count from 1, and a row that isn't there gives a null field.
 */
#include "editor/contatrvw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor/contpu.h"
#include "editor/cxfield.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/tests/fieldfixture.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/button.h"
#include "toolkit/okbox.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/stringview.h"
#include "values/container.h"
#include "values/enum.h"

namespace qel {
namespace {

// A value of the type with the given sizes, one per dimension.
Container* valueOf(std::int16_t type, std::vector<std::int32_t> sizes) {
    Container* v = Container::ofType(type);
    // The count goes in before the sizes, because dimSizes gets a bare pointer that doesn't say
    // how many to read. With no sizes the value has no dimensions and dimSizes is skipped.
    v->numDims(static_cast<std::int16_t>(sizes.size()));
    if (!sizes.empty()) v->dimSizes(sizes.data());
    return v;
}

std::vector<std::string> labelsOf(ViewGroup* column) {
    std::vector<std::string> texts;
    // A null column gives an empty list and a view without text a question mark, so a missing
    // label shows up in the comparison and doesn't crash it.
    for (int i = 0; column && i < column->subViews()->size(); ++i) {
        auto* v = static_cast<View*>(column->subViews()->at(i));
        texts.emplace_back(v->str() ? v->str() : "?");
    }
    return texts;
}

double realIn(CXField* f) { return static_cast<Container*>(f->model())->realValue(); }

class ContAtrVwTest : public FieldTest {
protected:
    // The name and value go in before the default extent is taken, so the size fits the rows they
    // need. A test that frees an editor early has to point placed at a living one again.
    ContAtrVw* editorOf(Container* value, bool locked, const char* name = "B") {
        auto* e = static_cast<ContAtrVw*>(ContAtrVw::new_());
        e->showName(name);
        e->privateModelIsLocked(value, locked);
        e->setDefaultExtent();
        place(e, {10, 10}, e->defaultExtent());
        return e;
    }
    // Setting the field's value from code is not enough; typeChanged has to be called after it, as
    // on a user's choice, to bring the other rows into line.
    void chooseType(ContAtrVw* e, std::int16_t type) {
        e->typeField()->enumValue(type);
        e->typeChanged(nullptr);
    }
    void chooseDims(ContAtrVw* e, int n) {
        static_cast<EnumField*>(e->numDimsField())->enumValue(n);
        e->numDimsChanged(nullptr);
    }
};

TEST_F(ContAtrVwTest, ATypeOfOneShapeFixesTheDimensionsAndDropsTheSurplusRows) {
    ContAtrVw* e = editorOf(valueOf(EVAL_REAL, {3, 4}), false);
    ASSERT_EQ(e->dimCount(), 2);
    EXPECT_NE(e->mappingField(2), nullptr);
    // A waveform has one dimension, so 3 by 4 is cut to 3: the count can no longer be edited, the
    // second row's fields are gone and the new value keeps the first size.
    chooseType(e, EVAL_WAVEFORM);
    EXPECT_EQ(e->numDims(), 1);
    EXPECT_EQ(e->dimCount(), 1);
    EXPECT_FALSE(static_cast<EnumField*>(e->numDimsField())->editEnabled());
    EXPECT_EQ(e->dimSizeField(2), nullptr);
    EXPECT_EQ(e->mappingField(2), nullptr);
    EXPECT_EQ(labelsOf(e->labelColumn()), (std::vector<std::string>{"Name:", "Type:", "Num Dims:", "Dim 1 Size:"}));
    ASSERT_TRUE(e->anyChanges());
    EXPECT_TRUE(e->typeValueChanged());
    EXPECT_TRUE(e->numDimsValueChanged());
    Owned<Container> made(e->newContainer());
    EXPECT_EQ(made->evaltype(), EVAL_WAVEFORM);
    EXPECT_EQ(made->numDims(), 1);
    EXPECT_EQ(made->dimSizeAt(1), 3);
    EXPECT_STREQ(made->name(), "B");
}

TEST_F(ContAtrVwTest, NewDimensionsComeWithSizesOfTenAndLinearMappingsAndTheExtraRowsStayLast) {
    ContAtrVw* e = editorOf(valueOf(EVAL_REAL, {5}), false);
    // Growing from 1 to 3 dimensions leaves the existing size of 5 alone; the 10 is for the two
    // new rows.
    chooseDims(e, 3);
    EXPECT_EQ(labelsOf(e->labelColumn()), (std::vector<std::string>{"Name:", "Type:", "Num Dims:", "Dim 1 Size:",
                                                                    "Dim 2 Size:", "Dim 3 Size:"}));
    EXPECT_EQ(static_cast<Container*>(e->dimSizeField(1)->model())->longValue(), 5);
    for (int d : {2, 3}) {
        ASSERT_NE(e->dimSizeField(d), nullptr) << d;
        EXPECT_EQ(static_cast<Container*>(e->dimSizeField(d)->model())->longValue(), 10) << d;
        EXPECT_EQ(e->mappingField(d)->enumValue(), 1) << d;
        EXPECT_EQ(realIn(e->lowerLimitField(d)), 0) << d;
        EXPECT_EQ(realIn(e->upperLimitField(d)), 0) << d;
    }
    ASSERT_TRUE(e->anyChanges());
    EXPECT_TRUE(e->numDimsValueChanged());
    Owned<Container> made(e->newContainer());
    EXPECT_EQ(made->numDims(), 3);
    EXPECT_EQ(made->dimSizeAt(3), 10);
    // A new dimension's upper limit follows the chosen type.
    struct Case {
        std::int16_t type;
        double upper;
    };
    // Waveform and spectrum bring their one dimension with them, while a real stays scalar until a
    // dimension is chosen, hence the extra call for it.
    for (const Case c : {Case{EVAL_WAVEFORM, 0.02}, Case{EVAL_SPECTRUM, 1000}, Case{EVAL_REAL, 0}}) {
        ContAtrVw* scalar = editorOf(Container::ofType(EVAL_REAL), false);
        chooseType(scalar, c.type);
        if (c.type == EVAL_REAL) chooseDims(scalar, 1);
        ASSERT_NE(scalar->upperLimitField(1), nullptr) << c.type;
        EXPECT_EQ(realIn(scalar->upperLimitField(1)), c.upper) << c.type;
        scalar->free();
        // The editor just freed was the one placed last, so placed goes back to the first editor,
        // which is still alive.
        placed = e;
    }
    // A Coord's row of fields stays below the size rows.
    ContAtrVw* coord = editorOf(Container::ofType(EVAL_COORD), false);
    ASSERT_NE(coord->coordField(), nullptr);
    chooseDims(coord, 1);
    EXPECT_EQ(labelsOf(coord->labelColumn()),
              (std::vector<std::string>{"Name:", "Type:", "Num Dims:", "Dim 1 Size:", "Num Coord Dims:"}));
    // Going back to no dimensions takes the size row away but not the coordinate row, which
    // belongs to the type.
    chooseDims(coord, 0);
    EXPECT_EQ(labelsOf(coord->labelColumn()).back(), "Num Coord Dims:");
    EXPECT_EQ(coord->mappingField(1), nullptr);
    coord->free();
    placed = e;
}

TEST_F(ContAtrVwTest, AcceptedEnumerationTextsTakeOrdinalsInOrder) {
    auto* value = static_cast<Enum*>(Enum::new_());
    value->addEnumStrValue("low", 5);
    value->addEnumStrValue("high", 7);
    ContAtrVw* e = editorOf(value, false);
    ASSERT_NE(e->enumButton(), nullptr);
    EXPECT_FALSE(e->anyChanges());
    Owned<StrArray> texts(StrArray::new_());
    for (const char* t : {"red", "green", "blue"}) texts->addStr(t);
    // The new entries take ordinals 0, 1 and 2; the old 5 and 7 go along with their texts. texts
    // stays owned by the test, which reads it again below.
    e->takeEnumTexts(texts.get());
    ASSERT_TRUE(e->anyChanges());
    EXPECT_TRUE(e->otherValueChanged());
    Owned<Container> made(e->newContainer());
    auto* entries = static_cast<Enum*>(made.get());
    ASSERT_EQ(entries->numEnumPairs(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(entries->enumStrAt(k), texts->strAt(k));
        EXPECT_EQ(entries->enumOrdinalAt(k), k);
    }
    // An enumeration whose entries were never edited gives the single empty entry.
    ContAtrVw* fresh = editorOf(Container::ofType(EVAL_REAL), false);
    chooseType(fresh, EVAL_ENUM);
    Owned<Container> plain(fresh->newContainer());
    ASSERT_EQ(static_cast<Enum*>(plain.get())->numEnumPairs(), 1);
    EXPECT_STREQ(static_cast<Enum*>(plain.get())->enumStrAt(0), "");
    fresh->free();
    placed = e;
}

// The dialog lists the value's entries; OK takes the edited texts, Cancel nothing.
TEST_F(ContAtrVwTest, TheEnumerationDialogShowsTheEntriesAndOnlyOKTakesTheEdits) {
    auto* value = static_cast<Enum*>(Enum::new_());
    value->addEnumStrValue("low", 5);
    value->addEnumStrValue("high", 7);
    ContAtrVw* e = editorOf(value, false);
    std::vector<std::string> shown;
    std::string title;
    // Cancel comes first: its edit of entry 0 must leave nothing behind, so the OK round has to
    // show low and high again.
    for (bool accept : {false, true}) {
        // Queued before editEnumValues, which runs the dialog until a button ends it. A failed
        // ASSERT in here leaves the step, not the whole test.
        pump.steps.push_back([&, accept] {
            auto* dialog = dynamic_cast<OKBox*>(DispDriver::topModalView());
            ASSERT_NE(dialog, nullptr);
            title = dialog->titleBar() && dialog->titleBar()->str() ? dialog->titleBar()->str() : "";
            // Hung from the middle of the button's bottom edge.
            Button* button = e->enumButton();
            ASSERT_NE(button, nullptr);
            // The point the dialog hangs from, in screen coordinates: half the button's width
            // across and its full height down. The centres may differ by 1, because halving whole
            // numbers drops the remainder.
            const PackedPoint below = button->screenOrigin() + PackedPoint(button->outsideWidth() / 2, button->outsideHeight());
            EXPECT_EQ(dialog->screenOrigin().y(), below.y());
            EXPECT_LE(std::abs(dialog->screenOrigin().x() + dialog->outsideWidth() / 2 - below.x()), 1);
            auto* list = dynamic_cast<GenField*>(dialog->shownText());
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->isIndexed());
            // The list is shown above the buttons, at least a few lines high.
            EXPECT_GE(list->outsideHeight(), 3 * 13);
            EXPECT_LE(list->outsideOrigin().y() + list->outsideHeight(), dialog->buttonAt(0)->outsideOrigin().y());
            auto* texts = static_cast<Container*>(list->model());
            shown.clear();
            for (std::int32_t k = 0; k < texts->curNumElements(); ++k) shown.emplace_back(texts->strAt(&k));
            std::int32_t first = 0;
            // Entry 0 is edited in the list's own model in both rounds; the button pressed next
            // decides whether the editor takes it.
            texts->strAt("cold", &first);
            // Button 0 is OK and button 1 Cancel. The click needs both messages, down and up at
            // the same point.
            const PackedPoint at = dialog->buttonAt(accept ? 0 : 1)->screenOrigin() + PackedPoint(4, 4);
            send(InputMessage::leftButtonDown, {.point = at});
            send(InputMessage::leftButtonUp, {.point = at});
        });
        e->editEnumValues();
        EXPECT_EQ(title, "Edit Enum Values");
        EXPECT_EQ(shown, (std::vector<std::string>{"low", "high"})) << accept;
        EXPECT_EQ(e->anyChanges(), accept);
    }
    EXPECT_STREQ(e->editedEnum()->enumStrAt(0), "cold");
    // OK numbers the entries anew, so high, which came in with 7, now has 1.
    EXPECT_EQ(e->editedEnum()->enumOrdinalAt(1), 1);
}

TEST_F(ContAtrVwTest, ALockedEditorShowsTheShapeAsTexts) {
    ContAtrVw* e = editorOf(valueOf(EVAL_REAL, {3, 4}), true);
    EXPECT_FALSE(e->typeField()->editEnabled());
    EXPECT_EQ(labelsOf(e->labelColumn()),
              (std::vector<std::string>{"Name:", "Type:", "Shape:", "Size:", "Mappings:"}));
    // The fields line up with the labels above, so index 3 is the size text and 4 the mappings.
    // Both dimensions share one text here, where an unlocked editor has a size row for each.
    auto* fields = e->fieldColumn()->subViews();
    EXPECT_STREQ(static_cast<View*>(fields->at(3))->str(), "[ 3,  4 ]");
    EXPECT_STREQ(static_cast<View*>(fields->at(4))->str(), "None");
    EXPECT_FALSE(e->anyChanges());
}

TEST_F(ContAtrVwTest, AnInvalidNameIsRefusedAndThePreviousNameComesBack) {
    ContAtrVw* e = editorOf(Container::ofType(EVAL_REAL), false, "Good");
    // The text goes straight into the field's model, past any check on typing; nameChanged does
    // the checking, raises 622 and leaves the name as Good.
    static_cast<Container*>(e->nameField()->model())->str("2 bad");
    EXPECT_EQ(raisedCode([&] { e->nameChanged(nullptr, 0); }), 622);
    EXPECT_STREQ(e->name(), "Good");
    static_cast<Container*>(e->nameField()->model())->str("Better");
    e->nameChanged(nullptr, 0);
    ASSERT_TRUE(e->anyChanges());
    EXPECT_TRUE(e->nameValueChanged());
    EXPECT_FALSE(e->typeValueChanged());
}

class ContPUTest : public FieldTest {};

TEST_F(ContPUTest, ThePopUpStaysOnTheScreenAndFollowsItsViewsLayout) {
    Owned<ContPU> popUp(static_cast<ContPU*>(ContPU::new_()));
    EXPECT_EQ(raisedCode([&] { popUp->addVScrollBar(); }), 999);
    auto* e = static_cast<ContAtrVw*>(ContAtrVw::new_());
    e->privateModelIsLocked(valueOf(EVAL_REAL, {4}), false);
    popUp->showView(e);
    popUp->attachTo(driver);
    // This is too near the corner of the 640 by 480 screen for the pop-up to fit. Taking its
    // extent moves it back until the lower right corners meet, at 640 - width and 480 - height.
    popUp->outsideOrigin({630, 470});
    popUp->setDefaultOnscreenExtent();
    const PackedPoint size = popUp->outsideExtent();
    EXPECT_EQ(popUp->outsideOrigin(), PackedPoint(640 - size.x(), 480 - size.y()));
    const int fields = popUp->fieldOffsetOf(e->dimSizeField(1));
    EXPECT_GE(fields, 0);
    // Two more dimensions: the pop-up grows and takes their fields.
    static_cast<EnumField*>(e->numDimsField())->enumValue(3);
    // This call alone has to carry the new rows to the pop-up, both into its height and into its
    // focus fields; setDefaultOnscreenExtent isn't called again here.
    e->numDimsChanged(nullptr);
    EXPECT_GT(popUp->outsideExtent().y(), size.y());
    EXPECT_GE(popUp->fieldOffsetOf(e->dimSizeField(3)), 0);
    EXPECT_GE(popUp->outsideOrigin().y(), 0);
    // Taken off the driver before Owned frees it at the end of the test, so the driver isn't left
    // with a dead view.
    popUp->removeFromSuperView();
}

// A view that is one field itself stays shown and is the pop-up's only focus field, also
// after the pop-up takes its fields again; it sits inside the client area, above the
// buttons.
TEST_F(ContPUTest, AViewThatIsOneFieldStaysShownAndTakesTheFocusOrder) {
    Owned<ContPU> popUp(static_cast<ContPU*>(ContPU::new_()));
    GenField* list = GenField::new_();
    list->enableIndexing();
    list->privateModel(valueOf(EVAL_REAL, {4}));
    popUp->showView(list);
    popUp->setDefaultOnscreenExtent();
    // The second pass looks at the state after setDefaultOnscreenExtent has run again. Offset 0
    // with nothing at 1 means that the list stands in the focus order once and alone.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(list->superView(), popUp.get());
        EXPECT_EQ(popUp->fieldOffsetOf(list), 0);
        EXPECT_EQ(popUp->fieldAt(1), nullptr);
        popUp->setDefaultOnscreenExtent();
    }
    // List and buttons both lie in the pop-up, so their origins share one coordinate system and
    // can be compared directly.
    const int listBottom = list->outsideOrigin().y() + list->outsideHeight();
    EXPECT_LE(listBottom, popUp->buttonAt(0)->outsideOrigin().y());
    EXPECT_GE(list->outsideOrigin().y(), popUp->myClientViewOrigin().y());
}

}  // namespace
}  // namespace qel
