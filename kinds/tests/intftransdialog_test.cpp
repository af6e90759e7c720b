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
#include "values/enum.h"

namespace qel {
namespace {

using Lists = IntfTransDialogValues::Lists;
using R = IntfTransDialogValues;

std::vector<std::string> intftransLabels(const Enum* list) {
    std::vector<std::string> labels;
    for (int i = 0; list && i < list->numEnumPairs(); ++i) labels.emplace_back(list->enumStrAt(i));
    return labels;
}

// The text a line has after the dialog was opened on it and confirmed unchanged.
std::string confirmedUnchanged(IntfTrans* t, Lists lists) {
    IntfTransDialogValues r(lists);
    t->loadTransBuffer(r);
    t->unloadTransBuffer(r);
    return t->str();
}

TEST(IntfTransDialog, ANewLineTakesItsInterfacesDefaults) {
    struct Case {
        Lists lists;
        std::int16_t action, command, operation, message;
        const char* text;
    } cases[] = {
        {Lists::gpib, IntfTrans::Send, IntfTrans::Clear, IntfTrans::Cmd, 26, "SEND CMD 0"},
        // Off GPIB there is no SEND operation or bus message to choose: empty answers 0.
        {Lists::vxi, IntfTrans::Execute, IntfTrans::Clear, 0, 0, "EXECUTE CLEAR"},
        {Lists::serial, IntfTrans::Execute, IntfTrans::LockInterface, 0, 0, "EXECUTE LOCK INTERFACE"},
        {Lists::gpio, IntfTrans::Execute, IntfTrans::LockInterface, 0, 0, "EXECUTE LOCK INTERFACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Owned<IntfTrans> t(IntfTrans::new_());
        IntfTransDialogValues r(c.lists);
        t->loadTransBuffer(r);
        EXPECT_EQ(R::chosen(r.action), c.action);
        EXPECT_EQ(R::chosen(r.executeCommand), c.command);
        EXPECT_EQ(R::chosen(r.sendOperation), c.operation);
        EXPECT_EQ(r.argumentText(), "0");
        EXPECT_EQ(R::chosen(r.busMessage), c.message);
        EXPECT_EQ(R::chosen(r.eoi), 0);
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
    IntfTransDialogValues r(Lists::gpib);
    data->loadTransBuffer(r);
    EXPECT_EQ(R::chosen(r.sendOperation), IntfTrans::Data);
    EXPECT_STREQ(r.eoi->str(), "EOI ON");
    EXPECT_EQ(r.argumentText(), "13, 10");

    // One record serves lines of every interface, as the shared dialog does.
    Owned<IntfTrans> all(IntfTrans::parse("EXECUTE TRIGGER ALL OFF"));
    r.useLists(Lists::vxi);
    all->loadTransBuffer(r);
    EXPECT_EQ(R::chosen(r.executeCommand), IntfTrans::Trigger);
    EXPECT_STREQ(r.triggerLine->str(), "All Trig");
    EXPECT_STREQ(r.triggerMode->str(), "OFF");
    EXPECT_EQ(R::chosen(r.eoi), 0);
    // All lines take no argument: the field keeps its default.
    EXPECT_EQ(r.argumentText(), "0");
}

TEST(IntfTransDialog, TheDialogsChoicesMakeTheLine) {
    struct Case {
        Lists lists;
        std::int16_t action, command, op, message, line, mode, eoi;
        const char* argument;
        const char* text;
    } cases[] = {
        {Lists::gpib, 3, 1, IntfTrans::Data, 26, 0, 0, 1, "\"x\", 10", "SEND DATA \"x\", 10 EOI"},
        {Lists::gpib, 3, 1, IntfTrans::Data, 26, 0, 0, 0, "7", "SEND DATA 7"},
        {Lists::gpib, 3, 1, IntfTrans::Msg, 24, 0, 0, 0, "7", "SEND MSG TCT"},
        // An operation without an argument leaves the field's text out.
        {Lists::gpib, 3, 1, IntfTrans::Mta, 26, 0, 0, 0, "7", "SEND MTA"},
        {Lists::gpib, 2, IntfTrans::PassControl, 1, 26, 0, 0, 0, "12", "EXECUTE PASS_CONTROL 12"},
        {Lists::vxi, 2, IntfTrans::Trigger, 1, 26, 61, 4, 0, "2", "EXECUTE TRIGGER ECL: 2 OFF"},
        {Lists::vxi, 2, IntfTrans::Trigger, 1, 26, 63, 3, 0, "2", "EXECUTE TRIGGER ALL ON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Owned<IntfTrans> t(IntfTrans::new_());
        IntfTransDialogValues r(c.lists);
        t->loadTransBuffer(r);
        // What the user picks in the fields lands in the lists they show.
        r.action->enumValue(c.action);
        r.executeCommand->enumValue(c.command);
        if (r.sendOperation) r.sendOperation->enumValue(c.op);
        if (r.busMessage) r.busMessage->enumValue(c.message);
        if (c.line) r.triggerLine->enumValue(c.line);
        if (c.mode) r.triggerMode->enumValue(c.mode);
        r.eoi->enumValue(c.eoi);
        r.argumentText(c.argument);
        t->unloadTransBuffer(r);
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

// Each interface kind has its own lists in use; the record keeps all of them.
TEST(IntfTransDialog, TheListsInUseFollowTheInterface) {
    using Labels = std::vector<std::string>;
    IntfTransDialogValues r(Lists::gpib);
    EXPECT_EQ(intftransLabels(r.action), (Labels{"SEND", "EXECUTE"}));
    EXPECT_EQ(intftransLabels(r.busMessage), (Labels{"DCL", "SDC", "GET", "GTL", "LLO", "SPE", "SPD", "TCT"}));
    EXPECT_EQ(intftransLabels(r.sendOperation).size(), 10u);
    EXPECT_EQ(intftransLabels(r.executeCommand).size(), 9u);
    for (int i = 0; i < r.busMessage->numEnumPairs(); ++i)
        EXPECT_STREQ(IntfTrans::busMessageMnemonic(r.busMessage->enumOrdinalAt(i)), r.busMessage->enumStrAt(i));
    r.useLists(Lists::vxi);
    EXPECT_EQ(intftransLabels(r.action), (Labels{"EXECUTE"}));
    EXPECT_EQ(intftransLabels(r.executeCommand), (Labels{"CLEAR", "TRIGGER"}));
    EXPECT_EQ(r.sendOperation, nullptr);
    EXPECT_EQ(r.busMessage, nullptr);
    r.useLists(Lists::gpio);
    EXPECT_EQ(r.executeCommand, r.gpioCommands);
    EXPECT_EQ(intftransLabels(r.executeCommand), (Labels{"LOCK INTERFACE", "UNLOCK INTERFACE"}));
    r.useLists(Lists::serial);
    EXPECT_EQ(r.executeCommand, r.serialCommands);
    EXPECT_STREQ(r.executeCommand->name(), "I/O Execute Command");
    // An empty list takes no choice and answers 0.
    R::choose(r.busMessage, 23);
    EXPECT_EQ(R::chosen(r.busMessage), 0);
}

TEST(IntfTransDialog, TheObjectExchangesByLineIndex) {
    auto* object = static_cast<MIntfTrans*>(MIntfTrans::new_());
    object->addTransStr("SEND UNL");
    IntfTransDialogValues r(Lists::serial);
    // One past the last line is a new line; further is refused.
    EXPECT_EQ(raisedCode([&] { object->getTransAt(r, 2); }), 431);
    errClear();
    object->getTransAt(r, 1);
    EXPECT_EQ(object->numTransactions(), 2);
    EXPECT_EQ(R::chosen(r.executeCommand), IntfTrans::LockInterface);
    r.executeCommand->enumValue(IntfTrans::UnlockInterface);
    object->putTransAt(r, 1);
    EXPECT_EQ(object->ioText(), (std::vector<std::string>{"SEND UNL", "EXECUTE UNLOCK INTERFACE", ""}));
    EXPECT_EQ(raisedCode([&] { object->putTransAt(r, 3); }), 431);
    errClear();
    errorState.errorSource = nullptr;
    object->free();
}

}  // namespace
}  // namespace qel
