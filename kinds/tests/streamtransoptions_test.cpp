// The transaction editor's lists that each kind without an instrument picks: its
// actions by the way it reads or writes, its EXECUTE commands, encodings and lines.

#include <gtest/gtest.h>

#include <functional>

#include "kinds/dde.h"
#include "kinds/tffile.h"
#include "kinds/tfnpipe.h"
#include "kinds/tfpipe.h"
#include "kinds/tfsock.h"
#include "kinds/tfstring.h"
#include "kinds/toprinter.h"
#include "kinds/uxesc.h"
#include "runtime/owned.h"
#include "textio/transbuffer.h"

namespace qel {
namespace {

// Each row makes an object, sets its direction, lets transOptions fill a buffer and compares the
// list identifiers found there. The contents of the lists are not checked, only which list each
// kind picks.
TEST(StreamKindTransChoices, EachKindPicksItsPreparedLists) {
    using L = TransListId;
    struct Case {
        const char* kind;
        // A factory rather than an object, so that nothing is created until the row's turn comes;
        // the derived pointers convert to MIOPath*.
        std::function<MIOPath*()> make;
        std::int16_t direction;
        L actions, commands, writes, reads, status;
        // Rows that leave this out expect SizeOrToEnd; the socket row alone overrides it, with
        // SizeOrBlock.
        L arrayModes = L::SizeOrToEnd;
    };
    // The two string rows make the same class and differ only in direction, which turns
    // WriteAndWait into ReadAndWait. Files use two classes instead, and their EXECUTE commands
    // differ as well. Kinds that work both ways have direction 0.
    const Case cases[] = {
        {"To File", [] { return TFFile::new_(); }, MIOPath::Writes, L::WriteActions, L::FileCommands, L::StreamWrites,
         L::StreamReads, L::DataReadyStatus},
        {"From File", [] { return FromFile::new_(); }, MIOPath::Reads, L::ReadActions, L::ReadFileCommands,
         L::StreamWrites, L::StreamReads, L::DataReadyStatus},
        {"To String", [] { return TFString::new_(); }, MIOPath::Writes, L::WriteAndWait, L::PipeCommands,
         L::TextWrites, L::TextReads, L::NoStatus},
        {"From String", [] { return TFString::new_(); }, MIOPath::Reads, L::ReadAndWait, L::PipeCommands,
         L::TextWrites, L::TextReads, L::NoStatus},
        {"From StdIn", [] { return TFPipe::new_(); }, MIOPath::Reads, L::ReadAndWait, L::PipeCommands,
         L::StreamWrites, L::StatusReads, L::DataReadyStatus},
        {"To Printer", [] { return ToPrinter::new_(); }, MIOPath::Writes, L::WriteActions, L::PipeCommands,
         L::StreamWrites, L::StatusReads, L::DataReadyStatus},
        {"To/From Socket", [] { return TFSock::new_(); }, 0, L::AllActions, L::PipeCommands, L::StreamWrites,
         L::StatusReads, L::DataReadyStatus, L::SizeOrBlock},
        {"To/From Named Pipe", [] { return TFNPipe::new_(); }, 0, L::AllActions, L::TwoWayPipeCommands,
         L::StreamWrites, L::StatusReads, L::DataReadyStatus},
        {"Execute Program", [] { return UXEsc::new_(); }, 0, L::AllActions, L::TwoWayPipeCommands, L::StreamWrites,
         L::StreamReads, L::DataReadyStatus},
        {"To/From DDE", [] { return DDE::new_(); }, 0, L::DdeActions, L::DdeCommands, L::TextWrites, L::TextReads,
         L::NoStatus},
    };
    for (const Case& c : cases) {
        // The checks below carry no message of their own, so the trace names the kind in a
        // failure.
        SCOPED_TRACE(c.kind);
        Owned<MIOPath> owner(c.make());
        // The direction must be set before transOptions is called, because the choice of actions
        // can depend on it.
        owner->ioDirection(c.direction);
        // A new buffer for each row keeps one kind's choices from passing for the next kind's.
        TransBuffer r;
        owner->transOptions(r);
        EXPECT_EQ(r.mode.list, c.actions);
        EXPECT_EQ(r.command.list, c.commands);
        EXPECT_EQ(r.writeFormat.list, c.writes);
        EXPECT_EQ(r.readFormat.list, c.reads);
        EXPECT_EQ(r.ioStatus.list, c.status);
        // These three expectations are the same for every row, so they are written here and not in
        // the table.
        EXPECT_EQ(r.ioControl.list, L::NoControl);
        EXPECT_EQ(r.waitKind.list, L::IntervalWait);
        EXPECT_EQ(r.readTextFormats, L::QuotedReadFormats);
        EXPECT_EQ(r.arrayModes, c.arrayModes);
    }
}

}  // namespace
}  // namespace qel
