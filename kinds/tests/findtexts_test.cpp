#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/symbolicexpr.h"
#include "kinds/formula.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/rootcontext.h"
#include "model/tests/everyhit.h"

namespace qel {
namespace {

class FindKindTexts : public KindTest {};

// Find reaches what a kind keeps outside its properties: a constant's value as saved
// (a quoted text unescaped), a selection's entries, a file object's file name, a
// socket's and a DDE object's settings with their labels.
TEST_F(FindKindTexts, EachKindOffersItsOwnTexts) {
    struct Case {
        const char* file;
        const char* object;
        const char* search;
        const char* hitText;
    };
    const Case cases[] = {
        {"constants.qel", "Integer", "42", "42"},
        {"constants.qel", "Text", "\"quoted\"", "tab\there \"quoted\" back\\slash"},
        {"constants.qel", "Choice", "Hig", "High"},
        {"controls.qel", "Pick", "item 1", "Item 1"},
        {"tofilename.qel", "To File", "myfile", "myFile"},
        {"socketpeer.qel", nullptr, "127.0.0.1", "127.0.0.1"},
        {"socketpeer.qel", nullptr, "Connect port", "Connect port"},
        {"dde.qel", nullptr, "sheet1", "Sheet1"},
        {"dde.qel", nullptr, "Topic", "Topic"},
    };
    for (const Case& c : cases) {
        RootContext* program = load(c.file);
        ASSERT_NE(program, nullptr) << c.file;
        EveryHitSearch search(c.search);
        program->findUsing(&search.finder, nullptr, nullptr, nullptr);
        const NPortDevice* expected = c.object ? deviceNamed(program, c.object) : program->deviceAt(0);
        ASSERT_NE(expected, nullptr) << c.object;
        bool found = false;
        for (const auto& hit : search.hits.hits) found = found || (hit.object == expected && hit.text == c.hitText);
        EXPECT_TRUE(found) << c.file << ": \"" << c.search << "\" did not find \"" << c.hitText << "\"";
    }
}

// A formula is found by the lines it holds now: once searched, a line changed in place
// is found by its new text and no longer by its old.
TEST_F(FindKindTexts, AFormulaIsFoundByTheLinesItHoldsNow) {
    RootContext* program = load("formula.qel");
    ASSERT_NE(program, nullptr);
    auto* mix = static_cast<Formula*>(deviceNamed(program, "Mix"));
    ASSERT_NE(mix, nullptr);
    auto hitTexts = [&](const char* text) {
        EveryHitSearch search(text);
        mix->findUsing(&search.finder, nullptr, nullptr, nullptr);
        std::vector<std::string> texts;
        for (const auto& hit : search.hits.hits) texts.push_back(hit.text);
        return texts;
    };
    EXPECT_EQ(hitTexts("sum("), (std::vector<std::string>{"Total = sum(A)*B;"}));
    mix->expression()->storeTextAt("Total = mean(A)*B;", 1);
    EXPECT_EQ(hitTexts("sum("), (std::vector<std::string>{}));
    EXPECT_EQ(hitTexts("mean("), (std::vector<std::string>{"Total = mean(A)*B;"}));
}

}  // namespace
}  // namespace qel
