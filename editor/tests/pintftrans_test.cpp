// The open view of Interface Operations: its lines edited in the "I/O Bus Transaction"
// dialog with the lists of the object's interface, the paste check, printing, the
// "Interface Config" card and the first choice of an interface.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/bustransdlg.h"
#include "editor/cxfield.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/pintftrans.h"
#include "editor/tests/fieldtyping.h"
#include "editor/symexprfield.h"
#include "expr/symbolicexpr.h"
#include "instio/gpibtarq.h"
#include "instio/gpiotarq.h"
#include "instio/ioconfigdialogs.h"
#include "instio/iodevcreat.h"
#include "instio/rstarq.h"
#include "instio/vxidriver.h"
#include "kinds/intftrans.h"
#include "kinds/mintftrans.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "textio/iopath.h"
#include "toolkit/button.h"
#include "toolkit/tests/paperdriver.h"
#include "toolkit/tests/tablewatcher.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"
#include "values/real.h"

namespace qel {
namespace {

using Texts = std::vector<std::string>;

// The user's rows in the list box (-1 cancels, -2 types a name no row has).
struct ListAnswers {
    // Taken from the front, one for each list box. Once they run out, further boxes are cancelled.
    std::vector<int> rows;
    // The names each box showed, in the order the boxes opened.
    std::vector<Texts> offered;
};
// The dialog hook is a plain function and carries no state, so it reaches the running test's
// answers through this pointer. SetUp sets it and TearDown clears it.
ListAnswers* listAnswers = nullptr;

// Records the offered names before it answers, so a cancelled box is counted too.
ListChoice pintftransAnswer(const char*, const std::vector<std::string>& names) {
    listAnswers->offered.push_back(names);
    const int row = listAnswers->rows.empty() ? -1 : listAnswers->rows.front();
    if (!listAnswers->rows.empty()) listAnswers->rows.erase(listAnswers->rows.begin());
    if (row == -1) return {};
    // A typed name without a row, which the caller has to look up itself.
    if (row == -2) return {false, -1, "ghost"};
    // Rows count from zero, so 3 picks the fourth name; a test may only give rows that the box
    // has.
    return {false, row, names[static_cast<std::size_t>(row)]};
}

// Leaves by a raise, which is why it gives no bool.
bool pintftransRefuse(DeviceEditor&, void*) { escRaise(0); }

// A null enum gives an empty list, so a field without choices can be compared like the others.
Texts pintftransEntries(Enum* e) {
    Texts out;
    for (int i = 0; e && i < e->numEnumPairs(); ++i) out.emplace_back(e->enumStrAt(i));
    return out;
}

// Sets up four interface drivers and scripted answers for the list box, and frees what the tests
// made. viewOn makes an object and hands it to show, which puts a view on it; editWith then drives
// the modal dialog of one line. Since the drivers, the shared dialog and the hooks are global,
// teardown has to undo each of them.
class PIntfTransTest : public PrintingTest {
protected:
    class AtScreen : public ScopedCautionRecorder {
    public:
        // Code that asks whether a user is present gets yes while this recorder is in place.
        bool isInteractive() override { return true; }
    };
    void SetUp() override {
        PrintingTest::SetUp();
        // Made after the base's set-up and reset before the base's teardown, so this recorder's
        // lifetime lies inside the base's.
        screen.emplace();
        listAnswers = &answers;
        ioConfigDialogs() = IOConfigDialogs{&pintftransAnswer, &pintftransRefuse};
        // These four are the whole configuration, and the size of the interface lists is checked
        // against that count. The tests address each driver by its code.
        driverAt<GpibTARQ>(7);
        driverAt<RSTarq>(9);
        driverAt<GpioTarq>(12);
        driverAt<VXIDriver>(16);
    }
    void TearDown() override {
        // The focus and the error source may point at something freed below, so both are dropped
        // first.
        driver->setFocus(nullptr);
        errorState.errorSource = nullptr;
        // Newest first: a view enters the list after its object, so it is gone before the object
        // it shows. Views are also taken out of their super view before they are freed.
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if (auto* v = dynamic_cast<View*>(*it)) v->removeFromSuperView();
            (*it)->free();
        }
        // The dialog is kept between edits. Freeing it here gives the next test a new one.
        BusTransDlg::freeShared();
        ioConfigDialogs() = IOConfigDialogs{};
        listAnswers = nullptr;
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        errClear();
        screen.reset();
        PrintingTest::TearDown();
    }
    template <class D>
    void driverAt(int code) {
        D* d = D::new_();
        d->channel(code);
        IODriver::atChannelPut(code, d);
    }
    // An object on the interface of the select code, with its lines, shown in a view.
    PIntfTrans* viewOn(int selectCode, const Texts& lines = {}) {
        // A second call points object at the newer one; the earlier object stays in the list and
        // is still freed.
        object = static_cast<MIntfTrans*>(MIntfTrans::new_());
        made.push_back(object);
        // The channel is set before show hands the object to the view, because an object without a
        // channel would open the list box of interfaces.
        object->channelAtGateway(selectCode, IODriver::thisHost);
        for (const std::string& line : lines) object->addTransStr(line.c_str());
        return show(object);
    }
    PIntfTrans* show(MIntfTrans* m) {
        auto* v = static_cast<PIntfTrans*>(PIntfTrans::new_());
        // Listed before model is called, since that call can raise, as it does for an unknown
        // interface, and the view must still be freed.
        made.push_back(v);
        v->outsideOrigin({10, 10});
        v->setDefaultExtent();
        v->attachTo(driver);
        v->model(m);
        return v;
    }
    // Opens the dialog on line i of the view, runs step inside it, then presses the button.
    PIOPath* editWith(PIntfTrans* v, int i, const std::function<void(BusTransDlg*)>& step, const char* button) {
        // editTransAt does not return until the dialog closes, so the step is queued beforehand
        // and runs from the pump while the dialog is up.
        pump.steps.push_back([this, step, button] {
            BusTransDlg* dialog = BusTransDlg::shared();
            step(dialog);
            Button* b = dialog->buttonNamed(button);
            ASSERT_NE(b, nullptr);
            // The middle of the button. Down and up at the same point make one click, and that
            // ends the dialog.
            const PackedPoint p = b->outsideOrigin() + b->outsideExtent().half();
            send(InputMessage::leftButtonDown, {.point = p});
            send(InputMessage::leftButtonUp, {.point = p});
        });
        return v->editTransAt(i);
    }
    // The row the dialog shows, left to right: each choice's entry, the argument's text.
    static Texts row(BusTransDlg* dialog) {
        Texts texts;
        // The line holds just the views the present choices call for, so the number of texts
        // varies. A field without text gives an empty entry.
        for (View* v : dialog->line(0)) texts.emplace_back(v->str() ? v->str() : "");
        return texts;
    }
    // A choice as the user makes it: the value, then the field tells the dialog.
    static void choose(EnumField* field, std::int16_t value) {
        // Setting the value alone does not stand for a user's choice; the message is what lets the
        // dialog rebuild the row.
        field->enumValue(value);
        field->sendDependentMessage();
    }
    static void choose(EnumCycField* field, std::int16_t value) {
        field->enumValue(value);
        field->sendDependentMessage();
    }

