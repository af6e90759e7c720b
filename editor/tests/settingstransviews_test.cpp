/*
 * Checks the settings views of socket, pipe, DDE and program-running objects in both directions:
 * what is entered in a view must reach its object, and what changes in the object must show in the
 * view. The first fixture builds each view on a fresh object through viewOn and frees both in
 * teardown; the second prints and reads the captions off the paper pages. Two tests are tables
 * with one row per setting, whose functions open the view, pick the field and read or change the
 * object, so a single loop serves every kind. The socket's Data Format card is followed from the
 * dialog through to the saved text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/dataformatvg.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/tests/fieldtyping.h"
#include "editor/genfield.h"
#include "editor/pdde.h"
#include "editor/pinremoval.h"
#include "editor/piopath.h"
#include "editor/propdlg.h"
#include "editor/pshellesc.h"
#include "editor/ptfnpipe.h"
#include "editor/ptfsock.h"
#include "kinds/dde.h"
#include "kinds/pcesc.h"
#include "kinds/tfnpipe.h"
#include "kinds/tfsock.h"
#include "kinds/uxesc.h"
#include "model/inputterm.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/iostream.h"
#include "textio/sockstrm.h"
#include "toolkit/printlayout.h"
#include "toolkit/tests/paperdriver.h"
#include "values/cstring.h"
#include "values/longint.h"

namespace qel {
namespace {

using SettingLabels = std::vector<std::string>;

// A null label becomes an empty text, because a std::string may not be built from a null pointer.
// The list therefore keeps one entry per label and compares position by position.
SettingLabels settingLabelTexts(const PSettingsTrans* v) {
    SettingLabels texts;
    for (const char* s : v->labels()) texts.emplace_back(s ? s : "");
    return texts;
}

std::string fieldText(GenField* f) { return PSettingsTrans::textOf(f); }

// Owns every view and object that viewOn registers, so a test that goes through viewOn frees
// nothing itself.
class SettingsTransViews : public WidgetTest {
protected:
    // The list is freed front to back, which releases the views while the objects they show still
    // exist. The socket paths and the shared dialog are static state that would otherwise carry
    // over into the next test, so they go as well before the base fixture is torn down.
    void TearDown() override {
        for (Object* o : made) o->free();
        SockStrm::closeAndRemovePaths();
        PIOPath::freeSharedTransDialog();
        WidgetTest::TearDown();
    }
    // Only the view type is named by the caller; the object type is deduced. Inserting views at
    // the front and appending objects keeps the teardown order right for several pairs: two calls
    // leave view 2, view 1, object 1, object 2.
    template <class V, class M>
    V* viewOn(M* m) {
        V* v = V::new_();
        made.insert(made.begin(), v);
        made.push_back(m);
        v->model(m);
        return v;
    }
    std::vector<Object*> made;  // views first, then their objects
};

TEST_F(SettingsTransViews, TheSocketViewEditsItsTargetAndKeepsAPortOutOfRangeOut) {
    auto* sock = static_cast<TFSock*>(TFSock::new_());
    sock->hostName("host");
    auto* v = viewOn<PTFSock>(sock);
    // These first checks read the defaults, 5001 and 60, before anything is typed. The later
    // checks on an unchanged port depend on that starting value.
    EXPECT_EQ(settingLabelTexts(v), (SettingLabels{"Connect Port", "Host Name:", "Timeout:"}));
    EXPECT_EQ(fieldText(v->portField()), "5001");
    EXPECT_EQ(fieldText(v->hostField()), "host");
    EXPECT_EQ(fieldText(v->timeoutField()), "60");
    EXPECT_EQ(v->transactionView()->model(), sock);

    typeAndAccept(v->hostField(), "example");
    typeAndAccept(v->timeoutField(), "2.5");
    EXPECT_STREQ(sock->hostName(), "example");
    EXPECT_EQ(sock->getTimeout(), 2.5);
    EXPECT_TRUE(sock->isModified());

    // 70000 is above 65535, the highest port number TCP has. The entry must raise exactly one
    // report, numbered 401, leave the object at 5001 and put 5001 back in the field in place of
    // the typed text.
    typeAndAccept(v->portField(), "70000");
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].substr(0, 4), "401 ");
    // The report has been examined, so the error is cleared before the test goes on to edits that
    // should succeed.
    errClear();
    EXPECT_EQ(sock->portNumber(), 5001);
    EXPECT_EQ(fieldText(v->portField()), "5001");

    // Bind Port names this computer: the host cannot be typed then.
    EXPECT_TRUE(v->hostField()->canTakeFocus());
    // One edit session on this field moves the mode on to BindPort without any typed text. The
    // host field then shows this computer's name and refuses focus, while the port can still be
    // edited.
    v->connectModeField()->myEditSession();
    EXPECT_EQ(sock->connectMode(), TFSock::BindPort);
    EXPECT_EQ(fieldText(v->hostField()), TFSock::thisHostName());
    EXPECT_FALSE(v->hostField()->canTakeFocus());
    EXPECT_TRUE(v->portField()->canTakeFocus());
}

// A control input that feeds a setting makes its field read-only until it goes.
TEST_F(SettingsTransViews, AFieldThatAControlInputFeedsIsReadOnly) {
    // The rows hold functions rather than finished views, so each object and view is made only
    // when its row is run.
    struct Case {
        const char* input;
        std::function<PSettingsTrans*()> open;
        std::function<View*(PSettingsTrans*)> field;
    };
    // Each cast in a field function is valid only because the same row's open function makes that
    // very view type; the two must be changed together.
    const Case cases[] = {
        {"Host Name", [&] { return viewOn<PTFSock>(static_cast<TFSock*>(TFSock::new_())); },
         [](PSettingsTrans* v) { return static_cast<PTFSock*>(v)->hostField(); }},
        {"Port Number", [&] { return viewOn<PTFSock>(static_cast<TFSock*>(TFSock::new_())); },
         [](PSettingsTrans* v) { return static_cast<PTFSock*>(v)->portField(); }},
        {"Read Pipe", [&] { return viewOn<PTFNPipe>(static_cast<TFNPipe*>(TFNPipe::new_())); },
         [](PSettingsTrans* v) { return static_cast<PTFNPipe*>(v)->readPipeField(); }},
        {"Write Pipe", [&] { return viewOn<PTFNPipe>(static_cast<TFNPipe*>(TFNPipe::new_())); },
         [](PSettingsTrans* v) { return static_cast<PTFNPipe*>(v)->writePipeField(); }},
        {"app", [&] { return viewOn<PDDE>(static_cast<DDE*>(DDE::new_())); },
         [](PSettingsTrans* v) { return static_cast<PDDE*>(v)->appField(); }},
        {"topic", [&] { return viewOn<PDDE>(static_cast<DDE*>(DDE::new_())); },
         [](PSettingsTrans* v) { return static_cast<PDDE*>(v)->topicField(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        PSettingsTrans* v = c.open();
        NPortDevice* m = v->device();
        View* f = c.field(v);
        // The field has to take focus before the pin exists, otherwise the refusal checked below
        // would prove nothing about the pin.
        EXPECT_TRUE(f->canTakeFocus());
        // As the object menu adds and deletes the pin.
        const auto n = static_cast<std::int16_t>(m->numInputs() + 1);
        // The position is one past the present count, so the pin becomes the last input: an object
        // with no inputs gets it at 1.
        m->addControlInputNamedAt(c.input, n);
        // Adding the pin and announcing it are separate steps. The announcement carries the same
        // position n, and so does the deletion below, as no other pin is added in between.
        m->changedAt(Change::inputAdded, n);
        EXPECT_FALSE(f->canTakeFocus());
        deletePinAnnounced(m, true, n);
        EXPECT_TRUE(f->canTakeFocus());
    }
}

// A field edits its object's own setting: what is typed is what the object runs with, and
// a setting that arrives from elsewhere (a control input, the Properties dialog) shows in
// the field. While a control input feeds it the field takes no typing.
TEST_F(SettingsTransViews, AFieldEditsItsObjectsSettingInPlace) {
    using Arrival = std::function<void(NPortDevice*)>;
    // The typed and arrived texts of a row must differ. Were they equal, the checks after the
    // arrival would pass even if nothing had arrived.
    struct Case {
        const char* setting;
        std::function<PSettingsTrans*()> open;
        std::function<GenField*(PSettingsTrans*)> field;
        const char* typed;
        // What a run of the object uses.
        std::function<std::string(NPortDevice*)> inUse;
        Arrival arrive;
        const char* arrived;
        // False for the command and working directory rows, whose value arrives by a direct setter
        // call. No pin feeds those fields, so the loop skips the check that typing is refused.
        bool fedByInput;
    };
    // As the object menu adds the pin, and as a run delivers its value.
    const auto onInput = [](const char* input, std::function<Container*()> make) -> Arrival {
        // The name and the maker are captured by value because the returned function is called
        // long after onInput has returned and its parameters are gone.
        return [input, make](NPortDevice* m) {
            const auto n = static_cast<std::int16_t>(m->numInputs() + 1);
            m->addControlInputNamedAt(input, n);
            m->changedAt(Change::inputAdded, n);
            InputTerm* pin = m->inputAt(n);
            // The value is created anew for each delivery and held here, so it stays alive until
            // perform has returned and is freed afterwards.
            Owned<Container> value(make());
            pin->signal(value.get());
            // Signalling the pin only hands it the value; performing the pin's message makes the
            // object act on it, so the setting arrives through the input and not through a setter.
            m->perform(pin->message());
        };
    };
    // Yields a maker, not a string: each call creates a new CString. Capturing just the pointer is
    // enough, since the texts passed in are literals that last for the whole program.
    const auto text = [](const char* t) { return [t]() -> Container* { return static_cast<Container*>(CString::new_())->str(t); }; };
    const auto pipeOpen = [&] { return viewOn<PTFNPipe>(static_cast<TFNPipe*>(TFNPipe::new_())); };
    const auto sockOpen = [&] { return viewOn<PTFSock>(static_cast<TFSock*>(TFSock::new_())); };
    // Host and port are read from the stream the socket reads through, which shows that the edit
    // got as far as the path a run uses and not merely into the view.
    const auto target = [](NPortDevice* m) { return static_cast<SockStrm*>(static_cast<TFSock*>(m)->ioPathForRead()); };
    const auto ddeOpen = [&] { return viewOn<PDDE>(static_cast<DDE*>(DDE::new_())); };
    const auto uxOpen = [&] { return viewOn<PShellEsc>(static_cast<UXEsc*>(UXEsc::new_())); };
    const auto pcOpen = [&] { return viewOn<PPCEsc>(static_cast<PCEsc*>(PCEsc::new_())); };
    // Some rows capture the helpers above by reference. That holds because the table is local and
    // is used up before this test returns.
    const Case cases[] = {
        {"host", sockOpen, [](PSettingsTrans* v) { return static_cast<PTFSock*>(v)->hostField(); }, "example",
         [&](NPortDevice* m) { return std::string(target(m)->hostname()); }, onInput("Host Name", text("otherhost")),
         "otherhost", true},
        {"port", sockOpen, [](PSettingsTrans* v) { return static_cast<PTFSock*>(v)->portField(); }, "6001",
         [&](NPortDevice* m) { return std::to_string(target(m)->portnumber()); },
         onInput("Port Number",
                 [] { return static_cast<Container*>(static_cast<LongInt*>(LongInt::new_())->longValue(6002)); }),
         "6002", true},
        {"read pipe", pipeOpen, [](PSettingsTrans* v) { return static_cast<PTFNPipe*>(v)->readPipeField(); },
         "/tmp/in_fifo",
         [](NPortDevice* m) { return std::string(static_cast<TFNPipe*>(m)->ioPathForRead()->givenName()); },
         onInput("Read Pipe", text("/tmp/other_in")), "/tmp/other_in", true},
        {"write pipe", pipeOpen, [](PSettingsTrans* v) { return static_cast<PTFNPipe*>(v)->writePipeField(); },
         "/tmp/out_fifo",
         [](NPortDevice* m) { return std::string(static_cast<TFNPipe*>(m)->ioPathForWrite()->givenName()); },
         onInput("Write Pipe", text("/tmp/other_out")), "/tmp/other_out", true},
        {"application", ddeOpen, [](PSettingsTrans* v) { return static_cast<PDDE*>(v)->appField(); }, "Sheets",
         [](NPortDevice* m) { return std::string(static_cast<DDE*>(m)->appName()); }, onInput("app", text("Other")),
         "Other", true},
        {"topic", ddeOpen, [](PSettingsTrans* v) { return static_cast<PDDE*>(v)->topicField(); }, "Book1",
         [](NPortDevice* m) { return std::string(static_cast<DDE*>(m)->topicName()); }, onInput("topic", text("Book2")),
         "Book2", true},
        {"command", uxOpen, [](PSettingsTrans* v) { return static_cast<PShellEsc*>(v)->commandField(); }, "ls -l",
         [](NPortDevice* m) { return std::string(static_cast<UXEsc*>(m)->commandStr()); },
         [](NPortDevice* m) { static_cast<UXEsc*>(m)->commandStr("date"); }, "date", false},
        {"working directory", pcOpen, [](PSettingsTrans* v) { return static_cast<PPCEsc*>(v)->workingDirField(); },
         "/tmp", [](NPortDevice* m) { return std::string(static_cast<PCEsc*>(m)->workingDirStr()); },
         [](NPortDevice* m) { static_cast<PCEsc*>(m)->workingDirStr("/var"); }, "/var", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        PSettingsTrans* v = c.open();
        NPortDevice* m = v->device();
        GenField* f = c.field(v);
        typeAndAccept(f, c.typed);
        EXPECT_EQ(c.inUse(m), c.typed);
        EXPECT_TRUE(m->isModified());

        c.arrive(m);
        EXPECT_EQ(fieldText(f), c.arrived);
        EXPECT_EQ(c.inUse(m), c.arrived);
        if (!c.fedByInput) continue;
        // Typing the first text again must now change nothing. For the port row, 6001 is typed,
        // 6002 arrives by the input, 6001 is typed once more, and both object and field stay at
        // 6002.
        typeAndAccept(f, c.typed);
        EXPECT_EQ(c.inUse(m), c.arrived);
        EXPECT_EQ(fieldText(f), c.arrived);
    }
}

TEST_F(SettingsTransViews, ThePipeAndDdeViewsTypeTheirSettingsIntoTheObject) {
    auto* pipe = static_cast<TFNPipe*>(TFNPipe::new_());
    auto* pv = viewOn<PTFNPipe>(pipe);
    EXPECT_EQ(settingLabelTexts(pv), (SettingLabels{"Write Pipe", "Read Pipe"}));
    EXPECT_EQ(fieldText(pv->writePipeField()), "/tmp/write_pipe");
    // Setting the text directly bypasses the keyboard, so the view's change method is called by
    // hand to pass it on. Only the read pipe was altered; the write pipe must keep its default
    // through the same call.
    pv->readPipeField()->str("/tmp/in_fifo");
    pv->pipeNameChanged();
    EXPECT_STREQ(pipe->readPipeName(), "/tmp/in_fifo");
    EXPECT_STREQ(pipe->writePipeName(), "/tmp/write_pipe");
    EXPECT_TRUE(pipe->isModified());

    auto* dde = static_cast<DDE*>(DDE::new_());
    auto* dv = viewOn<PDDE>(dde);
    EXPECT_EQ(settingLabelTexts(dv), (SettingLabels{"Application:", "Topic:", "Timeout:"}));
    dv->appField()->str("Sheets");
    dv->topicField()->str("Book1");
    // Zero is the edge value for the timeout and must be stored as 0. The single appTopicChanged
    // call below carries all three fields to the object.
    dv->timeoutField()->str("0");
    dv->appTopicChanged();
    EXPECT_STREQ(dde->appName(), "Sheets");
    EXPECT_STREQ(dde->topicName(), "Book1");
    EXPECT_EQ(dde->timeout(), 0);
    // A name from elsewhere shows in the field.
    dde->appName("Other");
    EXPECT_EQ(fieldText(dv->appField()), "Other");
}

TEST_F(SettingsTransViews, TheExecuteProgramViewsSetTheirObjects) {
    auto* ux = static_cast<UXEsc*>(UXEsc::new_());
    auto* uv = viewOn<PShellEsc>(ux);
    EXPECT_STREQ(uv->commandLabel(), "Prog with params:");
    EXPECT_EQ(uv->transactionView()->model(), ux);
    // The choice of shell also decides the command's caption: it reads "Prog with params:" before
    // Sh is chosen and "Shell command: " afterwards.
    uv->shellField()->enumValue(UXEsc::Sh);
    typeAndAccept(uv->commandField(), "ls -l | wc");
    uv->waitField()->myEditSession();
    EXPECT_TRUE(ux->isModified());
    EXPECT_EQ(ux->shellValue(), UXEsc::Sh);
    EXPECT_STREQ(ux->commandStr(), "ls -l | wc");
    EXPECT_FALSE(ux->waitForExit());
    EXPECT_STREQ(uv->commandLabel(), "Shell command: ");

    auto* pc = static_cast<PCEsc*>(PCEsc::new_());
    auto* pcv = viewOn<PPCEsc>(pc);
    EXPECT_EQ(settingLabelTexts(pcv), (SettingLabels{"Run Style:", "Wait for prog exit:", "Prog with params:", "Working directory:"}));
    // This view has no transaction list, so callers must expect null here, unlike the UNIX view
    // above, whose list shows the same object.
    EXPECT_EQ(pcv->transactionView(), nullptr);
    EXPECT_STREQ(pcv->waitField()->str(), "Yes");
    pcv->runStyleField()->enumValue(PCEsc::Minimized);
    typeAndAccept(pcv->commandField(), "sleep 1");
    typeAndAccept(pcv->workingDirField(), "/tmp");
    EXPECT_TRUE(pc->isModified());
    EXPECT_EQ(pc->runStyleValue(), PCEsc::Minimized);
    EXPECT_STREQ(pc->commandStr(), "sleep 1");
    EXPECT_STREQ(pc->workingDirStr(), "/tmp");
    EXPECT_TRUE(pc->waitForExit());
}

// The socket keeps its own Data Format settings, which it gives its shared path before
// each run and save: the card's changes must reach that copy.
TEST_F(SettingsTransViews, TheSocketsDataFormatCardIsWhatItSaves) {
    auto* sock = static_cast<TFSock*>(TFSock::new_());
    sock->hostName("host");
    auto* v = viewOn<PTFSock>(sock);
    Owned<PropDlg> dialog(PropDlg::new_());
    v->addPropertiesTo(dialog.get());
    ASSERT_NE(v->formatTab(), nullptr);
    // The escapes leave six characters in the field: a quote, \r and \n each spelled as a
    // backslash and a letter, and a quote. The saved text is searched for the spelled form, not
    // for real control characters.
    v->formatTab()->eolField()->str("\"\\r\\n\"");
    // The card was edited inside the dialog, so its values are applied to the object before
    // saving. The tab itself is available only once addPropertiesTo has run.
    v->setPropertiesFrom(dialog.get());
    Owned<MemStream> out(MemStream::new_());
    sock->saveIoPathsToLevel(out.get(), 1);
    // A null buffer is turned into an empty text, so a save that wrote nothing fails the search
    // below instead of building a string from null.
    const std::string text = out->readBuffer() ? out->readBuffer() : "";
    EXPECT_NE(text.find("\\r\\n"), std::string::npos) << text;
}

class SettingsTransPrint : public PrintingTest {
protected:
    void TearDown() override {
        SockStrm::closeAndRemovePaths();
        PrintingTest::TearDown();
    }
    // Collects the captions from all pages in drawing order, cutting each one just after its
    // closing quote so that whatever follows on the logged line is dropped. An item with no quote
    // followed by a space gives an empty text, since npos + 1 wraps to 0.
    static std::vector<std::string> captions() {
        std::vector<std::string> found;
        for (const Page& page : Paper::pages)
            for (const std::string& item : page)
                if (item.find("Transaction Number") != std::string::npos) found.push_back(item.substr(0, item.find("' ") + 1));
        return found;
    }
};

// An object printed with its view lists every transaction's dialog; "Print Trans" the
// highlighted one's.
TEST_F(SettingsTransPrint, TheTransactionsPrintUnderTheirCaptions) {
    auto* sock = static_cast<TFSock*>(TFSock::new_());
    sock->name("Link");
    for (const char* t : {"WRITE TEXT a EOL", "READ TEXT x REAL"}) sock->addTransStr(t);
    PTFSock* v = PTFSock::new_();
    v->model(sock);
    {
        // The inner block ends the layout's life before the pages are read.
        Owned<PrintLayout> layout(PrintLayout::new_());
        v->printObjSpecificStuffUsing(layout.get());
    }
    EXPECT_EQ(captions(), (std::vector<std::string>{"'Transaction Name: Link, Transaction Number: 1'",
                                                    "'Transaction Name: Link, Transaction Number: 2'"}));
    Paper::pages.clear();
    v->transactionView()->listView()->highlight(1);
    v->transactionView()->printTrans();
    EXPECT_EQ(captions(), (std::vector<std::string>{"'Transaction Name: Link, Transaction Number: 2'"}));
    // This fixture keeps no list of what was made, so the test frees the view and then the object
    // it shows.
    v->free();
    sock->free();
}

}  // namespace
}  // namespace qel
