/*
 * Checks string arrays and two kinds built on them, an editable text of lines and a queue with a
 * size limit, through their public calls. The fixture creates objects and temporary files and
 * lists both, and its tear-down disposes of them, so a test that stops early leaves none of them
 * behind. Contents are compared as vectors of std::string, and raised errors by code and message.
 * A dependent with a counter shows how many notifications an operation sends. Many tests run a
 * table of cases, with a new object for each row.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/editmodel.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/allocationfailures.h"
#include "runtime/testsupport/raised.h"

namespace qel {

// Counts the notifications it receives.
class TextWatcher : public DepObject {
    QEL_CLASS(TextWatcher, DepObject)
public:
    // Ignores who changed and why, so each call counts as one update.
    void updateBecauseChangedAt(Object*, Change, int) override { ++updates; }
    int updates = 0;
};

QEL_DEFINE_CLASS(TextWatcher, nullptr);

namespace {

using Texts = std::vector<std::string>;

// Owns what a test creates. Google Test builds a new fixture for each test, so both lists start
// empty and no object passes from one test to the next.
class TextArrays : public ::testing::Test {
protected:
    // Runs after a failed test too. Objects are freed in the order of their creation, so an array
    // goes before a watcher that was made after it.
    void TearDown() override {
        for (Object* obj : owned) obj->free();
        for (const auto& path : files) std::filesystem::remove(path);
        errClear();
    }
    // Creates an object and hands its ownership to the fixture, so a test must not free the result
    // itself.
    template <class X>
    X* make(const Texts& texts = {}) {
        X* a = X::new_();
        // The test must be made at compile time: a TextWatcher has no addStr, so a plain if would
        // not compile for it. Texts given for such a class are ignored.
        if constexpr (std::is_base_of_v<StrArray, X>)
            for (const auto& t : texts) a->addStr(t.c_str());
        owned.push_back(a);
        return a;
    }
    // Writes the contents to a new temporary file and answers its path. The process id keeps
    // parallel runs apart, and the number of files so far keeps the files of one test apart.
    std::string file(const std::string& contents) {
        const auto path = std::filesystem::temp_directory_path() /
                          ("strarray_test_" + std::to_string(getpid()) + "_" + std::to_string(files.size()));
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anyone reads it. Binary mode keeps the line feeds as given.
        std::ofstream(path, std::ios::binary) << contents;
        files.push_back(path.string());
        return path.string();
    }
    // Copies the texts out for comparison. A nil entry becomes a marker, because a std::string
    // can't be built from a null pointer; a real text with the same characters would look alike.
    static Texts texts(const StrArray* a) {
        Texts v;
        for (int i = 0; i < a->size(); ++i) v.emplace_back(a->strAt(i) ? a->strAt(i) : "<nil>");
        return v;
    }
    // An object that doesn't come from make, such as the result of copy(), has to be added here by
    // the test.
    std::vector<Object*> owned;
    std::vector<std::string> files;
};

TEST_F(TextArrays, GrowsByDoublingFromTenAndTracksTheLongestText) {
    auto* a = make<StrArray>();
    EXPECT_EQ(a->capacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 11; ++i) {
        // The fifth text is the longest, so the width must survive the six shorter ones added
        // after it.
        a->addStr(std::string(i == 4 ? 17 : 3, 'x').c_str());
        capacities.push_back(a->capacity());
    }
    // The first text brings room for 10, which lasts for ten texts; the eleventh doubles it to 20.
    EXPECT_EQ(capacities, (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20}));
    EXPECT_EQ(a->maxWidth(), 17);
    EXPECT_EQ(a->size(), 11);
    EXPECT_EQ(a->curNumElements(), 11);
}

TEST_F(TextArrays, AddsCopyOrAdoptTheirText) {
    auto* a = make<StrArray>();
    char buffer[] = "hello";
    // Comes from the runtime's own allocator because the array takes it over; the test doesn't
    // free it.
    char* adopted = sc_strdup("mine");
    a->addStr(buffer)->addStrLength("worldwide", 5)->addStrPtr(adopted);
    // Changing the buffer after the call shows that addStr took a copy: the array must still hold
    // "hello".
    buffer[0] = 'j';
    EXPECT_EQ(texts(a), (Texts{"hello", "world", "mine"}));
    EXPECT_EQ(a->strAt(2), adopted);

    auto* b = make<StrArray>({"x"});
    // A null array adds nothing, so the count is 1 + 3 = 4.
    b->addContentsOf(a)->addContentsOf(nullptr);
    EXPECT_EQ(b->size(), 4);
    // Equal texts at different addresses: the contents are copied, not shared between the two
    // arrays.
    EXPECT_NE(b->strAt(1), a->strAt(0));
}

TEST_F(TextArrays, IndexesOutsideTheTextsRaise401) {
    auto* a = make<StrArray>({"a", "b"});
    // With one argument strAt reads, with two it replaces. Two texts allow 0 and 1, so 2 and -1
    // lie just outside either end.
    for (const auto& body : std::vector<std::function<void()>>{[&] { a->strAt(2); }, [&] { a->strAt("z", -1); }}) {
        const Raised r = raised(body);
        EXPECT_EQ(r.code, 401);
        // The comparison starts at the equals sign because the text before it names the index,
        // which differs between the two calls.
        EXPECT_EQ(r.message.substr(r.message.find('=')), "= [0..1])");
    }
}

TEST_F(TextArrays, StrAtReplacesWithACopyWithoutWideningMaxWidth) {
    auto* a = make<StrArray>({"ab", "c"});
    std::string longer = "longer text";
    // The new text has 11 characters but the width stays at 2, the length of the "ab" added first.
    // Replacing "ab" with nil doesn't lower it either.
    a->strAt(longer.c_str(), 1);
    longer[0] = 'X';
    a->strAt(nullptr, 0);
    EXPECT_EQ(texts(a), (Texts{"<nil>", "longer text"}));
    EXPECT_EQ(a->maxWidth(), 2);
}

// Removing duplicates also sorts, and it compares with case: "A" and "a" both stay, with capitals
// first. The last row tells the sorts apart, since an order with case would put "C" before "a".
TEST_F(TextArrays, SortsAndRemovesDuplicates) {
    const struct {
        Texts input;
        std::function<void(StrArray*)> op;
        Texts output;
    } cases[] = {
        {{"b", "a", "b"}, [](StrArray* a) { a->removeDuplicates(); }, {"a", "b"}},
        {{"A", "B", "a"}, [](StrArray* a) { a->removeDuplicates(); }, {"A", "B", "a"}},
        {{"b", "A", "a", "B", "b"}, [](StrArray* a) { a->removeDuplicates(); }, {"A", "B", "a", "b"}},
        {{"b", "A", "c"}, [](StrArray* a) { a->sort(); }, {"A", "b", "c"}},
        {{"b", "A", "c"}, [](StrArray* a) { a->sortCaseSensitive(); }, {"A", "b", "c"}},
        {{"b", "A", "c"}, [](StrArray* a) { a->sortCaseInsensitive(); }, {"A", "b", "c"}},
        {{"b", "a", "C"}, [](StrArray* a) { a->sortCaseInsensitive(); }, {"a", "b", "C"}},
    };
    for (const auto& c : cases) {
        auto* a = make<StrArray>(c.input);
        c.op(a);
        EXPECT_EQ(texts(a), c.output);
    }
    auto* withNil = make<StrArray>({"b", "x", "a"});
    withNil->strAt(nullptr, 1);
    // A nil entry sorts before every text; packContents then takes it out and closes the gap.
    withNil->sort();
    EXPECT_EQ(texts(withNil), (Texts{"<nil>", "a", "b"}));
    withNil->packContents();
    EXPECT_EQ(texts(withNil), (Texts{"a", "b"}));
}

TEST_F(TextArrays, Searches) {
    auto* a = make<StrArray>({"Alpha", "beta", "alpha", "gamma"});
    EXPECT_TRUE(a->containsStr("beta"));
    EXPECT_FALSE(a->containsStr("BETA"));
    EXPECT_TRUE(a->containsStrIgnoreCase("BETA"));
    // The same word gives different answers: the exact search passes "Alpha" at 0 and finds 2,
    // while the search without case stops at 0.
    EXPECT_EQ(a->offsetOfStr("alpha"), 2);
    EXPECT_EQ(a->offsetOfStrIgnoreCase("alpha"), 0);
    EXPECT_EQ(a->offsetOfStr("delta"), -1);
    EXPECT_EQ(a->offsetOfStrAnywhereMatchCase("mm"), 3);
    EXPECT_EQ(a->offsetOfStrAnywhereMatchCase("ALP"), -1);
}

// Only the first n characters count, and case is ignored. In the second row the search starts at
// 2, finds "r" there, goes on from the beginning and answers 0. A negative start is accepted too,
// and -1 means no match.
TEST_F(TextArrays, PrefixSearchWrapsAroundFromTheStart) {
    const struct {
        Texts texts;
        const char* prefix;
        int start, n, answer;
    } cases[] = {
        {{"abx", "q", "r", "abz"}, "ab", 2, 2, 3},
        {{"abx", "q", "r"}, "ab", 2, 2, 0},
        {{"abx", "q", "ABr"}, "ab", -5, 2, 0},
        {{"abx", "q", "ABr"}, "ab", 1, 2, 2},
        {{"abx", "q"}, "abz", 0, 3, -1},
        {{}, "a", 0, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(make<StrArray>(c.texts)->indexOfStrStartingWithStartIndexNumChars(c.prefix, c.start, c.n), c.answer)
            << c.prefix << " " << c.start;
}

TEST_F(TextArrays, ReadFromAppendsPiecesOfLinesWithTheirLineFeeds) {
    auto* a = make<StrArray>({"first"});
    const std::string longLine(350, 'x');
    EXPECT_EQ(a->readFrom(file("one\n\n" + longLine + "\nlast").c_str()), a);
    // A piece holds at most 299 characters, so the line of 350 gives 299 and then 51 with the line
    // feed. The last line had no line feed and gets none.
    EXPECT_EQ(texts(a), (Texts{"first", "one\n", "\n", std::string(299, 'x'), std::string(51, 'x') + "\n", "last"}));
    // A file that can't be opened gives nullptr instead of an error, and the six texts stay.
    EXPECT_EQ(a->readFrom("/nonexistent/dir/file.txt"), nullptr);
    EXPECT_EQ(a->size(), 6);
}

TEST_F(TextArrays, ReadFromClosesItsFileWhenAnAllocationFails) {
    // Counts the entries of /proc/self/fd, so it needs Linux. The listing itself holds a
    // descriptor open, but it does so in both counts and cancels out.
    const auto openFiles = [] {
        const std::filesystem::directory_iterator fds("/proc/self/fd");
        return std::distance(begin(fds), end(fds));
    };
    const std::string path = file("one\ntwo\nthree\n");
    const auto before = openFiles();
    expectEachAllocationFailureRaises([&] {
        // Owned holds the array because readFrom can end by raising, which would skip a free
        // written after it.
        Owned<StrArray> a(StrArray::new_());
        a->readFrom(path.c_str());
    });
    EXPECT_EQ(openFiles(), before);
}

TEST_F(TextArrays, AllStringsJoinsWithLineFeeds) {
    char* joined = make<StrArray>({"a", "", "bc"})->allStrings();
    // Line feeds stand between texts, not after the last, so the empty text shows as two in a row.
    EXPECT_STREQ(joined, "a\n\nbc");
    // The joined text belongs to the caller. An empty array answers nullptr, not an empty text, as
    // the next check shows.
    sc_free(joined);
    EXPECT_EQ(make<StrArray>()->allStrings(), nullptr);
}

TEST_F(TextArrays, ClearEmptiesAndNotifies) {
    auto* a = make<StrArray>({"abc"});
    auto* watcher = make<TextWatcher>();
    a->addDependent(watcher);
    a->clear();
    EXPECT_EQ(a->size(), 0);
    EXPECT_EQ(a->maxWidth(), 0);
    // Clearing drops the texts but keeps the ten slots for later use.
    EXPECT_EQ(a->capacity(), 10);
    EXPECT_EQ(watcher->updates, 1);
}

TEST_F(TextArrays, CopyOwnsItsOwnTexts) {
    auto* a = make<StrArray>({"one", "three"});
    auto* twin = static_cast<StrArray*>(a->copy());
    owned.push_back(twin);
    a->strAt("changed", 0);
    EXPECT_EQ(texts(twin), (Texts{"one", "three"}));
    EXPECT_EQ(twin->maxWidth(), 5);
    EXPECT_EQ(twin->dependents(), nullptr);
}

TEST_F(TextArrays, CapacityBelowTheCountDropsTheLastTexts) {
    auto* a = make<StrArray>({"a", "b", "c"});
    // Lowering the capacity cuts from the end, so "c" is lost. Raising it again doesn't bring it
    // back, and "d" takes its place.
    a->capacity(2);
    EXPECT_EQ(texts(a), (Texts{"a", "b"}));
    a->capacity(4)->addStr("d");
    EXPECT_EQ(texts(a), (Texts{"a", "b", "d"}));
}

// An array without texts has no slots yet and counts its instance alone. After that, texts and
// slots count in whole heap blocks, so the sum is larger than the bytes they hold.
TEST_F(TextArrays, AllocatedSizeCountsTextsAndSlotsInHeapBlocks) {
    const std::size_t own = StrArray::classRecord()->instanceSize();
    EXPECT_EQ(make<StrArray>()->allocatedSize(), own);
    auto* a = make<StrArray>({"a", std::string(20, 'x')});
    EXPECT_EQ(a->allocatedSize(), own + 16 + 32 + 48);
}

// Uses the same fixture under another name, so that the tests of the edit model are grouped and
// can be filtered apart.
class EditModels : public TextArrays {};

// Offsets are brought into the text: 99 inserts at the end like 3, and -1 at the start. The width
// grows from 3 to 5.
TEST_F(EditModels, InsertTextAtAnOffset) {
    const struct {
        int offset;
        const char* result;
    } cases[] = {{99, "abcXY"}, {-1, "XYabc"}, {1, "aXYbc"}, {3, "abcXY"}};
    for (const auto& c : cases) {
        auto* m = make<EditModel>({"abc"});
        EXPECT_FALSE(m->modified());
        m->atOffsetInsert(0, c.offset, "XY");
        EXPECT_EQ(texts(m), (Texts{c.result})) << c.offset;
        EXPECT_EQ(m->maxWidth(), 5);
        EXPECT_TRUE(m->modified());
    }
}

TEST_F(EditModels, InsertAtTheLineAfterTheLastAppendsALine) {
    auto* m = make<EditModel>({"a"});
    m->atOffsetInsert(1, 5, "new")->atOffsetInsertChar(1, 0, '>');
    EXPECT_EQ(texts(m), (Texts{"a", ">new"}));
    // A nil line is treated as an empty one, so offset 3 becomes 0.
    m->strAt(nullptr, 0);
    m->atOffsetInsert(0, 3, "filled");
    EXPECT_EQ(texts(m), (Texts{"filled", ">new"}));
    const Raised r = raised([&] { m->atOffsetInsert(3, 0, "x"); });
    EXPECT_EQ(r.code, 401);
    EXPECT_EQ(r.message, "Value 3 out of bounds (valid range = [0..2])");
}

// A cut at zero or below empties the line, and the width falls to the 2 of "xy". A cut past the
// end changes nothing. None of these marks the model as modified.
TEST_F(EditModels, ClearAfterCutsLinesAndRecomputesTheWidth) {
    const struct {
        int n;
        const char* result;
        int width;
    } cases[] = {{-1, "", 2}, {0, "", 2}, {3, "abc", 3}, {5, "abcde", 5}, {9, "abcde", 5}};
    for (const auto& c : cases) {
        auto* m = make<EditModel>({"abcde", "xy"});
        m->atClearAfter(0, c.n);
        EXPECT_EQ(texts(m)[0], c.result) << c.n;
        EXPECT_EQ(m->maxWidth(), c.width) << c.n;
        EXPECT_FALSE(m->modified());
    }
    auto* m = make<EditModel>({"a"});
    // Unlike an insertion, a cut needs an existing line, so an index equal to the count raises.
    EXPECT_EQ(raised([&] { m->atClearAfter(1, 0); }).code, 401);
}

TEST_F(EditModels, InsertAndDeleteLines) {
    auto* m = make<EditModel>({"a", "b"});
    // Each index refers to the lines as they stand at that call: 3 is the end once "first" is in,
    // and 2 then falls between "a" and "b".
    m->atInsert(0, "first")->atInsert(3, "end")->atInsert(2, "mid");
    EXPECT_EQ(texts(m), (Texts{"first", "a", "mid", "b", "end"}));
    EXPECT_EQ(m->maxWidth(), 5);
    m->deleteAt(0);
    EXPECT_EQ(texts(m), (Texts{"a", "mid", "b", "end"}));
    EXPECT_EQ(m->maxWidth(), 3);
    EXPECT_FALSE(m->modified());
    // With four lines an insertion may go up to 4, but a deletion only up to 3.
    EXPECT_EQ(raised([&] { m->atInsert(5, "x"); }).code, 401);
    EXPECT_EQ(raised([&] { m->deleteAt(4); }).code, 401);
}

// Offsets count bytes, yet a deletion takes the whole UTF-8 character, two or three bytes in these
// rows. At or past the end the next line is joined on, and that alone sets the modified flag. The
// end of the last line and a negative offset leave the text as it is.
TEST_F(EditModels, DeleteCharRemovesWholeCharactersOrJoinsLines) {
    const struct {
        Texts lines;
        int line, offset;
        Texts result;
        bool modified;
    } cases[] = {
        {{"abc"}, 0, 1, {"ac"}, false},
        {{"a\xC3\xA9z"}, 0, 1, {"az"}, false},
        {{"a\xE2\x82\xAC"}, 0, 1, {"a"}, false},
        {{"ab", "cd"}, 0, 2, {"abcd"}, true},
        {{"ab", "cd"}, 0, 7, {"abcd"}, true},
        {{"ab", "cd"}, 1, 2, {"ab", "cd"}, false},
        {{"ab"}, 0, -1, {"ab"}, false},
    };
    for (const auto& c : cases) {
        auto* m = make<EditModel>(c.lines);
        m->deleteCharAtOffset(c.line, c.offset);
        EXPECT_EQ(texts(m), c.result) << c.lines[0] << " " << c.offset;
        EXPECT_EQ(m->modified(), c.modified);
    }
    auto* m = make<EditModel>({"abcd", "x"});
    m->deleteCharAtOffset(0, 0);
    EXPECT_EQ(m->maxWidth(), 3);
}

// A line feed ends a line and doesn't start another, so "a\n" is one line and an empty text gives
// none.
TEST_F(EditModels, ReadFromStrSplitsAtLineFeeds) {
    const struct {
        const char* text;
        Texts lines;
        int width;
    } cases[] = {
        {"a\n\nb", {"a", "", "b"}, 1},
        {"a\n", {"a"}, 1},
        {"", {}, 0},
        {"\n", {""}, 0},
        {"one\nthree", {"one", "three"}, 5},
    };
    for (const auto& c : cases) {
        auto* m = make<EditModel>({"old line that is long"});
        // Marks the model as modified first, so that the check below proves the reading resets the
        // flag. The watcher is added afterwards and misses this change.
        m->atOffsetInsert(0, 0, "x");
        auto* watcher = make<TextWatcher>();
        m->addDependent(watcher);
        m->readFromStr(c.text);
        EXPECT_EQ(texts(m), c.lines) << c.text;
        EXPECT_EQ(m->maxWidth(), c.width);
        EXPECT_FALSE(m->modified());
        EXPECT_EQ(watcher->updates, 2);
    }
}

TEST_F(EditModels, ReadFromReplacesTheLines) {
    auto* m = make<EditModel>({"old"});
    EXPECT_EQ(m->readFrom(file("x\nyz\n").c_str()), m);
    // Unlike the plain array, the model replaces its old lines and drops the line feeds.
    EXPECT_EQ(texts(m), (Texts{"x", "yz"}));
    EXPECT_EQ(m->maxWidth(), 2);

    std::string big;
    for (int i = 0; i < 2000; ++i) big += std::to_string(100000 + i) + "\n";
    m->readFrom(file(big).c_str());
    // Stops the test here on a wrong count, because the next line reads the last index, 1999.
    ASSERT_EQ(m->size(), 2000);
    EXPECT_STREQ(m->strAt(1999), "101999");
}

// An index equal to the count appends. An empty file inserts nothing but still sets the flag and
// notifies, and several lines give one notification, not one each.
TEST_F(EditModels, ReadFromInsertAtLineInsertsEveryLine) {
    const struct {
        const char* contents;
        int line;
        Texts result;
    } cases[] = {
        {"p\nq", 1, {"a", "p", "q", "b"}},
        {"p\nq\n", 2, {"a", "b", "p", "q"}},
        {"", 0, {"a", "b"}},
        {"\n", 0, {"", "a", "b"}},
    };
    for (const auto& c : cases) {
        auto* m = make<EditModel>({"a", "b"});
        auto* watcher = make<TextWatcher>();
        m->addDependent(watcher);
        m->readFromInsertAtLine(file(c.contents).c_str(), c.line);
        EXPECT_EQ(texts(m), c.result) << c.contents;
        EXPECT_TRUE(m->modified());
        EXPECT_EQ(watcher->updates, 1);
    }
    auto* m = make<EditModel>({"a"});
    EXPECT_EQ(raised([&] { m->readFromInsertAtLine(file("p\n").c_str(), 2); }).code, 401);
    EXPECT_EQ(texts(m), (Texts{"a"}));
}

// Where the plain array answers nullptr, the model raises 700. The message doesn't repeat the
// path, and the old lines stay because the failure comes before they are touched.
TEST_F(EditModels, UnreadableFilesRaiseTheTranslatedErrno) {
    auto* m = make<EditModel>({"kept"});
    for (const auto& body : std::vector<std::function<void()>>{
             [&] { m->readFrom("/nonexistent/dir/file.txt"); },
             [&] { m->readFromInsertAtLine("/nonexistent/dir/file.txt", 0); }}) {
        const Raised r = raised(body);
        EXPECT_EQ(r.code, 700);
        EXPECT_EQ(r.message.find("nonexistent"), std::string::npos);
    }
    EXPECT_EQ(texts(m), (Texts{"kept"}));
}

TEST_F(TextArrays, FifoKeepsTheNewestTexts) {
    auto* f = make<StrFifo>();
    EXPECT_EQ(f->maxElements(), 50);
    f->maxElements(2);
    // The third text exceeds the limit of 2, so the oldest, "a", is dropped.
    f->addStr("a")->addStr("b")->addStrLength("cdef", 1);
    EXPECT_EQ(texts(f), (Texts{"b", "c"}));

    auto* watcher = make<TextWatcher>();
    f->addDependent(watcher);
    // Setting the limit it already has sends no notification; the lower limit below drops "b" and
    // sends one.
    f->maxElements(2);
    EXPECT_EQ(watcher->updates, 0);
    f->maxElements(1);
    EXPECT_EQ(texts(f), (Texts{"c"}));
    EXPECT_EQ(watcher->updates, 1);

    auto* copy = static_cast<StrArray*>(make<StrArray>({"x", "y", "z"})->copy());
    owned.push_back(copy);
    // Bulk adding keeps to the limit as well: of three texts the last one stays.
    f->addContentsOf(copy);
    EXPECT_EQ(texts(f), (Texts{"z"}));
}

}  // namespace
}  // namespace qel
