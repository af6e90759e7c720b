#include <gtest/gtest.h>

#include <string>

#include "editor/qstringfield.h"
#include "editor/tests/fieldfixture.h"
#include "editor/tsfield.h"
#include "values/container.h"
#include "values/tests/valuetesting.h"
#include "values/timestamp.h"

namespace qel {
namespace {

using TSAndQStringFieldTest = FieldTest;

// Without a value the field shows no date; a date stored makes a Real of seconds,
// which shows as the same date again.
TEST_F(TSAndQStringFieldTest, ATimeStampFieldShowsAndReadsDates) {
    TSField* field = TSField::new_();
    place(field, {10, 10}, {240, 20});
    driver->setFocus(nullptr);
    EXPECT_EQ(field->fieldWidth(), 28);
    EXPECT_EQ(field->strAt(0), "");
    const double moment = 3.5e9;
    const std::string text = TimeStamp::convertToStrClass(&moment);
    field->str(text.c_str());
    auto* value = static_cast<Container*>(field->model());
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->isReal());
    EXPECT_DOUBLE_EQ(value->realValue(), moment);
    EXPECT_EQ(field->strAt(0), text);
    // Typed: the edit starts from the shown date; a text that is no date keeps the value.
    driver->setFocus(field);
    EXPECT_EQ(field->editText(), text);
    field->killBuffer();
    feed({{"not a date\r"}});
    driver->setFocus(nullptr);
    EXPECT_FALSE(reporter.reports.empty());
    reporter.reports.clear();
    EXPECT_DOUBLE_EQ(value->realValue(), moment);
}

// The text shows quoted, so blanks at its ends stay visible; a quoted text typed is
// stored plain.
TEST_F(TSAndQStringFieldTest, AQuotedTextFieldShowsAndReadsQuotedText) {
    QStringField* field = QStringField::new_();
    field->privateModel(textScalar("  "));
    place(field, {10, 10}, {200, 20});
    driver->setFocus(nullptr);
    EXPECT_EQ(field->strAt(0), "\"  \"");
    EXPECT_EQ(field->unQuotedStr(), "  ");
    auto* value = static_cast<Container*>(field->model());
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{"\"\"", ""}, Case{"\"a\\nb\"", "a\nb"}, Case{"\"say \\\"hi\\\"\"", "say \"hi\""}}) {
        driver->setFocus(field);
        EXPECT_EQ(field->editText(), field->strAt(0));
        field->killBuffer();
        feed({{c.typed}, {"\r"}});
        driver->setFocus(nullptr);
        EXPECT_STREQ(value->str(), c.stored) << c.typed;
        EXPECT_EQ(field->unQuotedStr(), c.stored);
    }
    EXPECT_TRUE(reporter.reports.empty());
}

}  // namespace
}  // namespace qel
