/*
 * Drives a NumFormatVG page the way a user would and checks which Formatter ends up holding the
 * choices. The fixture owns the page and, through the pointer own, the object's format; the client
 * given to the page reads and replaces that same pointer, so the effect of accept() can be read
 * from own. A test opens the page, changes fields or the box, calls the method that applies the
 * change, then compares. The global formatter is shared by the tests, so one that changes it must
 * put the old value back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/numformatvg.h"
#include "runtime/collection.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/enum.h"
#include "values/formatter.h"
#include "values/longint.h"

namespace qel {
namespace {

// An object's format as the page sees it: its own, or none for the shared one.
class TestClient : public FormatClient {
public:
    // Takes the address of the caller's pointer, not the format itself, so that a format replaced
    // through the page is seen by the caller too.
    explicit TestClient(Formatter** own) : own_(own) {}
    Formatter* ownFormat() override { return *own_; }
    // Takes over f and frees the format it replaces; null puts the object back on the shared
    // format.
    void ownFormat(Formatter* f) override {
        // Handing back the formatter already held must not free it, or the pointer stored next
        // would dangle.
        if (*own_ && *own_ != f) (*own_)->free();
        *own_ = f;
    }

private:
    Formatter** own_;
};

class NumFormatTest : public WidgetTest {
protected:
    // The page goes before own, because its client holds the address of own, and both go before
    // the base class takes down its set-up.
    void TearDown() override {
        if (page) page->free();
        if (own) own->free();
        WidgetTest::TearDown();
    }
    // Call it once in a test: page is overwritten, and TearDown() frees only the last one. Without
    // a client the page is given null and edits the shared format.
    NumFormatVG* open(bool withClient = true) {
        page = NumFormatVG::new_();
        page->formatView(withClient ? new TestClient(&own) : nullptr);
        return page;
    }
    // The user switches the check box.
    void clickGlobal() { page->globalBox()->selectEdit(); }
    // Writes straight into the field's model, so a test that wants the range check calls
    // precisionChanged() itself. The cast is unchecked: the field's model must be a LongInt.
    static void digits(CXField* f, int v) { static_cast<LongInt*>(f->model())->longValue(v); }
    static int digits(CXField* f) { return static_cast<LongInt*>(f->model())->longValue(); }
    // What a row or column holds now: a label's text, else the enumeration's name.
    static std::vector<std::string> shown(ViewGroup* g) {
        std::vector<std::string> out;
        // A group without views may answer null here, which gives an empty list, as an empty
        // bottom row is expected to.
        for (int i = 0; g->subViews() && i < g->subViews()->size(); ++i) {
            auto* v = static_cast<View*>(g->subViews()->at(i));
            // Views that are neither enumeration fields nor labels are listed by class name, which
            // is why a digits field appears as "CXField" in the expected columns.
            if (auto* e = dynamic_cast<EnumField*>(v))
                out.push_back(e->enumModel()->name());
            else if (auto* s = dynamic_cast<StringView*>(v))
                out.push_back(s->str() ? s->str() : "");
            else
                out.push_back(v->class_()->className());
        }
        return out;
    }

    NumFormatVG* page = nullptr;
    // Null stands for an object on the shared format; a test sets it before open() to start with a
    // format of its own.
    Formatter* own = nullptr;
};

TEST_F(NumFormatTest, AnObjectOnTheSharedFormatGetsItsOwnWhenTheBoxIsCleared) {
    open();
    EXPECT_TRUE(page->globalBox()->isActive());
    EXPECT_FALSE(page->notationField()->editEnabled());
    EXPECT_EQ(page->globalBox()->superView(), page->subViews()->at(0));
    clickGlobal();
    EXPECT_FALSE(page->globalBox()->isActive());
    EXPECT_TRUE(page->notationField()->editEnabled());
    // Clearing the box starts the object's format from the shared one's values, not from blank
    // settings.
    EXPECT_EQ(page->notationField()->enumValue(), NumFormatVG::globalFormatter()->realNotation());
    page->baseField()->enumValue(3);
    page->accept();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, NumFormatVG::globalFormatter());
    EXPECT_EQ(own->intBase(), 3);
    // Only the base was changed, so the other settings must still equal the shared ones, while the
    // shared base stays 0.
    EXPECT_EQ(own->realSigDigits(), NumFormatVG::globalFormatter()->realSigDigits());
    EXPECT_EQ(NumFormatVG::globalFormatter()->intBase(), 0);
}

// The page edits a copy: cancelling (no accept) leaves the object's format as it was,
// and ticking the box and accepting gives it the shared one.
TEST_F(NumFormatTest, TheBoxTickedGivesTheObjectTheSharedFormat) {
    own = static_cast<Formatter*>(Formatter::new_())->intBase(2);
    open();
    EXPECT_FALSE(page->globalBox()->isActive());
    EXPECT_EQ(page->baseField()->enumValue(), 2);
    page->baseField()->enumValue(1);
    // The page now holds 1 and the object still 2, since nothing was accepted.
    EXPECT_EQ(own->intBase(), 2);
    clickGlobal();
    // Ticked, the page shows the shared base, 0; the edited 1 is kept aside and returns when the
    // box is cleared again.
    EXPECT_EQ(page->baseField()->enumValue(), 0);
    clickGlobal();
    EXPECT_EQ(page->baseField()->enumValue(), 1) << "the edited copy comes back";
    clickGlobal();
    page->accept();
    // Accepting with the box ticked hands the client null, which frees the object's format and
    // clears own.
    EXPECT_EQ(own, nullptr);
}

TEST_F(NumFormatTest, WithoutAnObjectThePageEditsTheSharedFormat) {
    Formatter* shared = NumFormatVG::globalFormatter();
    const std::int16_t was = shared->realSigDigits();
    open(false);
    // There is no object to choose for, so the box is not placed on the page at all.
    EXPECT_EQ(page->globalBox()->superView(), nullptr);
    EXPECT_TRUE(page->notationField()->editEnabled());
    digits(page->sigDigitsField(), 9);
    page->accept();
    EXPECT_EQ(shared->realSigDigits(), 9);
    // Only EXPECT checks stand before this line, so a failed one cannot skip putting the old count
    // back for later tests.
    shared->realSigDigits(was);
}

TEST_F(NumFormatTest, DigitCountsOutOfRangeAreBroughtBack) {
    struct Case {
        int sig, frac, wantSig, wantFrac;
    };
    open(false);
    // Significant digits are held to 0 to 18 and fractional digits to 0 to 310: 25 and 400 come
    // back as 18 and 310, -3 as 0, the limits themselves stay, and 19 and 311, one past, drop by
    // one.
    for (const Case& c : std::vector<Case>{{25, 400, 18, 310}, {-3, -3, 0, 0}, {18, 310, 18, 310}, {19, 311, 18, 310}}) {
        digits(page->sigDigitsField(), c.sig);
        digits(page->fracDigitsField(), c.frac);
        page->precisionChanged();
        EXPECT_EQ(digits(page->sigDigitsField()), c.wantSig) << c.sig;
        EXPECT_EQ(digits(page->fracDigitsField()), c.wantFrac) << c.frac;
    }
}

// What the rows show for each notation and time-stamp layout.
TEST_F(NumFormatTest, TheRowsFollowTheNotationAndLayout) {
    struct Case {
        std::int16_t notation, layout;
        std::vector<std::string> column3, column4, bottom;
    };
    // The "" heading columns 3 and 4 is the integer row, which has no text there. The bottom row
    // follows the order of the layout: date first for dateTime, time first for timeDate, and no
    // time base for deltaTime.
    const std::vector<Case> cases = {
        {Formatter::standard, 0, {"", "Significant Digits:"}, {"", "CXField"}, {}},
        {Formatter::fixed, 0, {"", "Fractional Digits:"}, {"", "CXField"}, {}},
        {Formatter::engineering, 0, {"", "Fractional Digits:"}, {"", "CXField"}, {}},
        {Formatter::timeStamp, Formatter::dateTime, {"", "Time Stamp"}, {""}, {"Date Format", "Time Format", "Time Base"}},
        {Formatter::timeStamp, Formatter::timeDate, {"", "Time Stamp"}, {""}, {"Time Format", "Time Base", "Date Format"}},
        {Formatter::timeStamp, Formatter::dateOnly, {"", "Time Stamp"}, {""}, {"Date Format"}},
        {Formatter::timeStamp, Formatter::timeOnly, {"", "Time Stamp"}, {""}, {"Time Format", "Time Base"}},
        {Formatter::timeStamp, Formatter::deltaTime, {"", "Time Stamp"}, {""}, {"Time Format"}},
    };
    open(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.notation << "/" << c.layout);
        page->notationField()->enumValue(c.notation);
        page->layoutField()->enumValue(c.layout);
        // Both fields are set before this call, so that the rows are built for the pair and not
        // for a mix with the case before.
        page->reLayoutPage();
        EXPECT_EQ(shown(page->columnAt(0)), (std::vector<std::string>{"Integer:", "Real:"}));
        EXPECT_EQ(shown(page->columnAt(2)), c.column3);
        EXPECT_EQ(shown(page->columnAt(3)), c.column4);
        EXPECT_EQ(shown(page->bottomRow()), c.bottom);
    }
    // Relies on the last case having been deltaTime; a case added after it would change what the
    // bottom row holds.
    EXPECT_EQ(page->bottomRow()->subViews()->at(0), page->deltaTimeField());
    EXPECT_STREQ(page->deltaTimeField()->enumModel()->enumStrAt(0), "DY/HH:MM:SS");
}

// Every setting shown is written back as it was, the delta time format included.
TEST_F(NumFormatTest, AFormatReadIntoThePageIsWrittenBackTheSame) {
    open(false);
    Formatter* in = Formatter::new_();
    in->intBase(1)->realNotation(Formatter::timeStamp)->realSigDigits(7)->realRadixSpec(3);
    // A date format is set although the delta time layout shows no date row, so a setting out of
    // sight must survive as well.
    in->tsFormat(Formatter::deltaTime)->timeFormat(Formatter::dhms)->dateFormat(4);
    Formatter* out = Formatter::new_();
    // Goes directly from one formatter to the other without accept(), so the shared format is left
    // alone.
    page->readFormat(in)->setFormat(out);
    using Getter = std::int16_t (Formatter::*)() const;
    // The element type picks the getters, which take no argument, from the setters of the same
    // names.
    for (Getter get : std::vector<Getter>{&Formatter::intBase, &Formatter::realNotation, &Formatter::realSigDigits,
                                          &Formatter::realRadixSpec, &Formatter::tsFormat, &Formatter::timeFormat,
                                          &Formatter::dateFormat, &Formatter::hourFormat})
        EXPECT_EQ((out->*get)(), (in->*get)());
    in->free();
    out->free();
}

TEST_F(NumFormatTest, WithoutTimeStampsOrBasesTheChoicesNarrow) {
    open(false);
    // The switches are set first and configurePanel() then applies them together to the fields and
    // rows.
    page->allowTimeStamp(false)->allowAlternateBases(false)->showInt(false)->configurePanel();
    EXPECT_FALSE(page->notationField()->enumModel()->containsEnumOrdinal(Formatter::timeStamp));
    EXPECT_FALSE(page->baseField()->editEnabled());
    EXPECT_EQ(shown(page->columnAt(0)), std::vector<std::string>{"Real:"});
    // Only time stamps are allowed again, to show that a choice taken out of the enumeration can
    // be put back.
    page->allowTimeStamp(true)->configurePanel();
    EXPECT_TRUE(page->notationField()->enumModel()->containsEnumOrdinal(Formatter::timeStamp));
}

}  // namespace
}  // namespace qel
