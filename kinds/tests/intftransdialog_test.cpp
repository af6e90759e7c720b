// An interface operation shown in its dialog and taken back: the defaults of each
// interface kind, the choices the dialog cannot show directly (DATA with EOI, a trigger
// of all lines), and the object's exchange by line index.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/intftrans.h"
#include "kinds/intftransdialogvalues.h"
#include "kinds/mintftrans.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using Lists = IntfTransDialogValues::Lists;

IntfTransDialogValues recordFor(Lists lists) {
    IntfTransDialogValues r;
    r.lists = lists;
    return r;
}

// The text a line has after the dialog was opened on it and confirmed unchanged.
std::string confirmedUnchanged(IntfTrans* t, Lists lists) {
    IntfTransDialogValues r = recordFor(lists);
    t->loadTransBuffer(r);
    t->unloadTransBuffer(r);
    return t->str();
}

TEST(IntfTransDialog, ANewLineTakesItsInterfacesDefaults) {
    struct Case {
        Lists lists;
        std::int16_t action, command, operation;
        const char* text;
    } cases[] = {
        {Lists::gpib, IntfTrans::Send, IntfTrans::Clear, IntfTrans::Cmd, "SEND CMD 0"},
        {Lists::vxi, IntfTrans::Execute, IntfTrans::Clear, IntfTrans::Cmd, "EXECUTE CLEAR"},
        {Lists::serial, IntfTrans::Execute, IntfTrans::LockInterface, IntfTrans::Cmd, "EXECUTE LOCK INTERFACE"},
        {Lists::gpio, IntfTrans::Execute, IntfTrans::LockInterface, IntfTrans::Cmd, "EXECUTE LOCK INTERFACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Owned<IntfTrans> t(IntfTrans::new_());
        IntfTransDialogValues r = recordFor(c.lists);
        t->loadTransBuffer(r);
        EXPECT_EQ(r.action, c.action);
        EXPECT_EQ(r.executeCommand, c.command);
        EXPECT_EQ(r.sendOperation, c.operation);
        EXPECT_EQ(r.argument, "0");
        EXPECT_EQ(r.busMessage, 26);
        EXPECT_EQ(r.eoi, 0);
        t->unloadTransBuffer(r);
        EXPECT_STREQ(t->str(), c.text);
    }
}

// Confirming the dialog unchanged keeps the line, what the dialog has no field for too.
TEST(IntfTransDialog, ConfirmingUnchangedKeepsTheLine) {
    struct Case {
        Lists lists;
        const char* line;
    } cases[] = {
        {Lists::gpib, "SEND DATA 13, 10 EOI"},     {Lists::gpib, "SEND DATA 1"},
        {Lists::gpib, "SEND MSG GET"},             {Lists::gpib, "SEND MSG PPU"},
        {Lists::gpib, "SEND LISTEN 9, 11"},        {Lists::gpib, "SEND TALK 5"},
        {Lists::gpib, "SEND UNL"},                 {Lists::gpib, "EXECUTE PASS_CONTROL 9"},
        {Lists::gpib, "EXECUTE LOCALLOCKOUT"},     {Lists::vxi, "EXECUTE TRIGGER TTL: 3 PULSE"},
        {Lists::vxi, "EXECUTE TRIGGER ALL ON"},    {Lists::vxi, "EXECUTE CLEAR"},
        {Lists::serial, "EXECUTE UNLOCK INTERFACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Owned<IntfTrans> t(IntfTrans::parse(c.line));
        EXPECT_EQ(confirmedUnchanged(t.get(), c.lists), c.line);
    }
}

TEST(IntfTransDialog, TheDialogShowsTheLinesChoices) {
    Owned<IntfTrans> data(IntfTrans::parse("SEND DATA 13, 10 EOI"));
    IntfTransDialogValues r = recordFor(Lists::gpib);
    data->loadTransBuffer(r);
    EXPECT_EQ(r.sendOperation, IntfTrans::Data);
    EXPECT_EQ(r.eoi, 1);
    EXPECT_EQ(r.argument, "13, 10");

    Owned<IntfTrans> all(IntfTrans::parse("EXECUTE TRIGGER ALL OFF"));
    r = recordFor(Lists::vxi);
    all->loadTransBuffer(r);
    EXPECT_EQ(r.executeCommand, IntfTrans::Trigger);
    EXPECT_EQ(r.triggerLine, 63);
    EXPECT_EQ(r.triggerMode, 4);
    // All lines take no argument: the field keeps its default.
    EXPECT_EQ(r.argument, "0");
}

TEST(IntfTransDialog, TheDialogsChoicesMakeTheLine) {
    struct Case {
        IntfTransDialogValues edit;
        const char* text;
    };
    const auto edit = [](Lists lists, std::int16_t action, std::int16_t command, std::int16_t op,
                         std::int16_t message, std::int16_t line, std::int16_t mode, std::int16_t eoi,
                         const char* argument) {
        IntfTransDialogValues r = recordFor(lists);
        r.action = action;
        r.executeCommand = command;
        r.sendOperation = op;
        r.busMessage = message;
        r.triggerLine = line;
        r.triggerMode = mode;
        r.eoi = eoi;
        r.argument = argument;
        return r;
    };
    const Case cases[] = {
        {edit(Lists::gpib, 3, 1, IntfTrans::Data, 26, 0, 0, 1, "\"x\", 10"), "SEND DATA \"x\", 10 EOI"},
        {edit(Lists::gpib, 3, 1, IntfTrans::Data, 26, 0, 0, 0, "7"), "SEND DATA 7"},
        {edit(Lists::gpib, 3, 1, IntfTrans::Msg, 24, 0, 0, 0, "7"), "SEND MSG TCT"},
        // An operation without an argument leaves the field's text out.
        {edit(Lists::gpib, 3, 1, IntfTrans::Mta, 26, 0, 0, 0, "7"), "SEND MTA"},
        {edit(Lists::gpib, 2, IntfTrans::PassControl, 1, 26, 0, 0, 0, "12"), "EXECUTE PASS_CONTROL 12"},
        {edit(Lists::vxi, 2, IntfTrans::Trigger, 1, 26, 61, 4, 0, "2"), "EXECUTE TRIGGER ECL: 2 OFF"},
        {edit(Lists::vxi, 2, IntfTrans::Trigger, 1, 26, 63, 3, 0, "2"), "EXECUTE TRIGGER ALL ON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Owned<IntfTrans> t(IntfTrans::new_());
        IntfTransDialogValues shown = recordFor(c.edit.lists);
        t->loadTransBuffer(shown);
        t->unloadTransBuffer(c.edit);
        EXPECT_STREQ(t->str(), c.text);
    }
}

TEST(IntfTransDialog, OnlyTheFourInterfaceKindsHaveLists) {
    EXPECT_EQ(IntfTransDialogValues::listsFor(1), Lists::gpib);
    EXPECT_EQ(IntfTransDialogValues::listsFor(2), Lists::gpio);
    EXPECT_EQ(IntfTransDialogValues::listsFor(3), Lists::serial);
    EXPECT_EQ(IntfTransDialogValues::listsFor(4), Lists::vxi);
    const Raised r = raised([] { IntfTransDialogValues::listsFor(5); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("Unsupported interface"), std::string::npos) << r.message;
}

TEST(IntfTransDialog, TheMessagesOfferedStartWithDclAndLeaveOutParallelPoll) {
    const IntfTransChoices& messages = recordFor(Lists::gpib).busMessages();
    ASSERT_EQ(messages.size(), 8u);
    EXPECT_STREQ(messages.front().label, "DCL");
    for (const IntfTransChoice& m : messages) {
        EXPECT_STRNE(m.label, "PPC");
        EXPECT_STRNE(m.label, "PPU");
        EXPECT_STREQ(IntfTrans::busMessageMnemonic(m.value), m.label);
    }
    EXPECT_TRUE(recordFor(Lists::serial).busMessages().empty());
    EXPECT_TRUE(recordFor(Lists::vxi).sendOperations().empty());
}

TEST(IntfTransDialog, TheObjectExchangesByLineIndex) {
    auto* object = static_cast<MIntfTrans*>(MIntfTrans::new_());
    object->addTransStr("SEND UNL");
    IntfTransDialogValues r = recordFor(Lists::serial);
    // One past the last line is a new line; further is refused.
    EXPECT_EQ(raisedCode([&] { object->getTransAt(r, 2); }), 431);
    errClear();
    object->getTransAt(r, 1);
    EXPECT_EQ(object->numTransactions(), 2);
    EXPECT_EQ(r.executeCommand, IntfTrans::LockInterface);
    r.executeCommand = IntfTrans::UnlockInterface;
    object->putTransAt(r, 1);
    EXPECT_EQ(object->ioText(), (std::vector<std::string>{"SEND UNL", "EXECUTE UNLOCK INTERFACE", ""}));
    EXPECT_EQ(raisedCode([&] { object->putTransAt(r, 3); }), 431);
    errClear();
    errorState.errorSource = nullptr;
    object->free();
}

}  // namespace
}  // namespace qel
