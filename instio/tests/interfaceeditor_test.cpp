/*
 * Drives an InterfaceEditor over a fixed table of four interfaces, the way a dialog would: a new
 * bus kind, typed select code or gateway goes in, and the select code the editor settles on is
 * read back. The slot index given to the constructor tells which interface is being edited, so
 * that one does not block itself under its own kind. accept() turns the state into an
 * InterfaceSlot. Tests that need the manager as the object errors are raised on drop it again at
 * their end.
 */
#include <gtest/gtest.h>

#include "instio/interfaceeditor.h"
#include "instio/iodevcreat.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// GPIB at 7 (edited), serial at 9 and GPIO at 5 on this host, VXI at 8 on lab2.
InterfaceSlots table() {
    InterfaceSlots slots;
    slots.at(0) = {1, 7, false, "This host"};
    slots.at(1) = {3, 9, false, "This host"};
    slots.at(2) = {2, 5, false, "This host"};
    slots.at(3) = {4, 8, true, "lab2"};
    return slots;
}

TEST(InterfaceEditor, ABusKindChangeMovesToTheNearestFreeSelectCode) {
    const InterfaceSlots slots = table();
    InterfaceEditor editor(slots, 0);
    const Object& who = *IODevCreat::manager();
    // Kind 4 at 7 clashes with the GPIB entry in the table. The next code, 8, is free on this host
    // because VXI8 belongs to lab2.
    editor.busTypeChanged(who, 4);
    EXPECT_EQ(editor.selectCode(), 8) << "7 is the interface's own, under another kind";
    editor.busTypeChanged(who, 1);
    EXPECT_EQ(editor.selectCode(), 7) << "its own kind takes its own code back";
    EXPECT_EQ(raisedCode([&] { editor.busTypeChanged(who, 6); }), 999);
    errClear();
    IODevCreat::dropManager();
}

TEST(InterfaceEditor, TypedAndSteppedSelectCodes) {
    const InterfaceSlots slots = table();
    const struct {
        double typed;
        int code;
        const char* why;
    } cases[] = {
        {6, 6, "free"},
        {5, 4, "stepping down skips GPIO5"},
        {9, 10, "raised onto Serial9: up to 10"},
        {0, 0, "0 is always free"},
        {40000, 7, "out of range keeps the last accepted"},
        {-1, 7, "out of range keeps the last accepted"},
        {8.7, 8, "VXI8 is on another host"},
    };
    // A new editor for each case starts again at 7, the code an out-of-range entry falls back to.
    // The direction from 7 decides how a taken code is passed: 5 goes down to 4, 9 goes up to 10.
    // 8.7 loses its fraction; rounded to 9 it would meet Serial9.
    for (const auto& c : cases) {
        InterfaceEditor editor(slots, 0);
        editor.addressChanged(c.typed);
        EXPECT_EQ(editor.selectCode(), c.code) << c.why;
    }
}

TEST(InterfaceEditor, TheGatewayDecidesWhichInterfacesCount) {
    const InterfaceSlots slots = table();
    const Object& who = *IODevCreat::manager();
    InterfaceEditor editor(slots, 0);
    editor.gatewayChosen("lab2");
    editor.busTypeChanged(who, 4);
    EXPECT_EQ(editor.selectCode(), 7) << "nothing at 7 on lab2";
    editor.addressChanged(8);
    EXPECT_EQ(editor.selectCode(), 8) << "lab2's own VXI8";
    editor.gatewayChosen("LAB2");
    EXPECT_EQ(editor.selectCode(), 8) << "host names ignore case";
    const std::optional<InterfaceSlot> remote = editor.accept();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->busKind, 4);
    EXPECT_TRUE(remote->remote);
    EXPECT_EQ(remote->host, "LAB2");

    // An empty gateway name means this host again.
    editor.gatewayChosen("");
    EXPECT_FALSE(editor.isRemoteHost());
    const std::optional<InterfaceSlot> local = editor.accept();
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->remote);
    EXPECT_EQ(local->host, "This host");
    IODevCreat::dropManager();
}

TEST(InterfaceEditor, OffersOnlyKindsOfTheSameFamily) {
    const InterfaceSlots slots = table();
    const auto gpib = InterfaceEditor(slots, 0).offeredKinds();
    ASSERT_FALSE(gpib.empty());
    for (const auto& [kind, text] : gpib) EXPECT_TRUE(kind == 1 || kind == 4) << text;
    for (const auto& [kind, text] : InterfaceEditor(slots, 1).offeredKinds()) EXPECT_TRUE(kind == 2 || kind == 3) << text;
}

}  // namespace
}  // namespace qel
