// Merging a program, as a user does: File > Merge, the file's name typed into the dialog
// and Return, a click where the merged objects are to stand. The objects appear there
// beside the program's own and are saved with them. Run once without a window manager
// and once under twm.

#include <chrono>
#include <string>
#include <thread>

#include "app/tests/walkthrough/walkthrough.h"

namespace qel {

const char* runningProgram();
const char* layoutlessProgram();

namespace {

// The program on the command line: a For Count feeding a Formula feeding an
// AlphaNumeric, nothing below them. The merged For Count and Stop are put down there.
constexpr Point fileTitle{19, 10};
// New, Open, then Merge.
constexpr size_t mergeEntryRow = 2;
constexpr Point mergePlace{150, 250};
constexpr Box mergePlaceBox{140, 240, 160, 40};

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

class MergeAProgram : public Walkthrough {
protected:
    std::string programSource() const override { return runningProgram(); }
};

TEST_P(MergeAProgram, TheMergedObjectsStandWhereClickedAndAreSavedWithTheProgram) {
    const std::string merged = folder_.write("merged.qel", fileText(layoutlessProgram()));
    const Picture start = settled();
    ASSERT_EQ(start.count(mergePlaceBox, frameBodyColor), 0) << "the place is not empty";
    Picture open;
    const Box menu = chooseFromMenu(start, fileTitle, mergeEntryRow, "file-menu", open);
    settledWhen([&](const Picture& s) { return s.crop(menu) != open.crop(menu); }, "merge-dialog");
    xdotool({"type", "--delay", "20", merged});
    key("Return");
    // The objects follow the pointer until the click puts them down.
    moveTo({mergePlace.x - 10, mergePlace.y - 10});
    moveTo(mergePlace);
    settled();
    click(mergePlace);
    settledWhen([&](const Picture& s) { return s.count(mergePlaceBox, frameBodyColor) > 200; }, "merged");

    key("ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (occurrences(fileText(program_), "FORCOUNT") < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string saved = fileText(program_);
    EXPECT_EQ(occurrences(saved, "FORCOUNT"), 2) << saved;
    EXPECT_EQ(occurrences(saved, "EXITPROCESS"), 1) << saved;
    EXPECT_EQ(occurrences(saved, "FORMULA"), 1) << saved;
}

INSTANTIATE_TEST_SUITE_P(Screen, MergeAProgram, ::testing::Values(false, true), screenName);

}  // namespace qel
