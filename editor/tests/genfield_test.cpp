/*
 * Checks how a field shows a number in limited space but edits it in full, what it does without a
 * value, how its formatter decides the meaning of typed text, and who owns that formatter. The
 * tests of a shown value build it with makeField, which leaves the field without the focus, so
 * strAt gives the formatted value until a test sets the focus and the edit text takes over.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/genfield.h"
#include "editor/tests/fieldfixture.h"
#include "values/formatter.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

class GenFieldTest : public FieldTest {
protected:
    GenField* makeField(Container* value, int width) {
        field = GenField::new_();
        field->privateModel(value);
        place(field, {10, 10}, {width + 4, 20});
        driver->setFocus(nullptr);
        return field;
    }
    Container* value() const { return static_cast<Container*>(field->model()); }
    GenField* field = nullptr;
};

// The recording driver's digits are 8 pixels wide.
TEST_F(GenFieldTest, ANarrowFieldShowsFewerDigitsButEditsThemAll) {
    makeField(realScalar(3.14159265358979), 48);
    const std::string shown = field->strAt(0);
    // At 8 pixels a digit, 48 pixels hold 6 characters; the full number needs 16.
    EXPECT_LE(int(shown.size()), 6) << shown;
    EXPECT_EQ(shown.substr(0, 3), "3.1") << shown;
    driver->setFocus(field);
    EXPECT_EQ(field->editText(), "3.14159265358979");
    driver->setFocus(nullptr);
    EXPECT_EQ(value()->realValue(), 3.14159265358979);
    field->outsideExtent({20, 20});
    EXPECT_EQ(field->strAt(0), "***");
}

TEST_F(GenFieldTest, AFieldWithoutAValueIsFiveCharactersWide) {
    GenField* f = GenField::new_();
    EXPECT_EQ(f->defaultFieldWidth(), 5 * f->charWidth());
    f->str("typed");
    EXPECT_TRUE(static_cast<Container*>(f->model())->isCString());
    f->free();
}

TEST_F(GenFieldTest, TheTimeStampNotationReadsTypedTimes) {
    makeField(realScalar(0), 160);
    Formatter* f = Formatter::new_();
    f->realNotation(Formatter::timeStamp);
    f->tsFormat(Formatter::deltaTime);
    field->formatter(f);
    // Two parts read as hours and minutes, here 45000 seconds; a lone 45 reads as seconds.
    field->str("12:30");
    EXPECT_EQ(value()->realValue(), 12 * 3600 + 30 * 60);
    field->str("45");
    EXPECT_EQ(value()->realValue(), 45);
}

// The shared format outlives a field that was given it and then another.
TEST_F(GenFieldTest, TheSharedFormatIsNeverFreed) {
    GenField* f = GenField::new_();
    f->formatter(GenField::defaultFormatter());
    f->formatter(Formatter::new_());
    GenField* twin = static_cast<GenField*>(f->copy());
    // A copy has a formatter of its own, so the two frees below release different ones.
    EXPECT_NE(twin->formatter(), f->formatter());
    twin->free();
    f->free();
    // Copying the shared format returns that same object.
    EXPECT_EQ(GenField::copyFormatter(GenField::defaultFormatter()), GenField::defaultFormatter());
    EXPECT_GE(GenField::defaultFormatter()->realNotation(), Formatter::fixed);
}

}  // namespace
}  // namespace qel
