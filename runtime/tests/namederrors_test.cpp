#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

std::string slotText(const char* text) {
    if (!text) return "<none>";
    return text == errorDetailSlot ? "<detail>" : text;
}

// Each condition once: a name and a set of texts belong to one row only; every row raises
// a number of the catalogue, and a row marked internal raises an internal number, so that
// it is shown as a serious error.
TEST(NamedErrorCatalogue, RowsAreUniqueAndTheirNumbersCatalogued) {
    ASSERT_GT(namedErrorCount, 0u);
    std::set<std::string> names;
    std::set<std::tuple<std::string, std::string, std::string>> texts;
    for (std::size_t i = 0; i < namedErrorCount; ++i) {
        const NamedErrorRow& row = namedErrorTable[i];
        EXPECT_TRUE(names.insert(row.name).second) << "name twice: " << row.name;
        // A row that shows texts says something of its own, not only what the raise gives it.
        const bool anyText = std::any_of(std::begin(row.texts), std::end(row.texts), [](const char* t) { return t; });
        const bool ownText = std::any_of(std::begin(row.texts), std::end(row.texts),
                                         [](const char* t) { return t && t != errorDetailSlot; });
        EXPECT_EQ(ownText, anyText) << row.name << " has only the raise's details";
        EXPECT_TRUE(texts.insert({slotText(row.texts[0]), slotText(row.texts[1]), slotText(row.texts[2])}).second)
            << row.name << " repeats another row's texts";
        const ErrorText* numbered = errorRowFor(row.number);
        ASSERT_NE(numbered, nullptr) << row.name << " raises " << row.number << ", which the catalogue lacks";
        if (row.kind == ErrorKind::internal) {
            EXPECT_EQ(numbered->kind, ErrorKind::internal) << row.name;
        }
        EXPECT_EQ(&namedErrorRow(static_cast<NamedError>(i)), &row);
    }
}

class NamedErrors : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(NamedErrors, AnInternalRowIsRaisedAsAFaultOfQel) {
    StrArray* source = StrArray::new_();
    EXPECT_EQ(raisedCode([&] { raiseNamed(source, NamedError::declaredVarMissing, "X"); }), 999);
    EXPECT_STREQ(errorState.errorMessageBuffer, "Internal Error:  Declared var Xdoes not exist");
    EXPECT_EQ(errorState.errorSource, source);
    EXPECT_EQ(errorInfoLines(), std::vector<std::string>{internalFaultInfo});
    source->free();
}

TEST_F(NamedErrors, ARowAUserCanReachHasNoFaultLine) {
    const Raised r = raised([] { errNamed(NamedError::unknownEnumWord, "Sideways"); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:  Cannot find enum str:Sideways");
    EXPECT_TRUE(errorInfoLines().empty());
    EXPECT_STREQ(errorState.errorSourceClassName, "_Object");
}

// Details fill the slots in turn, numbers as decimal texts; a slot with no detail stays empty.
TEST_F(NamedErrors, DetailsFillTheSlotsInTurn) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        const char* message;
    } cases[] = {
        {"text then number", [] { errNamed(NamedError::assignNameBadScope, "A", 7); },
         "Internal Error:  in = lhs nameConst, bad NS typeA7"},
        {"detail first", [] { errNamed(NamedError::functionNotImplementedFor, "fft", "Text"); },
         "Internal Error:  fft function not yet implemented in Text"},
        {"negative number", [] { errNamed(NamedError::unknownPinType, -2); }, "Internal Error:  unknown pin type -2"},
        {"missing detail", [] { errNamed(NamedError::declaredVarMissing); },
         "Internal Error:  Declared var does not exist"},
        {"nil detail", [] { errNamed(NamedError::noFieldNamed, static_cast<const char*>(nullptr)); },
         "Internal Error:  no field named:"},
        {"no texts", [] { errNamed(NamedError::propertyHandlerMissing); }, "Internal Error:  "},
    };
    for (const Case& c : cases) {
        const Raised r = raised(c.raise);
        EXPECT_EQ(r.code, 999) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        errClear();
    }
}

}  // namespace
}  // namespace qel
