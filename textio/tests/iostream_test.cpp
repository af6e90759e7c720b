/*
 * Checks that what the I/O statements write can be read back unchanged. The main test crosses a
 * table of stream kinds with a table of value cases: each pair opens its endpoints, runs a write
 * statement on variable a, flushes, turns the stream round, runs a read statement into x and
 * compares the two values as text. The symbol table carries values between statements and the
 * fixture's run executes them. The later tests feed in malformed blocks, drive a string stream
 * directly and spawn a program that does not exist.
 */
#include "textio/iostream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "expr/symbolicexpr.h"
#include "expr/transactionfactory.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/farpeer.h"
#include "textio/fdchannel.h"
#include "textio/iotrans.h"
#include "textio/textioinstall.h"
#include "textio/stringio.h"
#include "values/complex.h"
#include "values/cstring.h"
#include "values/pcomplex.h"
#include "values/termsymtab.h"

namespace qel {
namespace {

// A place to write to and read back from: the writing path and the reading path
// (one path for a two-way channel), made fresh for each case.
struct Endpoints {
    Owned<IOStream> writer;
    Owned<IOStream> reader;  // nil: the writer reads
    Owned<FdListener> listener;
    Owned<CString> text;
    std::string file;
    // Only the pipe kind leaves reader nil, because the one channel to the child carries both
    // directions.
    IOStream* readPath() { return reader ? reader.get() : writer.get(); }
    ~Endpoints() {
        // Only the file kind sets a name. The body runs before the members are destroyed, so the
        // name is unlinked while a stream may still have the file open, which POSIX permits.
        if (!file.empty()) std::remove(file.c_str());
    }
};

using Opener = std::function<void(Endpoints&)>;

// One way to carry bytes from a writer to a reader. open must set writer; a reader may come from
// open (socket), from turn (file, string) or not at all (pipe).
struct StreamKind {
    const char* name;
    // A Text value holds no NUL bytes, so string objects offer only the text formats.
    bool textOnly;
    Opener open;
    // Between writing and reading (the file is reopened for reading).
    std::function<void(Endpoints&)> turn;
};

// The file kind must stay first: the truncated block test picks it as streamKinds[0].
const StreamKind streamKinds[] = {
    {"file", false,
     [](Endpoints& e) {
         // mkstemp overwrites the X's in place, so this has to be a writable array rather than a
         // pointer to a literal.
         char name[] = "/tmp/qel_iostream_XXXXXX";
         const int fd = ::mkstemp(name);
         ::close(fd);
         // Recorded before the stream opens the file, so the destructor removes it even if writeTo
         // raises.
         e.file = name;
         e.writer.reset(IOStream::new_());
         e.writer->writeTo(name);
     },
     [](Endpoints& e) {
         e.writer->close();
         e.reader.reset(IOStream::new_());
         e.reader->readFrom(e.file.c_str());
     }},
    {"string", true,
     [](Endpoints& e) {
         e.text.reset(CString::new_());
         e.text->numDims(1);
         e.writer.reset(IOStream::new_());
         e.writer->writeToCString(e.text.get());
     },
     [](Endpoints& e) {
         e.reader.reset(IOStream::new_());
         e.reader->readFromCString(e.text.get());
     }},
    {"pipe", false,
     [](Endpoints& e) {
         e.writer.reset(IOStream::new_());
         // cat sends its input back, so the stream that wrote the bytes also reads them.
         e.writer->pipe(FdChannel::spawn({"cat"}));
     },
     [](Endpoints&) {}},
    {"socket", false,
     [](Endpoints& e) {
         // Port 0 lets the system pick a free port, which port() then reports. Listening first
         // lets the connect complete from the backlog, so one thread can connect and then accept.
         e.listener.reset(FdListener::new_()->listen(nullptr, 0));
         e.writer.reset(IOStream::new_());
         e.writer->socket(FarPeer::new_()->connectToFarAt("127.0.0.1", e.listener->port(), 10));
         e.reader.reset(IOStream::new_());
         e.reader->socket(e.listener->accept(10));
     },
     [](Endpoints&) {}},
};

struct ValueCase {
    const char* value;  // an expression, or "cpx" / "pcx" for the values made below
    const char* write;
    const char* read;
    // For example, "token,rest" read up to the excluded comma gives "Text token", and bytes 65,
    // 66, 10 give "Text AB" because the newline ends the line.
    const char* got = nullptr;  // what the read gives when it is not the value written
};

// Every encoding and format: the value written by the first line, read back by the second.
const ValueCase valueCases[] = {
    {"[1.5, -2.25, 1024]", "WRITE TEXT a EOL", "READ TEXT x REAL ARRAY:3"},
    {"[1.5, -2.25, 1024]", "WRITE TEXT a REAL SCI:12 EOL", "READ TEXT x REAL ARRAY:3"},
    {"[1.5, -2.25, 1024]", "WRITE TEXT a REAL FIX:2 FW:12 LJ EOL", "READ TEXT x REAL ARRAY:3"},
    {"[1, -7, 42]", "WRITE TEXT a INT SIGN:\"+/-\" EOL", "READ TEXT x INT ARRAY:3"},
    {"[1, 7, 42]", "WRITE TEXT a OCT EOL", "READ TEXT x OCT ARRAY:3"},
    {"[1, 255, 4096]", "WRITE TEXT a HEX PREFIX EOL", "READ TEXT x HEX ARRAY:3"},
    {"\"word\"", "WRITE TEXT a STR EOL", "READ TEXT x STR"},
    {"\"two \\\"quoted\\\" words\"", "WRITE TEXT a QSTR EOL", "READ TEXT x QSTR"},
    {"\"token,rest\"", "WRITE TEXT a EOL", "READ TEXT x TOKEN EXCLUDE:\",\"", "Text token"},
    {"cpx", "WRITE TEXT a CPX EOL", "READ TEXT x CPX"},
    {"pcx", "WRITE TEXT a PCX:DEG EOL", "READ TEXT x PCX:DEG"},
    {"[1.5, -2.25, 1024]", "WRITE BINARY a REAL64", "READ BINARY x REAL64 ARRAY:3"},
    {"[1.5, -2.25, 1024]", "WRITE BINARY a REAL32", "READ BINARY x REAL32 ARRAY:3"},
    {"[1, -7, 100000]", "WRITE BINARY a INT32", "READ BINARY x INT32 ARRAY:3"},
    {"[1, -7, 42]", "WRITE BINARY a INT16", "READ BINARY x INT16 ARRAY:3"},
    {"[0, 65, 255]", "WRITE BINARY a BYTE", "READ BINARY x BYTE ARRAY:3"},
    {"cpx", "WRITE BINARY a CPX", "READ BINARY x CPX"},
    {"[1.5, -2.25, 1024]", "WRITE BINBLOCK a REAL64 EOL", "READ BINBLOCK x REAL64"},
    {"[1, -7, 42]", "WRITE BINBLOCK a INT16 EOL", "READ BINBLOCK x INT16"},
    {"[1.5, -2.25, 1024]", "WRITE CONTAINER a", "READ CONTAINER x"},
    {"\"some text\"", "WRITE CONTAINER a", "READ CONTAINER x"},
    {"0", "WRITE BYTE 65, 66, 10", "READ TEXT x STR", "Text AB"},
};

// Complex values are built directly; other text is evaluated as an expression. The caller takes
// the result into an Owned.
Container* makeValue(const char* text) {
    if (std::string(text) == "cpx") return Complex::new_()->complexValue(1.5, -2);
    if (std::string(text) == "pcx") return PComplex::new_()->pcomplexValue(2, 0.5);
    return SymbolicExpr::parseEvalWith(text, nullptr);
}

// The type and every element, as text.
std::string describe(Container* v) {
    // The type name leads, so values that print alike but differ in type do not match. An empty
    // array gives the type name alone, and a one-element array reads the same as a scalar.
    std::string text = v->typeStr();
    if (v->isScalar()) return text + " " + v->str();
    for (std::int32_t i = 0; i < v->size(); ++i) text += std::string(" ") + v->strAt(&i);
    return text;
}

class IOStreamTest : public ::testing::Test {
protected:
    void SetUp() override { installTextio(); }
    void TearDown() override { setTransactionFactory(nullptr); }

