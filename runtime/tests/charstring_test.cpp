#include <gtest/gtest.h>

#include <string>

#include "runtime/charstring.h"

namespace qel {
namespace {

// Texts either side of the length held in the object itself, and none.
const char* const texts[] = {"", "a", "sixsix", "sevens7", "eight888", "a text much longer than any held inline", nullptr};

std::string shown(const char* text) { return text ? "\"" + std::string(text) + "\"" : "nil"; }

}  // namespace

TEST(CharStrings, KeepACopyOfTheirTextWhateverItsLength) {
    for (const char* text : texts) {
        std::string given = text ? text : "";
        CharString* s = CharString::new_()->str(text ? given.c_str() : nullptr);
        given.assign(given.size(), 'x');
        EXPECT_EQ(shown(s->str()), shown(text));
        s->free();
    }
}

// Every length of a text, held inline and apart: the copy ends where it was told to,
// whatever follows, and replaces whatever the string held before.
TEST(CharStrings, KeepTheFirstCharactersTheyAreGiven) {
    const std::string text = "abcdefghijklmnopqrstuvwxyz";
    for (const char* before : texts)
        for (std::size_t n = 0; n <= text.size(); ++n) {
            CharString* s = CharString::new_()->str(before);
            s->strLength(text.c_str(), n);
            EXPECT_EQ(shown(s->str()), shown(text.substr(0, n).c_str())) << "after " << shown(before);
            s->free();
        }
}

TEST(CharStrings, TakeEveryOtherTextInTurn) {
    CharString* s = CharString::new_();
    for (const char* from : texts)
        for (const char* to : texts) {
            s->str(from)->str(to);
            EXPECT_EQ(shown(s->str()), shown(to)) << "after " << shown(from);
        }
    s->free();
}

TEST(CharStrings, TakeTheirOwnTextAgain) {
    for (const char* text : texts) {
        CharString* s = CharString::new_()->str(text);
        s->str(s->str());
        EXPECT_EQ(shown(s->str()), shown(text));
        s->free();
    }
}

TEST(CharStrings, CopiesKeepTheirTextWhenTheOriginalChangesOrGoes) {
    for (const char* text : texts) {
        CharString* s = CharString::new_()->str(text);
        auto* twin = static_cast<CharString*>(s->copy());
        s->str("changed after the copy");
        EXPECT_EQ(shown(twin->str()), shown(text));
        s->free();
        EXPECT_EQ(shown(twin->str()), shown(text));
        twin->free();
    }
}

}  // namespace qel
