/*
 * Adds lines of a label and a value to an NVDialog and checks where the views stand before and
 * after layoutLines(), which aligns the lines added so far. Line numbers start again at 0 after
 * nextColumn(), while fieldAt() runs across the columns in Tab order. The remaining checks cover
 * taking a column out, refusing a null view and keeping the dialog on the display.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/genfield.h"
#include "editor/linearea.h"
#include "editor/nvdialog.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/button.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using P = PackedPoint;

class NameValueDialog : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        dialog.reset(NVDialog::new_());
        // Away from 0,0, so that a position measured from the display cannot pass for one measured
        // from the line area.
        dialog->outsideOrigin({100, 50});
    }
    // The dialog must go while the widget set-up of the base class still stands.
    void TearDown() override {
        dialog.reset();
        WidgetTest::TearDown();
    }
    static GenField* field(int chars) {
        GenField* f = GenField::new_();
        f->str("");
        f->fieldWidth(chars);
        return f;
    }
    // Position within the line area, so the expected numbers do not depend on where the dialog is.
    P at(View* v) const { return v->outsideOrigin() - dialog->lineArea()->outsideOrigin(); }

    Owned<NVDialog> dialog;
};

TEST_F(NameValueDialog, LinesStandBelowEachOtherWithTheirValuesAligned) {
    StringView* longLabel = StringView::new_();
    longLabel->str("A much longer label:");
    GenField* first = field(4);
    Button* second = Button::new_();
    second->label("x");
    dialog->addLineLabeledArg("Name:", first);
    dialog->addLineLabelArg(longLabel, second, false);
    ASSERT_EQ(dialog->lineCount(), 2);
    View* name = dialog->labelAt(0);
    EXPECT_EQ(at(name), P(10, 7));
    // The same 7 pixels stand above the first line and between one line and the next.
    EXPECT_EQ(at(longLabel).y(), 7 + name->outsideHeight() + 7);
    // Before alignment: a value with text is ten characters wide at least, another 80.
    EXPECT_GE(first->outsideWidth(), 10 * first->charWidth());
    // A value without text gets 80 pixels, or its own default width if that is more.
    EXPECT_EQ(second->outsideWidth(), std::max<int>(80, second->defaultExtent().x()));
    // The false passed with this line makes its value one that cannot be edited.
    EXPECT_FALSE(second->editEnabled());
    // Taken before layoutLines(), which stretches the values to the widest of them; read
    // afterwards it would prove nothing.
    const int argWidth = std::max(first->outsideWidth(), second->outsideWidth());

    dialog->layoutLines();
    EXPECT_EQ(name->outsideWidth(), longLabel->outsideWidth());
    for (int i = 0; i < 2; ++i) {
        View* label = dialog->labelAt(i);
        View* arg = dialog->argAt(i);
        EXPECT_EQ(arg->outsideLeft(), label->outsideLeft() + label->outsideWidth() + 10) << i;
        EXPECT_EQ(arg->outsideWidth(), argWidth) << i;
        // Label and value share a middle line, though their heights may differ.
        EXPECT_EQ(arg->outsideTop() + arg->outsideHeight() / 2, label->outsideTop() + label->outsideHeight() / 2) << i;
    }
    // Label before value in the Tab order.
    EXPECT_EQ(dialog->fieldAt(0), name);
    EXPECT_EQ(dialog->fieldAt(1), first);
}

TEST_F(NameValueDialog, ALineThatIsItsOwnValueSpansBothColumns) {
    dialog->addLineLabeledArg("Label:", field(4));
    StringView* note = StringView::new_();
    note->str("note");
    // The same view is passed as label and as value, which marks a line without separate columns.
    dialog->addLineLabelArg(note, note);
    dialog->layoutLines();
    EXPECT_EQ(note->outsideWidth(), dialog->argAt(0)->outsideWidth() + 30 + dialog->labelAt(0)->outsideWidth());
    // The first line takes places 0 and 1, but the note, being one view, takes only place 2, so
    // place 3 is empty.
    EXPECT_EQ(dialog->fieldAt(2), note);
    EXPECT_EQ(dialog->fieldAt(3), nullptr);
}

TEST_F(NameValueDialog, AColumnIsRemovedOnItsOwnAndNullViewsAreRefused) {
    dialog->addLineLabeledArg("One:", field(4));
    dialog->layoutLines();
    View* firstArg = dialog->argAt(0);
    View* firstLabel = dialog->labelAt(0);
    dialog->nextColumn();
    // The earlier line is still in the dialog; only the counting starts afresh for the new column.
    EXPECT_EQ(dialog->lineCount(), 0);
    GenField* two = field(4);
    dialog->addLineLabeledArg("Two:", two);
    // The new column starts 50 pixels right of the first column's values, level with the top of
    // the first value.
    EXPECT_EQ(dialog->labelAt(0)->outsideOrigin(), P(firstArg->outsideLeft() + firstArg->outsideWidth() + 50, firstArg->outsideTop()));
    // Kept now, because after removeAllLines() the dialog can no longer be asked for it and it has
    // to be freed below.
    View* twoLabel = dialog->labelAt(0);
    dialog->removeAllLines();
    // Taken out, not freed: the caller's again.
    EXPECT_EQ(two->superView(), nullptr);
    EXPECT_EQ(twoLabel->superView(), nullptr);
    two->free();
    twoLabel->free();
    EXPECT_EQ(firstArg->superView(), static_cast<View*>(dialog->lineArea()));
    // The first column's label and value are the only places left in the Tab order.
    EXPECT_EQ(dialog->fieldAt(0), firstLabel);
    EXPECT_EQ(dialog->fieldAt(2), nullptr);

    const Raised r = raised([&] { dialog->addLineLabeledArg("None:", nullptr); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Attempt to add a null view"), std::string::npos) << r.message;
}

TEST_F(NameValueDialog, TheDefaultOnscreenExtentKeepsTheDialogOnTheDisplay) {
    dialog->addLineLabeledArg("Name:", field(8));
    const P display = driver->outsideExtent();
    struct Case {
        P from;
        bool staysPut;
    };
    for (const Case& c : std::vector<Case>{{{20, 30}, true}, {{-50, -40}, false}, {{5000, 5000}, false}}) {
        dialog->outsideOrigin(c.from);
        dialog->setDefaultOnscreenExtent();
        // Read after the call, as both position and size count for the limits below.
        const P o = dialog->outsideOrigin(), e = dialog->outsideExtent();
        // Only the first origin already fits, so only there must the dialog stay exactly where it
        // was.
        if (c.staysPut) {
            EXPECT_EQ(o, c.from);
        }
        EXPECT_GE(o.x(), 0);
        EXPECT_GE(o.y(), 0);
        EXPECT_LE(o.x() + e.x(), display.x());
        EXPECT_LE(o.y() + e.y(), display.y());
    }
}

}  // namespace
}  // namespace qel