    // Parses one statement, sets the path's direction and then evaluates it. The cast is
    // unchecked, so the line must be an I/O statement. Results stay in symbols after the
    // transaction is released.
    static void run(const char* line, TermSymTab* symbols, IOPath* path, int mode) {
        Owned<IOTrans> t(static_cast<IOTrans*>(SymbolicExpr::parseIsIO(line, true)));
        path->rwMode(mode);
        t->evalWithDeviceState(symbols, path, nullptr);
    }
};

TEST_F(IOStreamTest, EveryEncodingReadsBackWhatItWroteThroughEveryStream) {
    for (const StreamKind& kind : streamKinds) {
        for (const ValueCase& c : valueCases) {
            // "BIN" matches both BINARY and BINBLOCK; the CONTAINER and BYTE cases still run on
            // strings.
            if (kind.textOnly && std::string(c.write).find("BIN") != std::string::npos) continue;
            SCOPED_TRACE(std::string(kind.name) + ": " + c.write + " / " + c.read);
            Owned<Container> value;
            const Raised made = raised([&] { value.reset(makeValue(c.value)); });
            // A failed ASSERT returns from the test and ends both loops, whereas a mismatch at the
            // closing EXPECT lets the remaining pairs run.
            ASSERT_EQ(made.code, 0) << made.message;
            ASSERT_TRUE(value);
            Owned<TermSymTab> symbols(TermSymTab::new_());
            symbols->addNameValueOwnedDirtyRemove("a", value.get(), 0, 0, 0);
            // x starts without a value, so a non-null x afterwards shows that the read stored one.
            symbols->addNameValueOwnedDirtyRemove("x", nullptr, 0, 0, 0);
            Endpoints e;
            const Raised opened = raised([&] { kind.open(e); });
            ASSERT_EQ(opened.code, 0) << opened.message;
            const Raised wrote = raised([&] { run(c.write, symbols.get(), e.writer.get(), IOBuffer::WriteMode); });
            ASSERT_EQ(wrote.code, 0) << wrote.message;
            const Raised turned = raised([&] {
                // turn does nothing for the pipe and the socket, so bytes still buffered must go
                // out here or the read could wait for them forever.
                e.writer->flush();
                kind.turn(e);
            });
            ASSERT_EQ(turned.code, 0) << turned.message;
            const Raised read = raised([&] { run(c.read, symbols.get(), e.readPath(), IOBuffer::ReadMode); });
            ASSERT_EQ(read.code, 0) << read.message;
            auto* got = static_cast<Container*>(symbols->atName("x"));
            ASSERT_TRUE(got);
            const std::string want = c.got ? c.got : describe(value.get());
            EXPECT_EQ(describe(got), want);
        }
    }
}

// A symbol table with the variable x and no value in it yet.
Owned<TermSymTab> variableX() {
    Owned<TermSymTab> symbols(TermSymTab::new_());
    symbols->addNameValueOwnedDirtyRemove("x", nullptr, 0, 0, 0);
    return symbols;
}

// A Text value holding these lines.
Owned<CString> lines(std::initializer_list<const char*> texts) {
    Owned<CString> value(CString::new_());
    value->numDims(1);
    for (const char* t : texts) value->appendStr(t);
    return value;
}

TEST_F(IOStreamTest, AHugeBlockHeaderRaisesBeforeAnythingIsAllocated) {
    // The first 9 says that nine digits follow, and those give a length of 999,999,999 bytes. The
    // capacity check below shows that the buffer did not grow to match that claim.
    Owned<CString> text = lines({"#9999999999 and no data"});
    Owned<IOStream> path(IOStream::new_());
    path->readFromCString(text.get());
    Owned<TermSymTab> symbols = variableX();
    const Raised r = raised([&] { run("READ BINBLOCK x BYTE", symbols.get(), path.get(), IOBuffer::ReadMode); });
    EXPECT_EQ(r.code, 403) << r.message;
    EXPECT_LT(path->capacity(), 1 << 20);
}

TEST_F(IOStreamTest, ATruncatedBlockRaisesAndThePathReadsOn) {
    Endpoints e;
    streamKinds[0].open(e);
    // One length digit, then a length of 5, but only the two bytes "ab" follow.
    e.writer->writeStrBytes("#15ab");
    e.writer->writeBufferContents(false);
    streamKinds[0].turn(e);
    Owned<TermSymTab> symbols = variableX();
    const Raised r = raised([&] { run("READ BINBLOCK x BYTE", symbols.get(), e.reader.get(), IOBuffer::ReadMode); });
    EXPECT_NE(r.code, 0);
    // Clears the error left by the failed read before more statements run.
    errClear();
    const Raised again = raised([&] {
        // Going back to the start lets the same bytes be read as a plain line, which shows the
        // path still works after the error.
        run("EXECUTE REWIND", symbols.get(), e.reader.get(), IOBuffer::ReadMode);
        run("READ TEXT x STR", symbols.get(), e.reader.get(), IOBuffer::ReadMode);
    });
    ASSERT_EQ(again.code, 0) << again.message;
    EXPECT_EQ(describe(static_cast<Container*>(symbols->atName("x"))), "Text #15ab");
}

TEST_F(IOStreamTest, AStringStreamKeepsOneElementPerLine) {
    Owned<CString> value(CString::new_());
    value->numDims(1);
    Owned<StringIO> io(StringIO::new_());
    io->writeToCString(value.get());
    // The newline ends element "x" and is not stored; "y" stays open, so the next write extends it
    // to "yz".
    io->putBytesCount("x\ny", 3);
    io->putBytesCount("z", 1);
    EXPECT_EQ(describe(value.get()), "Text x yz");

    Owned<CString> numbers = lines({"12", "34"});
    io->readFromCString(numbers.get());
    std::string got;
    // c is an int so that the negative end mark stays distinct from every character. Each element
    // comes back with a newline after it.
    for (int c = io->getChar(); c >= 0; c = io->getChar()) got += static_cast<char>(c);
    EXPECT_EQ(got, "12\n34\n");
    io->rewindRead();
    char line[8];
    // The count of 3 includes the newline: '1', '2', '\n'. The next character is therefore the '3'
    // of the second element.
    EXPECT_EQ(io->getTextIntoCountTermChar(line, 7, '\n'), 3);
    EXPECT_EQ(io->getChar(), '3');
    io->rewindRead();
    // Straight after a rewind there is no character to put back, so this raises.
    EXPECT_EQ(raisedCode([&] { io->unGetChar(); }), 313);
}

TEST_F(IOStreamTest, AChildThatCannotStartIsRefused) {
    // The failure to start the program must surface from spawn itself, not from a later read or
    // write on the channel.
    EXPECT_EQ(raisedCode([] { FdChannel::spawn({"/nonexistent/qel-no-such-program"}); }), 320);
}

}  // namespace
}  // namespace qel
