/*
 * Runs the transaction dialog as a user would and compares the fields it shows, and the
 * transaction text it stores, with expected ones. editWith() queues a step and opens the dialog;
 * the step runs while the dialog is up, sets choices and texts, and a button press then ends the
 * edit. What a step sees is copied into locals and checked after the dialog has closed. The owner
 * passed in, such as a file, an instrument or a conversation, decides which choices are offered. A
 * second fixture adds a device configuration, which is shared and therefore emptied before and
 * after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/transdlg.h"
#include "instio/gpibdevice.h"
#include "instio/gpiodevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/rsdevice.h"
#include "instio/vxidevice.h"
#include "kinds/dde.h"
#include "kinds/miodevice.h"
#include "kinds/multidev.h"
#include "kinds/tffile.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/iotranscodes.h"
#include "toolkit/button.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/enum.h"

namespace qel {
namespace {

using Layout = std::vector<std::vector<std::string>>;

// What each line of the dialog shows, left to right: a choice's shown entry, a text
// field's text.
Layout shownLayout(TransDlg* dialog) {
    Layout lines;
    for (int k = 0; k < LineDlg::numLines; ++k) {
        std::vector<std::string> texts;
        for (View* v : dialog->line(k)) {
            // A view without text still takes its place as an empty string, so a field too many or
            // too few shows up in the comparison.
            const char* t = v->str();
            texts.emplace_back(t ? t : "");
        }
        // Lines without fields are left out, so an index into the result counts the lines shown
        // and may differ from the dialog's own line number.
        if (!texts.empty()) lines.push_back(texts);
    }
    return lines;
}

class TransDlgTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        writer = TFFile::new_();
        // The direction matters to the dialog: an owner that appends is offered no READ, while the
        // object below gets no file or direction and can be switched between READ and WRITE.
        writer->fileNameDirection(folder.file("out.txt").c_str(), TFFile::Append);
        both = TFFile::new_();
        reader = FromFile::new_();
        reader->fileNameDirection(folder.file("in.txt").c_str(), TFFile::ReadFile);
        // One dialog serves all edits of a test, so a second editWith() also shows that nothing is
        // carried over from the first.
        dialog = TransDlg::new_();
        dialog->outsideOrigin({20, 20});
    }
    void TearDown() override {
        // The focus may still rest on a field of the dialog, so it is taken away before the dialog
        // is freed.
        driver->setFocus(nullptr);
        dialog->free();
        writer->free();
        both->free();
        reader->free();
        WidgetTest::TearDown();
    }
    // Opens the dialog on transaction i of list, runs step inside it, then presses the
    // button.
    Object* editWith(MIOPath* list, int i, const std::function<void()>& step, const char* button = "Cancel") {
        // Queued before the dialog opens, because the call at the end does not return until a
        // button has ended the edit. The step and the button name are copied into the queued
        // function.
        pump.steps.push_back([&, step, button] {
            step();
            // The button is looked up after the step, since the step may have changed the layout
            // and moved it.
            Button* b = dialog->buttonNamed(button);
            ASSERT_NE(b, nullptr);
            const PackedPoint p = b->outsideOrigin() + b->outsideExtent().half();
            send(InputMessage::leftButtonDown, {.point = p});
            send(InputMessage::leftButtonUp, {.point = p});
        });
        // The result tells how the edit ended: null after Cancel, an object after OK or NOP.
        return dialog->transEditAt(list, i);
    }
    // A choice as the user makes it: the field takes the focus, then the value, then the
    // field tells the dialog.
    void choose(TransChoiceId id, std::int16_t code) {
        View* f = dialog->choiceField(id);
        driver->setFocus(f);
        // Setting the model does not run the dialog's reaction, so the field is made to send its
        // message afterwards. Drop-down and cycling fields are the two types handled: what is not
        // the first is cast to the second without a check, so the id must name one of them.
        dialog->choiceModel(id)->enumValue(code);
        if (auto* drop = dynamic_cast<EnumField*>(f)) drop->sendDependentMessage();
        else static_cast<EnumCycField*>(f)->sendDependentMessage();
    }
    // A press and release at the middle of a placed button.
    void click(View* v) {
        // The point is taken from where the field stands now, so the field has to be part of the
        // current layout. A field at {20, 40} of size {60, 20} is pressed at {50, 50}.
        const PackedPoint p = v->outsideOrigin() + v->outsideExtent().half();
        pressDragRelease(p, {p});
    }
    // The focused field is typed into (Ctrl+A, Ctrl+K empty it first) and left with Tab,
    // which stores the text; another is set and the layout told.
    void typeInto(TransDlg::TextSlot s, const char* text) {
        GenField* f = dialog->textField(s);
        if (driver->getFocus() == f) {
            // The control characters and the text are joined at run time. Inside one literal, a
            // text that begins with a hexadecimal digit would be read as part of the \x0b escape.
            type((std::string("\x01\x0b") + text + "\t").c_str());
            return;
        }
        // Without the focus there is no Tab to store the text, so it is set directly and
        // updateDialog() takes it up.
        f->str(text);
        dialog->updateDialog();
    }

    TempFolder folder;
    TFFile* writer = nullptr;
    // Reads and writes, as a file object without a file yet does.
    TFFile* both = nullptr;
    FromFile* reader = nullptr;
    TransDlg* dialog = nullptr;
};

struct LayoutCase {
    const char* transaction;
    bool reads;
    Layout lines;
};

TEST_F(TransDlgTest, EachTransactionShowsTheFieldsItsActionAndFormatNeed) {
    // Each inner list is one shown line. In the second case FIX:2 turns up as FIXED, NUM FRACT
    // DIGITS: and 2, and since no width is given, the width choice reads DEFAULT FIELD WIDTH and
    // has no number beside it. In the third, FW:10 adds both the number and the justification.
    const std::vector<LayoutCase> cases = {
        {"WRITE TEXT a EOL", false, {{"WRITE", "TEXT", "a"}, {"DEFAULT FORMAT", "EOL ON"}}},
        {"WRITE TEXT a REAL FIX:2 EOL",
         false,
         {{"WRITE", "TEXT", "a"},
          {"REAL FORMAT", "DEFAULT FIELD WIDTH"},
          {"/-", "FIXED", "NUM FRACT DIGITS:", "2", "EOL ON"}}},
        {"WRITE TEXT a STR:5 FW:10 LJ EOL",
         false,
         {{"WRITE", "TEXT", "a"},
          {"STRING FORMAT", "FIELD WIDTH:", "10", "LEFT JUSTIFY"},
          {"MAX NUM CHARS:", "5", "EOL ON"}}},
        {"WRITE BINARY a REAL64", false, {{"WRITE", "BINARY", "a"}, {"REAL64", "EOL OFF"}}},
        {"WRITE CASE a OF \"one\", \"two\" EOL",
         false,
         {{"WRITE", "CASE", "a"}, {"OF:", "\"one\", \"two\""}, {"EOL ON"}}},
        {"EXECUTE CLOSE", false, {{"EXECUTE", "CLOSE"}}},
        {"WAIT INTERVAL:2.5", false, {{"WAIT", "FOR INTERVAL (sec):", "2.5"}}},
        {"READ TEXT x REAL", true, {{"READ", "TEXT", "x"}, {"REAL FORMAT", "DEFAULT NUM CHARS"}, {"SCALAR"}}},
        {"READ TEXT x TOKEN INCLUDE:\"ab\"",
         true,
         {{"READ", "TEXT", "x"}, {"TOKEN FORMAT", "INCLUDE CHARS:", "\"ab\""}, {"SCALAR"}}},
        {"READ BINBLOCK x REAL64 ARRAY:*",
         true,
         {{"READ", "BINBLOCK", "x"}, {"REAL64"}, {"ARRAY 1D", "(", "*", ")", "END byte (LF)"}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.transaction);
        // The two owners have different types, so one is cast to the common base and the other
        // converts to it. The list is then emptied, which makes the transaction added next number
        // 0.
        MIOPath* list = c.reads ? static_cast<MIOPath*>(reader) : writer;
        while (list->numTransactions() > 0) list->deleteTransAt(0);
        // A code of 0 means that the text was accepted without an error.
        ASSERT_EQ(raisedCode([&] { list->addTransStr(c.transaction); }), 0);
        Layout seen;
        EXPECT_EQ(editWith(list, 0, [&] { seen = shownLayout(dialog); }), nullptr);
        EXPECT_EQ(seen, c.lines);
        // The edit was cancelled, so showing a transaction must leave its text as it was.
        EXPECT_EQ(list->ioText()[0], c.transaction);
    }
}

TEST_F(TransDlgTest, OKStoresTheEditedTransactionAndNOPStoresItSkipped) {
    writer->addTransStr("WRITE TEXT a EOL");
    EXPECT_NE(editWith(writer, 0, [&] { typeInto(TransDlg::MainText, "b"); }, "OK"), nullptr);
    EXPECT_EQ(writer->ioText()[0], "WRITE TEXT b EOL");

    // One past the last appends; NOP keeps the transaction but skips it.
    EXPECT_NE(editWith(writer, 1, [] {}, "NOP"), nullptr);
    ASSERT_EQ(writer->numTransactions(), 2);
    // The appended transaction was not given a text, so it is the default one, a write of a with
    // an end of line; NOP puts its mark in front.
    EXPECT_EQ(writer->ioText()[1], "/NOP/ WRITE TEXT a EOL");
    // Every edit starts active again.
    EXPECT_NE(editWith(writer, 1, [] {}, "OK"), nullptr);
    EXPECT_EQ(writer->ioText()[1], "WRITE TEXT a EOL");

    // The button defaults to Cancel here, so the typed c is dropped and b stays.
    EXPECT_EQ(editWith(writer, 0, [&] { typeInto(TransDlg::MainText, "c"); }), nullptr);
    EXPECT_EQ(writer->ioText()[0], "WRITE TEXT b EOL");
}

TEST_F(TransDlgTest, AnOwnerThatOnlyWritesOffersNoRead) {
    writer->addTransStr("WRITE TEXT a EOL");
    std::vector<std::string> actions;
    editWith(writer, 0, [&] {
        Enum* e = dialog->choiceModel(ChoiceAction);
        for (int i = 0; i < e->numEnumPairs(); ++i) actions.emplace_back(e->enumStrAt(i));
    });
    EXPECT_EQ(actions, (std::vector<std::string>{"WRITE", "EXECUTE", "WAIT"}));
}

// A DDE conversation's actions are its own, and name the item they read or write: the
// item is shown beside the action and kept when the edit is stored.
TEST_F(TransDlgTest, ADdeConversationShowsItsItemAndKeepsIt) {
    DDE* dde = DDE::new_();
    dde->addTransStr("READ ITEM:\"R1C1\" TEXT x REAL");
    std::vector<std::string> actions;
    Layout seen;
    editWith(
        dde, 0,
        [&] {
            Enum* e = dialog->choiceModel(ChoiceAction);
            for (int i = 0; i < e->numEnumPairs(); ++i) actions.emplace_back(e->enumStrAt(i));
            seen = shownLayout(dialog);
        },
        "OK");
    EXPECT_EQ(actions, (std::vector<std::string>{"READ (REQUEST)", "WRITE (POKE)", "EXECUTE", "WAIT"}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], (std::vector<std::string>{"READ (REQUEST)", "ITEM:", "\"R1C1\"", "TEXT", "x"}));
    // The list entries are labels and not the words of the transaction: READ (REQUEST) on the
    // screen is stored as READ.
    EXPECT_EQ(dde->ioText()[0], "READ ITEM:\"R1C1\" TEXT x REAL");
    dde->free();
}

TEST_F(TransDlgTest, EndOfLineFollowsBinaryAndTheDefaultNamesFollowTheAction) {
    both->addTransStr("WRITE TEXT a EOL");
    std::vector<std::string> eol, names;
    auto note = [&] {
        eol.emplace_back(dialog->choiceField(ChoiceEol)->str());
        names.emplace_back(dialog->textField(TransDlg::MainText)->str());
    };
    // BINARY turns the end of line off; CASE turns it on again and it stays on from there. The
    // name a is the default for writing, so READ turns it into x and WRITE turns it back. Once b
    // has been typed it is no longer a default, and the last READ leaves it alone.
    editWith(both, 0, [&] {
        choose(ChoiceWriteEncoding, FORMAT_BINARY);
        note();
        choose(ChoiceWriteEncoding, FORMAT_CASE);
        note();
        choose(ChoiceWriteEncoding, FORMAT_TEXT);
        note();
        choose(ChoiceAction, IO_READ);
        note();
        choose(ChoiceAction, IO_WRITE);
        note();
        typeInto(TransDlg::MainText, "b");
        choose(ChoiceAction, IO_READ);
        note();
    });
    EXPECT_EQ(eol, (std::vector<std::string>{"EOL OFF", "EOL ON", "EOL ON", "EOL ON", "EOL ON", "EOL ON"}));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a", "a", "x", "a", "b"}));
}

TEST_F(TransDlgTest, AReservedWordAsANameIsRefusedWhileEditing) {
    writer->addTransStr("WRITE TEXT a EOL");
    int code = 0;
    std::string message;
    editWith(writer, 0, [&] {
        // The text is set without leaving the field, so the check runs in the updateDialog() call
        // below, where the error can be caught.
        dialog->textField(TransDlg::MainText)->str("a+EOL");
        const Raised r = raised([&] { dialog->updateDialog(); });
        code = r.code;
        // The message is copied before errClear(), and the error is cleared inside the step,
        // before the button press that ends the edit.
        message = errorState.errorMessageBuffer;
        errClear();
    });
    EXPECT_EQ(code, 660);
    EXPECT_NE(message.find("EOL"), std::string::npos);
    EXPECT_EQ(writer->ioText()[0], "WRITE TEXT a EOL");
}

// A layout run again with the same choices moves and resizes nothing; a choice with one
// entry cannot be changed; the main expression is at least 20 characters wide.
TEST_F(TransDlgTest, LayingOutAgainLeavesTheFieldsWhereTheyStand) {
    writer->addTransStr("WAIT INTERVAL:1");
    editWith(writer, 0, [&] {
        std::vector<std::pair<PackedPoint, PackedPoint>> before, after;
        // Collects the origin and extent of each placed field in layout order, so that two runs
        // can be compared as a whole.
        auto places = [&](std::vector<std::pair<PackedPoint, PackedPoint>>& into) {
            for (int k = 0; k < LineDlg::numLines; ++k)
                for (View* v : dialog->line(k)) into.emplace_back(v->outsideOrigin(), v->outsideExtent());
        };
        places(before);
        dialog->updateDialog();
        places(after);
        EXPECT_EQ(before, after);
        EXPECT_FALSE(dialog->needsResize());
        // WAIT has the interval as its one entry, so the field does not take the focus; the
        // encoding list checked further down has several entries and does.
        EXPECT_FALSE(dialog->choiceField(ChoiceWait)->canTakeFocus());

        choose(ChoiceAction, IO_WRITE);
        GenField* main = dialog->textField(TransDlg::MainText);
        // The width is compared after it is certain that the layout has placed the field.
        ASSERT_TRUE(dialog->isPlaced(main));
        EXPECT_GE(main->outsideWidth(), 20 * main->charWidth());
        EXPECT_TRUE(dialog->choiceField(ChoiceWriteEncoding)->canTakeFocus());
    });
}

TEST_F(TransDlgTest, ReadArraySizesTravelAsOneTextWithoutTheStar) {
    both->addTransStr("READ TEXT x REAL");
    editWith(
        both, 0,
        [&] {
            // Entry 2 is ARRAY 2D and entry 1 of the mode is TO END:. The first dimension then
            // shows a star instead of a number, so sizeField(0) holds the second dimension.
            choose(ChoiceDimension, 2);
            choose(ChoiceArrayMode, 1);
            dialog->sizeField(0)->str("5");
            dialog->updateDialog();
            EXPECT_EQ(shownLayout(dialog)[2], (std::vector<std::string>{"ARRAY 2D", "TO END:", "(", "*", ",", "5", ")"}));
        },
        "OK");
    // The star is implied by the mode and not kept in the record: "*,5" on the screen is "5" here.
    // The edit below shows that the star comes back when the transaction is opened again.
    EXPECT_EQ(dialog->record().array, "5");
    std::vector<std::string> again;
    editWith(both, 0, [&] { again = shownLayout(dialog)[2]; });
    EXPECT_EQ(again, (std::vector<std::string>{"ARRAY 2D", "TO END:", "(", "*", ",", "5", ")"}));
    // Sizes not given start at 10.
    EXPECT_STREQ(dialog->sizeField(1)->str(), "10");
}

// The short choices are buttons: each click steps to the next entry, and those that
// change the layout lay it out again at once.
TEST_F(TransDlgTest, ClickingAChoiceButtonStepsItAndTheLayoutFollows) {
    writer->addTransStr("WRITE TEXT a REAL EOL");
    std::vector<Layout> seen;
    const Object* accepted = editWith(
        writer, 0,
        [&] {
            seen.push_back(shownLayout(dialog));
            // This click has to come first. It adds the width number and the justification button,
            // and the next click needs that button in place.
            click(dialog->choiceField(ChoiceWidth));
            seen.push_back(shownLayout(dialog));
            click(dialog->choiceField(ChoiceJustify));
            click(dialog->choiceField(ChoiceDigits));
            click(dialog->choiceField(ChoiceEol));
            seen.push_back(shownLayout(dialog));
        },
        "OK");
    EXPECT_NE(accepted, nullptr);
    EXPECT_EQ(seen, (std::vector<Layout>{
                        {{"WRITE", "TEXT", "a"}, {"REAL FORMAT", "DEFAULT FIELD WIDTH"}, {"/-", "STANDARD", "ALL SIG DIGITS", "EOL ON"}},
                        {{"WRITE", "TEXT", "a"},
                         {"REAL FORMAT", "FIELD WIDTH:", "20", "RIGHT JUSTIFY"},
                         {"/-", "STANDARD", "ALL SIG DIGITS", "EOL ON"}},
                        {{"WRITE", "TEXT", "a"},
                         {"REAL FORMAT", "FIELD WIDTH:", "20", "LEFT JUSTIFY"},
                         {"/-", "STANDARD", "NUM SIG DIGITS:", "6", "EOL OFF"}},
                    }));
    // Each click can be found in the text: the digits choice gives STD:6, the width choice FW:20,
    // the justification LJ, and with the end of line off the word EOL is gone.
    EXPECT_EQ(writer->ioText()[0], "WRITE TEXT a REAL STD:6 FW:20 LJ");
}

// Tab goes through the fields in the order the layout placed them, line by line, also
// after a layout rebuilt a line above others that stayed.
TEST_F(TransDlgTest, TabFollowsThePlacementAfterALayoutAddsAField) {
    writer->addTransStr("WRITE TEXT a REAL EOL");
    std::vector<std::string> tabbed;
    editWith(writer, 0, [&] {
        // Rebuilds the second line while the third one stays, the case in which the order of
        // creation and the order of placement can part.
        click(dialog->choiceField(ChoiceWidth));
        driver->setFocus(dialog->choiceField(ChoiceAction));
        // Eleven fields stand on the three lines, 3 + 4 + 4, so the loop goes through the dialog
        // once and stops before the focus moves on to what follows.
        for (int n = 0; n < 11; ++n) {
            tabbed.emplace_back(driver->getFocus()->str());
            type("\t");
            // The Tab has to be delivered before the focus is read again, or the same field would
            // be noted twice.
            dispatchNext();
        }
    });
    EXPECT_EQ(tabbed, (std::vector<std::string>{"WRITE", "TEXT", "a", "REAL FORMAT", "FIELD WIDTH:", "20",
                                                "RIGHT JUSTIFY", "/-", "STANDARD", "ALL SIG DIGITS", "EOL ON"}));
}

// A button with a single entry stays as it is when clicked.
TEST_F(TransDlgTest, AOneEntryChoiceButtonIgnoresClicks) {
    writer->addTransStr("WAIT INTERVAL:1");
    std::string kind;
    editWith(writer, 0, [&] {
        click(dialog->choiceField(ChoiceWait));
        kind = dialog->choiceField(ChoiceWait)->str();
    });
    EXPECT_EQ(kind, "FOR INTERVAL (sec):");
}

// Two GPIB instruments of the configuration and a MultiDevice object whose transactions
// each name one of them.
class TransDlgTargetTest : public TransDlgTest {
protected:
    void SetUp() override {
        TransDlgTest::SetUp();
        // The configuration is shared by all owners, so entries left by an earlier test would turn
        // up in the lists checked here.
        IOPath::clearConfigList();
        for (auto [name, address] : {std::pair{"dvm", 3}, {"psu", 5}}) {
            auto* device = GpibDevice::new_();
            // The dialog shows the address together with the interface number given below: 3 on
            // interface 7 reads 703, and 5 reads 705.
            device->deviceAddress(address);
            IODevCreat::manager()->addDeviceNamedAt(device, name, 7);
        }
        multi = MultiDev::new_();
    }
    void TearDown() override {
        // The object that refers to the devices goes first, then the configuration, the drivers
        // and at last the manager that created the entries.
        multi->free();
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        TransDlgTest::TearDown();
    }
    MultiDev* multi = nullptr;
};

TEST_F(TransDlgTargetTest, TheInstrumentGroupOffersTheConfigurationAndItsAddresses) {
    multi->addTransStr("WRITE \"dvm\" TEXT a EOL");
    std::vector<std::string> offered;
    std::vector<Layout> seen;
    editWith(
        multi, 0,
        [&] {
            Enum* e = static_cast<Enum*>(dialog->targetField()->model());
            for (int i = 0; i < e->numEnumPairs(); ++i) offered.emplace_back(e->enumStrAt(i));
            seen.push_back(shownLayout(dialog));
            click(dialog->choiceField(ChoiceAddressing));
            seen.push_back(shownLayout(dialog));
            // The address typed stays while the instrument stays; another one brings its own.
            typeInto(TransDlg::AddressText, "704");
            seen.push_back(shownLayout(dialog));
            // Changing the model is not enough to switch instruments; the message sent next makes
            // the dialog fetch the new one's address and choices.
            e->strValue("psu");
            dialog->targetField()->sendDependentMessage();
            seen.push_back(shownLayout(dialog));
        },
        "OK");
    EXPECT_EQ(offered, (std::vector<std::string>{"dvm", "psu"}));
    // Ends the test unless all four layouts were noted, as they are indexed below.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0][0], (std::vector<std::string>{"WRITE", "dvm", "Default Address", "TEXT", "a"}));
    EXPECT_EQ(seen[1][0], (std::vector<std::string>{"WRITE", "dvm", "Address:", "703", "TEXT", "a"}));
    EXPECT_EQ(seen[2][0], (std::vector<std::string>{"WRITE", "dvm", "Address:", "704", "TEXT", "a"}));
    EXPECT_EQ(seen[3][0], (std::vector<std::string>{"WRITE", "psu", "Address:", "705", "TEXT", "a"}));
    // The address is written because the address mode was chosen, although 705 is also what the
    // configuration gives. With Default Address the text has just the name.
    EXPECT_EQ(multi->ioText()[0], "WRITE \"psu\": 705 TEXT a EOL");
}

// The offered entries of a drop-down choice.
std::vector<std::string> entriesOf(TransDlg* dialog, TransChoiceId id) {
    std::vector<std::string> entries;
    // The entries are read from the model and not from the field, so the list of a choice that the
    // current layout does not show can be checked too.
    Enum* e = dialog->choiceModel(id);
    for (int i = 0; i < e->numEnumPairs(); ++i) entries.emplace_back(e->enumStrAt(i));
    return entries;
}

TEST_F(TransDlgTargetTest, TheChoicesFollowTheInstrumentPicked) {
    // Added for this test alone; clearing the configuration in TearDown takes it out again.
    IODevCreat::manager()->addDeviceNamedAt(RSDevice::new_(), "port", 0);
    multi->addTransStr("EXECUTE \"dvm\" TRIGGER");
    std::vector<std::vector<std::string>> commands;
    std::vector<std::string> writes;
    editWith(
        multi, 0,
        [&] {
            commands.push_back(entriesOf(dialog, ChoiceCommand));
            // No learned state to write back from a MultiDevice object.
            writes = entriesOf(dialog, ChoiceWriteEncoding);
            Enum* e = static_cast<Enum*>(dialog->targetField()->model());
            e->strValue("port");
            dialog->targetField()->sendDependentMessage();
            commands.push_back(entriesOf(dialog, ChoiceCommand));
            // The command is chosen after the switch, since BREAK is in the list of the new
            // instrument and not in that of the first.
            choose(ChoiceCommand, COMMAND_BREAK);
        },
        "OK");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], (std::vector<std::string>{"CLEAR", "LOCAL", "REMOTE", "TRIGGER"}));
    EXPECT_EQ(commands[1], (std::vector<std::string>{"BREAK", "CLOSE", "RESET"}));
    EXPECT_EQ(writes, (std::vector<std::string>{"TEXT", "BYTE", "CASE", "BINARY", "BINBLOCK", "CONTAINER"}));
    EXPECT_EQ(multi->ioText()[0], "EXECUTE \"port\" BREAK");
}

TEST_F(TransDlgTargetTest, AnEncodingTheNewInstrumentLacksGivesWayToItsFirst) {
    IODevCreat::manager()->addDeviceNamedAt(RSDevice::new_(), "port", 0);
    multi->addTransStr("WRITE \"port\" TEXT a EOL");
    Layout before, after;
    editWith(
        multi, 0,
        [&] {
            // The serial device offers this encoding and the GPIB one does not, so the switch
            // below leaves the dialog with a choice that the new list lacks.
            choose(ChoiceWriteEncoding, FORMAT_IOCONTROL);
            before = shownLayout(dialog);
            Enum* e = static_cast<Enum*>(dialog->targetField()->model());
            e->strValue("dvm");
            dialog->targetField()->sendDependentMessage();
            after = shownLayout(dialog);
        },
        "OK");
    EXPECT_EQ(before, (Layout{{"WRITE", "port", "Default Address", "IO CONTROL", "RTS", "a"}}));
    // TEXT is the first entry of the new list. The second line comes back with it, and so does the
    // end of line, which the stored text shows as EOL.
    EXPECT_EQ(after, (Layout{{"WRITE", "dvm", "Default Address", "TEXT", "a"}, {"DEFAULT FORMAT", "EOL ON"}}));
    EXPECT_EQ(multi->ioText()[0], "WRITE \"dvm\" TEXT a EOL");
}

// A Direct I/O object on an IEEE 488 instrument whose state goes back after a command:
// STATE shows that command as the default prefix, which the line then leaves out.
TEST_F(TransDlgTargetTest, ALearnStringWriteShowsTheInstrumentsCommandAsItsPrefix) {
    // The cast relies on SetUp, which configured the name dvm as a GpibDevice.
    auto* dvm = static_cast<GpibDevice*>(IOPath::atName("dvm"));
    dvm->standard(BusDevice::Ieee488);
    dvm->downloadStateCmndStr("SET ");
    auto* direct = static_cast<MIODevice*>(MIODevice::new_());
    direct->ioDeviceName("dvm");
    direct->addTransStr("WRITE TEXT a EOL");
    Layout seen;
    editWith(
        direct, 0,
        [&] {
            choose(ChoiceWriteEncoding, FORMAT_STATE);
            seen = shownLayout(dialog);
        },
        "OK");
    // The prefix is shown in quotes, with the blank at its end kept. As it is the default, the
    // stored text below is plain WRITE STATE.
    EXPECT_EQ(seen, (Layout{{"WRITE", "STATE (LEARN STRING)"}, {"COMMAND PREFIX:", "DEFAULT PREFIX", "\"SET \""}}));
    EXPECT_EQ(direct->ioText()[0], "WRITE STATE");
    direct->free();
}

// The status, control and command lists carry the names of the object's interface kind;
// the choice made in them is written as the plain transaction text and read back.
TEST_F(TransDlgTargetTest, TheStatusControlAndCommandListsAreNamedForTheInterfaceKind) {
    IODevCreat::manager()->addDeviceNamedAt(RSDevice::new_(), "port", 0);
    IODevCreat::manager()->addDeviceNamedAt(GpioDevice::new_(), "lines", 0);
    IODevCreat::manager()->addDeviceNamedAt(VXIDevice::new_(), "card", 0);
    using Names = std::vector<std::string>;
    struct Case {
        const char* device;  // nil: the To File object
        const char* transaction;
        TransChoiceId field;
        std::int16_t code;
        const char* label;
        Names names;  // status, control, command
        Names entries;  // of the field
        const char* written;
    };
    const Case cases[] = {
        {"dvm", "EXECUTE CLEAR", ChoiceCommand, COMMAND_TRIGGER, "TRIGGER", {"IO Status", "IO Control", "Xo-IB Command"},
         {"CLEAR", "LOCAL", "REMOTE", "TRIGGER"}, "EXECUTE TRIGGER"},
        {"port", "READ IOSTATUS RTS x", ChoiceStatus, STATUS_CTS, "CTS", {"RS232 Status", "RS232 Control", "Serial Command"},
         {"RTS", "DTR", "DSR", "CTS"}, "READ IOSTATUS CTS x"},
        {"port", "WRITE IOCONTROL RTS a", ChoiceControl, CONTROL_DTR, "DTR", {"RS232 Status", "RS232 Control", "Serial Command"},
         {"RTS", "DTR"}, "WRITE IOCONTROL DTR a"},
        {"lines", "WRITE IOCONTROL CTL a", ChoiceControl, CONTROL_PCTL, "PCTL", {"GPIO Status", "GPIO Control", "GPIO Command"},
         {"CTL Bits", "PCTL"}, "WRITE IOCONTROL PCTL a"},
        {"card", "EXECUTE CLEAR", ChoiceCommand, COMMAND_REMOTE, "REMOTE", {"IO Status", "IO Control", "VXI Command"},
         {"CLEAR", "LOCAL", "REMOTE", "TRIGGER", "LOCK DEVICE", "UNLOCK DEVICE"}, "EXECUTE REMOTE"},
        {nullptr, "EXECUTE REWIND", ChoiceCommand, COMMAND_CLEAR, "CLEAR", {"IO Status", "IO Control", "File Command"},
         {"REWIND", "CLEAR", "CLOSE", "DELETE"}, "EXECUTE CLEAR"},
    };
    for (const Case& c : cases) {
        // The two kinds of owner share this base, which is all that the rest of the loop needs.
        // Each pass creates its own owner and frees it at the end.
        MIOPath* owner = nullptr;
        if (c.device) {
            auto* direct = static_cast<MIODevice*>(MIODevice::new_());
            direct->ioDeviceName(c.device);
            owner = direct;
        } else {
            TFFile* file = TFFile::new_();
            file->fileNameDirection(folder.file("cmd.txt").c_str(), TFFile::Append);
            owner = file;
        }
        owner->addTransStr(c.transaction);
        Names names, entries;
        editWith(
            owner, 0,
            [&] {
                // All three lists are named after the owner's interface, including the two that
                // the transaction at hand does not use, so they are read together.
                for (TransChoiceId id : {ChoiceStatus, ChoiceControl, ChoiceCommand})
                    names.emplace_back(dialog->choiceModel(id)->name());
                entries = entriesOf(dialog, c.field);
                choose(c.field, c.code);
            },
            "OK");
        std::string shown;
        // A second edit of the stored text, cancelled, shows that the written word is turned back
        // into the same label. CTS, for example, is stored as READ IOSTATUS CTS x and shown as
        // CTS.
        editWith(owner, 0, [&] { shown = dialog->choiceField(c.field)->str(); });
        EXPECT_EQ(names, c.names) << c.transaction;
        EXPECT_EQ(entries, c.entries) << c.transaction;
        EXPECT_EQ(owner->ioText()[0], c.written);
        EXPECT_EQ(shown, c.label) << c.written;
        owner->free();
    }
}

// A file reads quoted texts; an instrument's READ TEXT list leaves them out unless the
// transaction already reads one, which the dialog then keeps.
TEST_F(TransDlgTargetTest, OnlyAFileOrAQuotedReadOffersQuotedStrings) {
    struct Case {
        bool file;
        const char* transaction;
        bool offered;
    };
    const Case cases[] = {
        {false, "READ TEXT x STR", false},
        {false, "READ TEXT x QSTR", true},
        {true, "READ TEXT x STR", true},
    };
    for (const Case& c : cases) {
        MIOPath* owner = nullptr;
        if (c.file) {
            TFFile* file = TFFile::new_();
            file->fileNameDirection(folder.file("in.txt").c_str(), TFFile::ReadFile);
            owner = file;
        } else {
            auto* direct = static_cast<MIODevice*>(MIODevice::new_());
            direct->ioDeviceName("dvm");
            owner = direct;
        }
        owner->addTransStr(c.transaction);
        std::vector<std::string> formats;
        // OK is pressed without a change, so the stored text must equal the one put in, even where
        // the list offers more or fewer formats.
        editWith(owner, 0, [&] { formats = entriesOf(dialog, ChoiceReadTextFormat); }, "OK");
        // std::find compares whole entries, so STRING FORMAT and QUOTED STRING FORMAT are not
        // taken for each other.
        const bool quoted = std::find(formats.begin(), formats.end(), "QUOTED STRING FORMAT") != formats.end();
        EXPECT_EQ(quoted, c.offered) << c.transaction;
        EXPECT_NE(std::find(formats.begin(), formats.end(), "STRING FORMAT"), formats.end()) << c.transaction;
        EXPECT_EQ(owner->ioText()[0], c.transaction);
        owner->free();
    }
}

// An instrument reads an array to its end only from a block: its array mode offers
// BINBLOCK:, and a read of another encoding gives all its sizes, the mode shown but fixed.
// A saved read to the end keeps TO END: offered and comes back unchanged.
TEST_F(TransDlgTargetTest, AnInstrumentsArrayModeIsSizesOrABlock) {
    struct Case {
        const char* transaction;
        std::int16_t encoding;  // chosen in the dialog; -1: none
        std::vector<std::string> modes;
        std::vector<std::string> countLine;
        bool modeEditable;
        const char* written;
    };
    // In the first row a block read to the end becomes TEXT. The star cannot stay with that
    // encoding, so the size falls to 10 and the mode is fixed at SIZE:. In the second nothing is
    // chosen, and the star and the 5 remain.
    const Case cases[] = {
        {"READ BINBLOCK x REAL64 ARRAY:*", FORMAT_TEXT, {"SIZE:", "BINBLOCK:"}, {"ARRAY 1D", "SIZE:", "(", "10", ")"},
         false, "READ TEXT x REAL ARRAY:10"},
        {"READ TEXT x REAL ARRAY:*,5", -1, {"SIZE:", "TO END:"}, {"ARRAY 2D", "TO END:", "(", "*", ",", "5", ")"},
         true, "READ TEXT x REAL ARRAY:*,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transaction);
        auto* direct = static_cast<MIODevice*>(MIODevice::new_());
        direct->ioDeviceName("dvm");
        direct->addTransStr(c.transaction);
        std::vector<std::string> modes, countLine;
        bool editable = false;
        editWith(
            direct, 0,
            [&] {
                if (c.encoding >= 0) choose(ChoiceReadEncoding, c.encoding);
                modes = entriesOf(dialog, ChoiceArrayMode);
                // The array sizes stand on the last line shown, whatever number of lines the
                // encoding needs above it.
                countLine = shownLayout(dialog).back();
                editable = dialog->choiceField(ChoiceArrayMode)->canTakeFocus();
            },
            "OK");
        EXPECT_EQ(modes, c.modes);
        EXPECT_EQ(countLine, c.countLine);
        EXPECT_EQ(editable, c.modeEditable);
        EXPECT_EQ(direct->ioText()[0], c.written);
        direct->free();
    }
}

TEST_F(TransDlgTargetTest, AnInstrumentMissingFromTheConfigurationIsRefused) {
    multi->addTransStr("WRITE \"scope\" TEXT a EOL");
    // Called directly and not through editWith(): the error comes before the dialog runs, and a
    // queued step would be left waiting in the pump.
    Raised r = raised([&] { dialog->transEditAt(multi, 0); });
    // The error state is global, so it is cleared here, together with its source, before the
    // teardown and later tests run.
    errClear();
    errorState.errorSource = nullptr;
    EXPECT_EQ(r.code, 801);
    EXPECT_NE(r.message.find("Device 'scope' not configured"), std::string::npos) << r.message;
    EXPECT_EQ(multi->ioText()[0], "WRITE \"scope\" TEXT a EOL");
}

}  // namespace
}  // namespace qel
