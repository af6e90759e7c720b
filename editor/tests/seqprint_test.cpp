#include <gtest/gtest.h>

#include <string>

#include "editor/listview.h"
#include "editor/psequencer.h"
#include "kinds/sequencer.h"
#include "toolkit/tests/paperdriver.h"

namespace qel {
namespace {

// "Print Trans" puts the highlighted transaction's dialog on a page under a caption.
class SequencerPrint : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        seq = static_cast<Sequencer*>(Sequencer::new_());
        seq->name("Tests");
        for (const char* t : {"test1 LOGEN TESTEX:a \tRANGEEX: 0 LE .5 LE 1 \t", "volts TESTEX:v \tLIMITEX: 3 GT 4 \t"})
            seq->addTransStr(t);
        view = PSequencer::new_();
        view->model(seq);
        view->outsideOrigin({10, 10});
        view->setDefaultExtent();
        view->attachTo(driver);
    }
    void TearDown() override {
        view->removeFromSuperView();
        view->free();
        seq->free();
        PSequencer::freeTransDialog();
        PrintingTest::TearDown();
    }
    Sequencer* seq = nullptr;
    PSequencer* view = nullptr;
};

TEST_F(SequencerPrint, TheHighlightedTransactionsDialogIsPrintedUnderItsCaption) {
    view->listView()->highlight(1);
    ASSERT_TRUE(view->printTransAllowed());
    view->printTrans();
    ASSERT_EQ(Paper::pages.size(), 1u);
    const Page& page = Paper::pages[0];
    const std::string caption = "'Sequencer Name: Tests, Transaction Number: 2'";
    std::size_t at = page.size();
    for (std::size_t k = 0; k < page.size(); ++k)
        if (page[k].rfind(caption, 0) == 0) at = k;
    ASSERT_LT(at, page.size()) << ::testing::PrintToString(page);
    // The dialog, drawn as it shows the transaction, follows its caption.
    ASSERT_LT(at + 1, page.size());
    EXPECT_EQ(page[at + 1].rfind("box", 0), 0u) << page[at + 1];
}

// The empty line after the last transaction has nothing to print.
TEST_F(SequencerPrint, TheEmptyLinePrintsNothing) {
    view->listView()->highlight(2);
    EXPECT_FALSE(view->printTransAllowed());
    view->printTrans();
    EXPECT_TRUE(Paper::pages.empty());
}

}  // namespace
}  // namespace qel
