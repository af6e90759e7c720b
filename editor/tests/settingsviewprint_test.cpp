/*
 * Prints frames with an open settings view and checks which texts reach the paper. The fixture
 * swaps the usual test driver for a PaintingScreen, whose print driver is a PaintedPaper; that
 * paper draws each page into its log and gathers the texts in a static list. Each table row opens
 * a different kind of object in a frame, prints it and compares the list with the texts expected.
 * A last test works on a copied view directly, checking that its fields are separate yet edit the
 * same object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/genfield.h"
#include "editor/pdde.h"
#include "editor/piopath.h"
#include "editor/pshellesc.h"
#include "editor/ptfdataset.h"
#include "editor/ptffile.h"
#include "editor/ptfnpipe.h"
#include "editor/ptfsock.h"
#include "editor/tests/frametesting.h"
#include "kinds/dde.h"
#include "kinds/pcesc.h"
#include "kinds/tfdataset.h"
#include "kinds/tffile.h"
#include "kinds/tfnpipe.h"
#include "kinds/tfsock.h"
#include "kinds/uxesc.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/sockstrm.h"
#include "toolkit/tests/paperdriver.h"

namespace qel {

// Paper that paints each page as a printer does and keeps the texts drawn on it.
class PaintedPaper : public Paper {
    QEL_CLASS(PaintedPaper, Paper)
public:
    // Static because the paper is created inside the printing code and the tests never hold it.
    // Texts from successive pages and prints add up until someone clears the list.
    static std::vector<std::string> texts;
    // The screen's metrics.
    bool fontExtentOfPFONTEXTENT(FontIndex, FontExtent* e) override {
        *e = {10, 3, 2};
        return true;
    }
    // The log is emptied first so that only this page's drawing is gathered. A text starts at
    // offset 6, after the opening quote, and runs to the next quote followed by a space: in "text
    // 'date' 3 4" that quote is at 10, which gives 4 characters, "date". A text that itself holds
    // a quote and a space is cut there.
    void paintPage() {
        log.clear();
        displayOnAtSize(*this, outsideOrigin(), outsideExtent());
        for (const std::string& line : log)
            if (line.rfind("text '", 0) == 0) texts.push_back(line.substr(6, line.find("' ", 6) - 6));
    }
};

// Stands in for the screen so that printing gets a PaintedPaper, which takes over the screen's own
// colour and font tables.
class PaintingScreen : public WidgetDriver {
    QEL_CLASS(PaintingScreen, WidgetDriver)
public:
    DispDriver* createPrintDriver() override {
        PaintedPaper* p = PaintedPaper::new_();
        p->extent({600, 733});
        p->colorTable(colorTable());
        p->fontTable(fontTable());
        p->clearErasedFlag();
        return p;
    }
};

std::vector<std::string> PaintedPaper::texts;
// Registers paintPage under the name renderPage. Nothing here calls paintPage directly, so it is
// reached through that name, and changing the string would leave the list of texts empty.
QEL_DEFINE_CLASS(PaintedPaper, nullptr, QEL_METHOD("renderPage", &PaintedPaper::paintPage));
QEL_DEFINE_CLASS(PaintingScreen, nullptr);

namespace {

class SettingsViewPrint : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The base fixture has already installed a driver. It is replaced before a test opens a
        // frame, and the new one is given the same owner before it is initialized.
        driver->free();
        driver = static_cast<LoopDriver*>(PaintingScreen::new_()->install({640, 480}));
        driver->owner(owner);
        driver->initializeScreenDriver();
        PaintedPaper::texts.clear();
    }
    void TearDown() override {
        FrameTest::TearDown();
        SockStrm::closeAndRemovePaths();
        PIOPath::freeSharedTransDialog();
    }
    // The object in a frame that shows view v open.
    DevCarrier* openIn(NPortDevice* m, View* v) {
        made.push_back(m);
        DevCarrier* f = frame(m, {10, 10}, {420, 260});
        // The view gets its object before the frame opens it, and the frame is switched to its
        // open view last, as that is the state the printed copy has to reproduce.
        v->model(m);
        f->openView(v);
        f->setClientView(clientOpen);
        return f;
    }
    TempFolder folder;
};

// The open function runs only when its row is reached, and shown lists texts that must appear, not
// everything on the page.
struct PrintCase {
    const char* kind;
    std::function<DevCarrier*()> open;
    std::vector<std::string> shown;
};

// A printed frame is a copy of it: the copy of the open view must hold copies of its
// rows, fields and list, not an empty group.
TEST_F(SettingsViewPrint, APrintedFrameShowsTheOpenViewsSettingsAndTransactions) {
    const PrintCase cases[] = {
        {"socket",
         [this] {
             auto* m = static_cast<TFSock*>(TFSock::new_());
             m->hostName("meter.lab");
             m->addTransStr("WRITE TEXT a EOL");
             return openIn(m, PTFSock::new_());
         },
         {"Connect Port", "Host Name:", "Timeout:", "5001", "meter.lab", "WRITE TEXT a EOL"}},
        {"named pipe",
         [this] { return openIn(TFNPipe::new_(), PTFNPipe::new_()); },
         {"Write Pipe", "Read Pipe", "/tmp/write_pipe"}},
        {"DDE",
         [this] {
             auto* m = static_cast<DDE*>(DDE::new_());
             m->appName("Sheets");
             return openIn(m, PDDE::new_());
         },
         {"Application:", "Topic:", "Sheets"}},
        {"Execute Program (UNIX)",
         [this] {
             auto* m = static_cast<UXEsc*>(UXEsc::new_());
             m->commandStr("date");
             return openIn(m, PShellEsc::new_());
         },
         {"Shell:", "Prog with params:", "date"}},
        {"Execute Program (PC)",
         [this] {
             auto* m = static_cast<PCEsc*>(PCEsc::new_());
             m->commandStr("notepad");
             return openIn(m, PPCEsc::new_());
         },
         {"Run Style:", "Working directory:", "Normal", "notepad"}},
        {"To File",
         [this] {
             auto* m = static_cast<TFFile*>(TFFile::new_());
             m->fileNameDirection(folder.file("out.txt").c_str(), TFFile::Append);
             m->addTransStr("WRITE TEXT b EOL");
             return openIn(m, PToFile::new_());
         },
         {"To File:", "Clear File At PreRun & Open", "WRITE TEXT b EOL"}},
        {"From Data Set",
         [this] {
             auto* m = static_cast<FromDataSet*>(FromDataSet::new_());
             m->fileNameDirection(folder.file("records.txt").c_str(), TFFile::ReadFile);
             return openIn(m, PFromDataSet::new_());
         },
         {"From DataSet:", "Get records:", "Search Specifier: (eg: Rec.A<10)"}},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The list is shared by all rows, so without this a text left by an earlier row could
        // satisfy a later one.
        PaintedPaper::texts.clear();
        c.open()->printObject();
        // A superset is enough: the frame may draw other texts of its own without failing the row.
        EXPECT_THAT(PaintedPaper::texts, testing::IsSupersetOf(c.shown));
    }
}

// The copy's fields are its own and tell the copy their edits, which reach the object.
TEST_F(SettingsViewPrint, ACopysFieldsEditTheObjectThroughTheCopy) {
    auto* m = static_cast<TFSock*>(TFSock::new_());
    m->hostName("meter.lab");
    DevCarrier* f = openIn(m, PTFSock::new_());
    auto* v = static_cast<PTFSock*>(f->openView());
    // The copy is released when the test body ends, before the fixture's teardown deals with the
    // frame and the object it refers to.
    Owned<PTFSock> twin(static_cast<PTFSock*>(v->copy()));
    ASSERT_NE(twin->hostField(), nullptr);
    EXPECT_NE(twin->hostField(), v->hostField());
    EXPECT_TRUE(twin->hostField()->isDescendentOf(twin.get()));
    EXPECT_EQ(twin->transactionView()->model(), m);
    EXPECT_EQ(PSettingsTrans::textOf(twin->hostField()), "meter.lab");
    twin->hostField()->str("scope.lab");
    // Setting the text alone does not report an edit; this message does. It goes to the copy,
    // which writes "scope.lab" into the object both views share.
    twin->hostField()->sendDependentMessage();
    EXPECT_STREQ(m->hostName(), "scope.lab");
    // The object's change shows in both views.
    EXPECT_EQ(PSettingsTrans::textOf(v->hostField()), "scope.lab");
}

}  // namespace
}  // namespace qel