    ListAnswers answers;
    std::optional<AtScreen> screen;
    std::vector<Object*> made;
    MIntfTrans* object = nullptr;
};

// A new line starts from its interface's defaults, with only that interface's choices.
TEST_F(PIntfTransTest, ANewLineShowsItsInterfacesDefaults) {
    // shown is the row at opening, actions and commands are the entries of those fields, and line
    // is the text OK leaves. The commands are checked even for code 7, whose first row shows no
    // command field.
    struct Case {
        int selectCode;
        Texts shown, actions, commands;
        const char* line;
    } cases[] = {
        {7,
         {"SEND", "COMMAND:", "0"},
         {"SEND", "EXECUTE"},
         {"ABORT", "CLEAR", "TRIGGER", "REMOTE", "LOCAL", "LOCAL LOCKOUT", "LOCK INTERFACE", "UNLOCK INTERFACE",
          "PASS CONTROL"},
         "SEND CMD 0"},
        {16, {"EXECUTE", "CLEAR"}, {"EXECUTE"}, {"CLEAR", "TRIGGER"}, "EXECUTE CLEAR"},
        {9, {"EXECUTE", "LOCK INTERFACE"}, {"EXECUTE"}, {"LOCK INTERFACE", "UNLOCK INTERFACE"}, "EXECUTE LOCK INTERFACE"},
        {12, {"EXECUTE", "LOCK INTERFACE"}, {"EXECUTE"}, {"LOCK INTERFACE", "UNLOCK INTERFACE"}, "EXECUTE LOCK INTERFACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PIntfTrans* v = viewOn(c.selectCode);
        Texts shown, actions, commands;
        bool argumentFocused = false, showsRecordsLists = false;
        // The empty last line inserts a new line.
        editWith(
            v, 0,
            [&](BusTransDlg* d) {
                // Copied while the dialog is up, because its fields change or go away once it
                // closes.
                shown = row(d);
                const IntfTransDialogValues& r = d->record();
                // Compared as pointers: each field edits the record's own value, so a choice is in
                // the record at once and needs no copying back.
                showsRecordsLists = d->actionField()->model() == r.action &&
                                    d->commandField()->model() == r.executeCommand &&
                                    d->sendOperationField()->model() == r.sendOperation &&
                                    d->messageField()->model() == r.busMessage;
                actions = pintftransEntries(d->actionField()->enumModel());
                commands = pintftransEntries(d->commandField()->enumModel());
                argumentFocused = driver->getFocus() == d->argumentField();
            },
            "OK");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(commands, c.commands);
        // Only the row for code 7 starts with an argument, and the focus goes there so the user
        // can type at once.
        EXPECT_EQ(argumentFocused, c.selectCode == 7);
        EXPECT_TRUE(showsRecordsLists);
        // The empty line stays last after the insert, ready for the next new line.
        EXPECT_EQ(object->ioText(), (Texts{c.line, ""}));
    }
}

// The row follows the choices: a VXI trigger shows its lines and mode (all lines take no
// argument), DATA its EOI, MESSAGE the bus messages.
TEST_F(PIntfTransTest, TheRowFollowsTheChoices) {
    PIntfTrans* vxi = viewOn(16, {"EXECUTE CLEAR"});
    std::vector<Texts> rows;
    editWith(
        vxi, 0,
        [&](BusTransDlg* d) {
            choose(d->commandField(), IntfTrans::Trigger);
            rows.push_back(row(d));
            // All Trig has no argument. Choosing TTL puts one in front of the mode, and only then
            // is there a field for the 3.
            choose(d->triggerLineField(), VXIDriver::Ttl);
            d->argumentField()->str("3");
            rows.push_back(row(d));
            // The value 4 shows as OFF, and the argument 3 stays as it was.
            choose(d->triggerModeField(), 4);
            rows.push_back(row(d));
        },
        "OK");
    EXPECT_EQ(rows, (std::vector<Texts>{{"EXECUTE", "TRIGGER", "All Trig", "PULSE"},
                                        {"EXECUTE", "TRIGGER", "TTL Trig", "3", "PULSE"},
                                        {"EXECUTE", "TRIGGER", "TTL Trig", "3", "OFF"}}));
    EXPECT_EQ(object->ioText()[0], "EXECUTE TRIGGER TTL: 3 OFF");

    PIntfTrans* gpib = viewOn(7, {"SEND CMD 1"});
    rows.clear();
    Texts messages;
    editWith(
        gpib, 0,
        [&](BusTransDlg* d) {
            // DATA takes over the argument 1 from the command line and adds the EOI choice, off at
            // first.
            choose(d->sendOperationField(), IntfTrans::Data);
            rows.push_back(row(d));
            choose(d->sendOperationField(), IntfTrans::Msg);
            rows.push_back(row(d));
            messages = pintftransEntries(d->messageField()->enumModel());
            // Set without a message to the dialog. The value goes straight into the record, whose
            // enum is this field's model, so it survives the change to EXECUTE and back and comes
            // out as GET.
            d->messageField()->enumValue(23);
            choose(d->actionField(), IntfTrans::Execute);
            // PASS CONTROL brings the argument back, still with the 1 the line began with.
            choose(d->commandField(), IntfTrans::PassControl);
            rows.push_back(row(d));
            choose(d->actionField(), IntfTrans::Send);
        },
        "OK");
    EXPECT_EQ(rows, (std::vector<Texts>{{"SEND", "DATA:", "1", "EOI OFF"},
                                        {"SEND", "MESSAGE:", "DCL"},
                                        {"EXECUTE", "PASS CONTROL", "1"}}));
    EXPECT_EQ(messages, (Texts{"DCL", "SDC", "GET", "GTL", "LLO", "SPE", "SPD", "TCT"}));
    EXPECT_EQ(object->ioText()[0], "SEND MSG GET");
}

// A line whose message the dialog does not offer keeps it until another is chosen;
// Cancel keeps the line whatever was chosen.
TEST_F(PIntfTransTest, WhatTheDialogCannotShowIsKept) {
    PIntfTrans* v = viewOn(7, {"SEND MSG PPC", "SEND DATA 1, 2 EOI"});
    Texts shown;
    // PPC is not among the messages offered, so the field falls back to the first, DCL. That is
    // display only: OK without a choice leaves PPC in the line.
    editWith(v, 0, [&](BusTransDlg* d) { shown = row(d); }, "OK");
    EXPECT_EQ(shown, (Texts{"SEND", "MESSAGE:", "DCL"}));
    // The OK above may have marked the object, so the mark is cleared for the check to speak of
    // Cancel alone.
    object->clearModified();
    editWith(v, 1, [&](BusTransDlg* d) { choose(d->sendOperationField(), IntfTrans::Unl); }, "Cancel");
    EXPECT_EQ(object->ioText(), (Texts{"SEND MSG PPC", "SEND DATA 1, 2 EOI", ""}));
    EXPECT_FALSE(object->isModified());
}

// The argument is an expression of the line's object. A text that does not parse is
// taken as typed while the dialog is up, without an error; OK keeps it in the line, and
// the run refuses it.
TEST_F(PIntfTransTest, AnArgumentThatDoesNotParseIsKeptAsTyped) {
    PIntfTrans* v = viewOn(7, {"SEND CMD 1"});
    Object* owner = nullptr;
    std::string taken;
    bool stillEditing = true;
    // Wraps the whole edit, so that an error from accepting the text or from pressing OK would
    // both be caught.
    const Raised atOK = raised([&] {
        editWith(
            v, 0,
            [&](BusTransDlg* d) {
                // The expression belongs to the object being edited and not to the dialog.
                owner = d->record().argument->owningNPort();
                // The plus lacks its right operand, so this cannot parse. The field still has to
                // end its editing and hand the text on.
                typeAndAccept(d->argumentField(), "3 +");
                stillEditing = d->argumentField()->editingActive();
                taken = d->record().argumentText();
            },
            "OK");
    });
    EXPECT_EQ(atOK.code, 0) << atOK.message;
    EXPECT_EQ(owner, object);
    EXPECT_FALSE(stillEditing);
    EXPECT_EQ(taken, "3 +");
    EXPECT_EQ(object->ioText(), (Texts{"SEND CMD 3 +", ""}));
    auto* line = static_cast<IntfTrans*>(object->transAt(0));
    // The text that passed through OK raises 601 here, when the line is evaluated with the driver
    // of code 7.
    const Raised run = raised([&] { line->evalWithDriver(nullptr, IODriver::atChannelAtGateway(7, IODriver::thisHost)); });
    EXPECT_EQ(run.code, 601) << run.message;
}

TEST_F(PIntfTransTest, AReservedWordInTheArgumentIsCautioned) {
    PIntfTrans* v = viewOn(7, {"SEND CMD 1"});
    editWith(
        v, 0,
        [&](BusTransDlg* d) {
            // The text is set without being accepted, so updateDialog is what makes the dialog
            // look at it. EOL is caught although it is only part of the expression.
            d->argumentField()->str("EOL+1");
            d->updateDialog();
        },
        "Cancel");
    ASSERT_FALSE(screen->cautions.empty());
    EXPECT_NE(screen->cautions.back().find("Invalid use of reserved word(s): "), std::string::npos)
        << screen->cautions.back();
    EXPECT_NE(screen->cautions.back().find("EOL"), std::string::npos);
}

// An interface the configuration no longer has offers no lists to edit with.
TEST_F(PIntfTransTest, EditingWithoutAKnownInterfaceIsRefused) {
    // Called for the object. Its channel stays 7 when the drivers go, and a second view then shows
    // it with no driver behind that channel.
    viewOn(7, {"SEND UNL"});
    IODriver::removeAll();
    PIntfTrans* v = show(object);
    const Raised r = raised([&] { v->editTransAt(0); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Unsupported interface"), std::string::npos) << r.message;
    // The refusal comes before any change, so the line is still there.
    EXPECT_EQ(object->ioText(), (Texts{"SEND UNL", ""}));
}

TEST_F(PIntfTransTest, OnlyInterfaceOperationsArePasted) {
    PIntfTrans* v = viewOn(9, {"EXECUTE LOCK INTERFACE"});
    // A transaction of another kind. The paste raises 600 and must leave the lines as they were.
    PIOPath::pasteBuffer("WRITE TEXT a EOL");
    // This is the empty last line, so an accepted paste lands behind the first.
    v->listView()->highlight(1);
    EXPECT_EQ(raisedCode([&] { v->pasteTrans(); }), 600);
    errClear();
    EXPECT_EQ(object->ioText(), (Texts{"EXECUTE LOCK INTERFACE", ""}));
    PIOPath::pasteBuffer("EXECUTE UNLOCK INTERFACE");
    v->listView()->highlight(1);
    v->pasteTrans();
    EXPECT_EQ(object->ioText(), (Texts{"EXECUTE LOCK INTERFACE", "EXECUTE UNLOCK INTERFACE", ""}));
    // The buffer is shared by all views and outlives this one, so it is emptied.
    PIOPath::pasteBuffer("");
}

TEST_F(PIntfTransTest, EachLinesDialogIsPrintedUnderItsCaption) {
    PIntfTrans* v = viewOn(7, {"SEND UNL", "SEND MSG DCL"});
    object->name("Bus");
    v->printAllTrans();
    // Both dialogs fit on one page, so both captions are looked for there.
    ASSERT_EQ(Paper::pages.size(), 1u);
    const Page& page = Paper::pages[0];
    for (const char* caption : {"'Transaction Name: Bus, Transaction Number: 1'",
                                "'Transaction Name: Bus, Transaction Number: 2'"}) {
        // The page's size stands for not found. The assertion on at + 1 then fails before page[at
        // + 1] is read, as it also does for a caption with nothing after it.
        std::size_t at = page.size();
        for (std::size_t k = 0; k < page.size(); ++k)
            if (page[k].rfind(caption, 0) == 0) at = k;
        ASSERT_LT(at + 1, page.size()) << caption << ::testing::PrintToString(page);
        EXPECT_EQ(page[at + 1].rfind("box", 0), 0u) << page[at + 1];
    }
}

// The card lists the interfaces and applies the one picked, with the time-out.
TEST_F(PIntfTransTest, TheInterfaceConfigCardChangesTheInterfaceAndTimeout) {
    PIntfTrans* v = viewOn(7);
    ASSERT_EQ(std::string(object->name()), "Interface Op's: xoib7 @ 7");
    // Builds the card's page. The fields are edited while it is up, setPrivateMain applies them,
    // and the caller frees the page afterwards.
    ViewGroup* page = v->privateMainVG();
    ASSERT_NE(v->channelField(), nullptr);
    EXPECT_EQ(pintftransEntries(v->channelField()->enumModel()).size(), 4u);
    EXPECT_STREQ(v->channelField()->str(), "xoib7");
    const std::string serial = IODriver::atChannelAtGateway(9, IODriver::thisHost)->name();
    // Picks the interface by its name in the list; the object takes it over with setPrivateMain
    // below.
    v->channelField()->str(serial.c_str());
    static_cast<Real*>(v->timeoutField()->model())->realValue(2.5);
    v->setPrivateMain(page);
    page->free();
    EXPECT_EQ(object->channel(), 9);
    EXPECT_EQ(v->interfaceBusType(), 3);
    EXPECT_DOUBLE_EQ(object->timeout(), 2.5);
    // The object still had its default name, made of the interface's name and code, so that name
    // follows the change.
    EXPECT_EQ(std::string(object->name()), "Interface Op's: " + serial + " @ 9");
    EXPECT_TRUE(object->isModified());

    // Without drivers the card has no channel field and shows a hint in its place. Applying such a
    // page must still work.
    IODriver::removeAll();
    page = v->privateMainVG();
    EXPECT_EQ(v->channelField(), nullptr);
    Texts labels;
    // Gathers the non-empty texts of the page and the views nested in it. A std::function is used
    // because the lambda has to call itself by name.
    std::function<void(View*)> collect = [&](View* at) {
        if (at->str() && *at->str()) labels.emplace_back(at->str());
        for (int i = 0; at->subViews() && i < at->subViews()->size(); ++i)
            collect(static_cast<View*>(at->subViews()->at(i)));
    };
    collect(page);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Use the Instrument menu choice to add a device"), labels.end());
    v->setPrivateMain(page);
    page->free();
}

// A new object has its interface chosen when the view is given it.
TEST_F(PIntfTransTest, ANewObjectHasItsInterfaceChosen) {
    auto* fresh = static_cast<MIntfTrans*>(MIntfTrans::new_());
    made.push_back(fresh);
    answers.rows = {3};
    PIntfTrans* v = show(fresh);
    ASSERT_EQ(answers.offered.size(), 1u);
    EXPECT_EQ(answers.offered[0].size(), 4u);
    // Looked up by the name that was offered, so the test does not depend on the order of the
    // list.
    EXPECT_EQ(fresh->channel(), IODriver::atName(answers.offered[0][3].c_str())->channel());
    EXPECT_EQ(v->interfaceBusType(), fresh->busType());

    auto* typed = static_cast<MIntfTrans*>(MIntfTrans::new_());
    made.push_back(typed);
    answers.rows = {-2};
    // The raise comes out of show, while the view is being given its object.
    const Raised r = raised([&] { show(typed); });
    EXPECT_EQ(r.code, 800);
    EXPECT_NE(r.message.find("Unknown Interface ghost"), std::string::npos) << r.message;
    errClear();

    auto* cancelled = static_cast<MIntfTrans*>(MIntfTrans::new_());
    made.push_back(cancelled);
    answers.rows = {-1};
    // Cancelling gives the code 0 and no error to report, and the object keeps -1, the channel of
    // an object with no interface.
    EXPECT_EQ(raisedCode([&] { show(cancelled); }), 0);
    EXPECT_EQ(cancelled->channel(), -1);
}

}  // namespace
}  // namespace qel
