/*
 * Exercises saving of programs through ProgramFile: the header, the device text, the layout,
 * backups, and what is left on disk when a save fails. Most tests take a program from text through
 * load, write it back with write, header or ProgramFile::saveToFile, and compare the text or read
 * it in again. The ProgramWriter fixture binds the kind classes, collects cautions and provides a
 * scratch folder. Some tests also set process-wide state, such as the compatibility mode, the
 * colour setting and the editor hooks, so a test sets what it relies on before it writes. The last
 * test checks how identifier paths such as M.9.0 resolve against a loaded program.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/editorlinks.h"
#include "model/locuflib.h"
#include "model/nulldevice.h"
#include "model/progfile.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "model/tests/modeltesting.h"
#include "model/tests/namedtables.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/prettyprinter.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/tableblocks.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/testpaths.h"
#include "textio/iopath.h"
#include "values/compatmode.h"
#include "values/timestamp.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// An object whose block fails half-way through the save.
class FailingKind : public FakeKind {
    QEL_CLASS(FailingKind, FakeKind)
public:
    // The base class writes its text first, so output for the object has already gone to the
    // stream when error 999 is raised. That makes the failure fall in the middle of a save and not
    // before it.
    void saveToLevel(Stream* writer, int level) override {
        FakeKind::saveToLevel(writer, level);
        errorNumberWithStr(999, "cannot write this object");
    }
};

QEL_DEFINE_CLASS(FailingKind, nullptr);

// Binary mode keeps carriage returns as they are in the file, which the line-end checks depend on.
// A file that can't be opened gives an empty string, not an error.
std::string progwriterContents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fixed date handed to the saves keeps their text independent of the clock, so two saves can be
// compared as whole strings.
constexpr const char* date = "Mon 14/Dec/2026 04:00:00";

class ProgramWriter : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The classes are bound before a test loads anything, and TearDown unbinds them only after
        // the base fixture has finished its own clean-up.
        IPFiler::bindClasses(programKindClassNamed);
        errorState.errorReporter = &recorder;
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder, which matters because some tests count the files in it.
        folder = fs::temp_directory_path() / ("progwriter" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        // These hooks are set inside single tests. Clearing them here also covers a test that
        // leaves early through a failed ASSERT, and keeps its lambda from being called in the next
        // test.
        editorLinks().savedWindows = nullptr;
        appearanceSource(nullptr);
        // The reporter must stop pointing at recorder before the fixture, which owns it, is
        // destroyed.
        errorState.errorReporter = Object::classRecord();
        ModelTest::TearDown();
        IPFiler::unbindClasses();
    }
    // Reads text as a whole program, not as a merge (the false argument), and records the result
    // in made. Null comes back when the reader yields no program, and is then not recorded.
    RootContext* load(const std::string& text) {
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(text.c_str()));
        RootContext* program = ProgramFile::getContextFrom(in.get(), false);
        if (program) made.push_back(program);
        return program;
    }
    // Writes to a fresh memory stream and returns the text. Both format flags have to be set on
    // the stream before saveContext runs, because they shape what it writes.
    static std::string write(RootContext* program, bool compact = false, bool secured = false) {
        Owned<MemStream> out(MemStream::new_());
        out->compactFormat(compact);
        out->securedSave(secured);
        ProgramFile::saveContext(program, out.get(), date);
        // Building a std::string from a null pointer is undefined, so a stream without a buffer is
        // turned into an empty string.
        return out->readBuffer() ? out->readBuffer() : "";
    }
    std::string header(RootContext* program, bool colorsFonts, bool secured = false) {
        Owned<MemStream> out(MemStream::new_());
        out->securedSave(secured);
        ProgramFile::saveHeader(program, out.get(), colorsFonts, date);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    // Every program text the tests and samples carry.
    static std::vector<fs::path> programFiles() {
        const fs::path data = testDataDir();
        // The project root is taken to be three levels above the test data folder. The iteration
        // below doesn't go into subfolders, and a missing folder throws, so a moved corpus shows
        // up as a failure and not as fewer files.
        const fs::path root = data / ".." / ".." / "..";
        std::vector<fs::path> files;
        for (const fs::path& dir : {data, root / "examples", root / "fuzz" / "corpus" / "programfile"})
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.is_regular_file()) files.push_back(entry.path());
        return files;
    }
    RootContext* sample() {
        RootContext* program = load(progwriterContents(fs::path(testDataDir()) / "program.qel"));
        // EXPECT is used because ASSERT needs a function that returns void. After a failure the
        // null pointer still goes back to the caller.
        EXPECT_NE(program, nullptr);
        return program;
    }

    // errorState refers to this object while a test runs, so a test can look at the cautions
    // raised so far, or clear them to count only its next step.
    CautionRecorder recorder;
    fs::path folder;
};

// Compares the first written text with the second, not with the source file, so a source may be
// laid out in any way. What has to hold is that writing is stable: reading the output and writing
// it again changes nothing, in either layout.
TEST_F(ProgramWriter, EveryProgramReadsWritesAndReadsBackToTheSameText) {
    for (const fs::path& file : programFiles()) {
        for (const bool compact : {false, true}) {
            SCOPED_TRACE(file.string() + (compact ? " compact" : " indented"));
            RootContext* program = nullptr;
            // An error raised while reading is caught here and leaves program null, so a malformed
            // corpus file is skipped. The second load has no such guard, since text the writer
            // produced must be readable.
            raised([&] { program = load(progwriterContents(file)); });
            if (!program) continue;  // refused by the reader: nothing to write
            const std::string first = write(program, compact);
            RootContext* again = load(first);
            ASSERT_NE(again, nullptr) << first;
            EXPECT_EQ(write(again, compact), first);
        }
    }
}

// A kind no row names, and one whose row has no class in this build.
TEST_F(ProgramWriter, APlaceholderWritesBackTheTextItCouldNotRead) {
    // The kept strings are exact fragments, indentation included, so a block that survives with
    // different spacing fails as well.
    const struct {
        const char* file;
        std::vector<const char*> kept;
    } cases[] = {
        {"unknownkind.qel",
         {"(device 1 WIDGETFROMTHEFUTURE\n"
          "   (name \"Gizmo\")\n"
          "   (interface\n",
          "   (futureData 1 2 3 (deep (deeper)))\n  )\n"}},
        {"unbuiltkind.qel",
         {"  (device 1 XOBASIC\n"
          "   (name \"Init Xo BASIC/UX\")\n"
          "   (interface\n"
          "    (input 1\n"
          "     (name \"A\")\n"
          "    )\n"
          "   )\n"
          "   (basicCommand \"run prog\")\n"
          "  )\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RootContext* program = load(progwriterContents(fs::path(testDataDir()) / c.file));
        ASSERT_NE(program, nullptr);
        const std::string written = write(program);
        for (const char* text : c.kept) EXPECT_NE(written.find(text), std::string::npos) << written;
        // Written compact, the kept block opens its first list as the writer opens lists.
        const std::string compact = write(program, true);
        EXPECT_EQ(compact.find("(\n"), std::string::npos) << compact;
    }
}

TEST_F(ProgramWriter, TheHeaderNamesFormatModeFilterWindowsAndColourSetting) {
    RootContext* program = sample();
    auto* function = static_cast<UserFunc*>(program->localFunctions()->at(0));
    // Static storage lets the lambda use the list without a capture.
    static std::vector<NPortDevice*> windows;
    // deviceAt takes a position, while the header prints identifiers: the device at position 1 has
    // identifier 9 and appears as M.9. The function appears as F1, and the program itself as M.
    windows = {program, program->deviceAt(1), function};
    editorLinks().savedWindows = [](std::vector<NPortDevice*>& models) { models = windows; };
    setCompatMode(COMPAT_50);
    IOPath::filterNAN(false);
    ProgramFile::disableSaveColorsFonts();

    const std::string head = std::string("(saveFormat \"2.3\")\n(date \"") + date +
                             "\")\n(qelrev \"5.0\")\n(platform \"PC\")\n(execMode ole)\n(filterNAN 0)\n";
    EXPECT_EQ(header(program, true), head + "(workspaceStackingOrder M M.9 F1)\n(SaveCF no)\n");
    // An imported function's window is not the program's.
    function->isImported(true);
    EXPECT_EQ(header(program, true), head + "(workspaceStackingOrder M M.9)\n(SaveCF no)\n");
    // A run-only save keeps no window order; the clipboard's header no colour setting.
    EXPECT_EQ(header(program, true, true), head + "(SaveCF no)\n");
    EXPECT_EQ(header(program, false), head + "(workspaceStackingOrder M M.9)\n");

    // The execMode word follows the compatibility mode: COMPAT_50 gave ole above, COMPAT_3X gives
    // compat and COMPAT_4X gives fast.
    setCompatMode(COMPAT_3X);
    EXPECT_NE(header(program, false).find("(execMode compat)"), std::string::npos);
    setCompatMode(COMPAT_4X);
    EXPECT_NE(header(program, false).find("(execMode fast)"), std::string::npos);
}

// The date is the local date and time with the zone's name, and reads back as the moment
// of the save.
TEST_F(ProgramWriter, TheDateNamesTheMomentAndZone) {
    RootContext* program = sample();
    Owned<MemStream> out(MemStream::new_());
    // The written date has whole seconds, so the lower bound is rounded down. A save at 100.7
    // reads back as 100, which would fall below an unrounded start of 100.6 but not below 100.
    const double before = std::floor(clockEpochSeconds());
    // No date is passed, unlike in the other tests, so the header takes the current time.
    ProgramFile::saveHeader(program, out.get(), false);
    const double after = clockEpochSeconds();
    const std::string text = out->readBuffer();
    const std::size_t from = text.find("(date \"");
    ASSERT_NE(from, std::string::npos) << text;
    // The opening (date " is 7 characters long, so the value starts at from + 7 and runs up to the
    // next quote. Subtracting from + 7 again turns that quote's position into a length.
    const std::string when = text.substr(from + 7, text.find('"', from + 7) - from - 7);
    ASSERT_FALSE(when.empty());
    EXPECT_NE(when.back(), ' ');
    const double read = *TimeStamp::revertFromStrClass(when.c_str());
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
}

TEST_F(ProgramWriter, ColourAndFontTablesAreWrittenOnlyWhenSavingThemIsSet) {
    static NamedTables tables;
    appearanceSource([]() -> Appearance* { return &tables; });
    RootContext* program = sample();
    // This is a toggle, so it turns the setting on only if it was off before; the ASSERT below
    // stops the test if it was not.
    ProgramFile::toggleSaveColorsFonts();
    ASSERT_TRUE(ProgramFile::saveColorsFontsWithProgram());
    const std::string on = header(program, true);
    EXPECT_NE(on.find("(SaveCF yes)\n(Colors\n (name \"Black\")\n (name \"Red\")\n (name \"Light Blue Gray\")\n)\n"
                      "(Fonts\n (name \"Default Font\")\n (name \"Object Title Text\")\n)\n"),
              std::string::npos)
        << on;
    // The tables are left out when the second argument is false, even though the setting is on.
    EXPECT_EQ(header(program, false).find("Colors"), std::string::npos);
    ProgramFile::toggleSaveColorsFonts();
    EXPECT_EQ(header(program, true).find("Colors"), std::string::npos);
    // The setting read back from the file is the one written.
    ProgramFile::enableSaveColorsFonts();
    const std::string written = write(program);
    // The setting is turned off between writing and loading, so the true value checked at the end
    // can only have come from the SaveCF line in the text.
    ProgramFile::disableSaveColorsFonts();
    ASSERT_NE(load(written), nullptr);
    EXPECT_TRUE(ProgramFile::saveColorsFontsWithProgram());
}

// A file's Colors and Fonts blocks go to the drawing side's tables; a merge leaves them
// as they were.
TEST_F(ProgramWriter, AFilesColourAndFontTablesAreReadByTheDrawingSide) {
    // Indexed by the reader's fonts flag: read[0] collects colour names and read[1] font names.
    static std::vector<std::string> read[2];
    tableBlockReader([](Stream* reader, bool fonts) {
        // Each turn takes one entry: nextArg gives its first argument and findClosure skips the
        // rest. For (Custom "Sea Green" 46 139 87) the name is kept and the three numbers are
        // passed over, so the next nextKey starts at the following entry.
        while (reader->nextKey()) {
            read[fonts].emplace_back(reader->nextArg());
            reader->findClosure();
        }
    });
    const std::string text = "(SaveCF yes)\n(Colors\n (Custom \"Sea Green\" 46 139 87)\n)\n(Fonts\n (Property "
                             "\"Object Title Text\" \"Arial\" 10 bold)\n)\n(device 0 ROOTCONTEXT)\n";
    Owned<MemStream> in(MemStream::new_());
    in->readFromMemory(sc_strdup(text.c_str()));
    // The true argument asks for a merge. It runs before the plain load because the lists only
    // grow, so they can show that a merge added nothing only while they are still empty.
    Owned<RootContext> merged(ProgramFile::getContextFrom(in.get(), true));
    ASSERT_NE(merged, nullptr);
    EXPECT_TRUE(read[0].empty() && read[1].empty());
    ASSERT_NE(load(text), nullptr);
    tableBlockReader(nullptr);
    EXPECT_EQ(read[0], std::vector<std::string>{"Sea Green"});
    EXPECT_EQ(read[1], std::vector<std::string>{"Object Title Text"});
    // Without a drawing side the blocks are passed over.
    EXPECT_NE(load(text), nullptr);
    // The size is still 1 from the earlier load, which shows that the removed reader was not
    // called again.
    EXPECT_EQ(read[0].size(), 1u);
}

TEST_F(ProgramWriter, ActiveXReferencesAreKeptAndWrittenBack) {
    // Laid out just as the writer indents it, so the same string serves as input and as the
    // expected output. The doubled backslashes are the file's own escapes: C:\\lib\\sheet.olb in
    // the text is read as C:\lib\sheet.olb and must be escaped again on writing.
    const std::string refs =
        "(automationRefs\n"
        "  (automationRef 1\n"
        "   (libid \"{00020813-0000-0000-C000-000000000046}\")\n"
        "   (desc \"Sheet Library\")\n"
        "   (filename \"C:\\\\lib\\\\sheet.olb\")\n"
        "   (verMajor 1)\n"
        "   (verMinor 9)\n"
        "   (lcid 0x409)\n"
        "  )\n"
        " )\n";
    // The control carries only a desc, yet it is written back with a libid line ahead of it.
    RootContext* program = load("(device 0 ROOTCONTEXT\n " + refs + " (activexControls (activexControl 1 (desc \"Dial\"))))");
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->automationRefs().size(), 1U);
    EXPECT_EQ(program->automationRefs()[0].lcid, 0x409);
    EXPECT_EQ(program->automationRefs()[0].filename, "C:\\lib\\sheet.olb");
    ASSERT_EQ(program->controlRefs().size(), 1U);
    EXPECT_EQ(recorder.cautions.back(), "Could not load the following ActiveX reference:");

    const std::string written = write(program);
    EXPECT_NE(written.find("(device 0 ROOTCONTEXT\n " + refs), std::string::npos) << written;
    EXPECT_NE(written.find("(activexControl 1\n   (libid \"\")\n   (desc \"Dial\")"), std::string::npos) << written;
}

TEST_F(ProgramWriter, ASaveKeepsTheOldFileAsBackup) {
    RootContext* program = sample();
    const fs::path target = folder / "prog.qel";
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the save starts.
    std::ofstream(target) << "old text";
    ::chmod(target.c_str(), 0640);
    ProgramFile::SaveOptions options;
    options.date = date;
    options.layout = ProgramFile::Layout::compact;
    ProgramFile::saveToFile(program, target.c_str(), options);

    EXPECT_EQ(progwriterContents(folder / "prog.qel.bak"), "old text");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    // Lines end in carriage return and line feed in the file; the text is the writer's.
    std::string text = progwriterContents(target);
    std::erase(text, '\r');
    Owned<MemStream> out(MemStream::new_());
    out->compactFormat(true);
    ProgramFile::saveContext(program, out.get(), date);
    // Once the carriage returns are dropped, the file holds one line feed more than the text in
    // the memory stream.
    EXPECT_EQ(text, std::string(out->readBuffer()) + "\n");
    // Two entries, the program and its backup, mean that no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

    // A run-only save is compressed and reads back.
    options.secured = true;
    ProgramFile::saveToFile(program, target.c_str(), options);
    EXPECT_EQ(static_cast<unsigned char>(progwriterContents(target)[0]), 0x19);
    // The compressed file is read through ProgramText, which is then passed to getContextFrom like
    // any other stream.
    Owned<ProgramText> in(ProgramText::readFile(target.c_str()));
    RootContext* back = ProgramFile::getContextFrom(in.get(), false);
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    EXPECT_EQ(back->numDevices(), program->numDevices());
}

// A save keeps the layout the file was read in, laid out indented as qelpp lays it out,
// unless the save asks for one.
TEST_F(ProgramWriter, ASaveKeepsTheLayoutTheFileWasReadIn) {
    using Layout = ProgramFile::Layout;
    const std::string indentedText = progwriterContents(fs::path(testDataDir()) / "program.qel");
    // The cases below mean something only if the sample really counts as indented, so this is
    // checked first.
    ASSERT_TRUE(PrettyPrinter::isIndented(indentedText));
    RootContext* indented = load(indentedText);
    ASSERT_NE(indented, nullptr);
    // Saving the sample compactly and loading that text gives a program with the same content
    // whose remembered layout is compact.
    RootContext* compact = load(write(indented, true));
    ASSERT_NE(compact, nullptr);
    RootContext* fresh = static_cast<RootContext*>(RootContext::new_());
    // A program that doesn't come from load has to be added to made by hand.
    made.push_back(fresh);
    const struct {
        const char* what;
        RootContext* program;
        Layout layout;
        bool indented;
    } cases[] = {
        {"read indented", indented, Layout::asRead, true},
        {"read compact", compact, Layout::asRead, false},
        {"never read", fresh, Layout::asRead, false},
        {"compact asked", indented, Layout::compact, false},
        {"indented asked", compact, Layout::indented, true},
    };
    const fs::path target = folder / "prog.qel";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFile::SaveOptions options;
        options.date = date;
        options.layout = c.layout;
        ProgramFile::saveToFile(c.program, target.c_str(), options);
        std::string text = progwriterContents(target);
        std::erase(text, '\r');
        const std::string written = write(c.program, true);
        // Both expectations start from the compact text. The indented one is that text run through
        // PrettyPrinter, with nothing added; the compact one needs the file's closing line feed.
        EXPECT_EQ(text, c.indented ? PrettyPrinter().run(written) : written + "\n");
    }
}

// Without an editor the edit windows' blocks are written back as read, except in a
// secured copy, which opens on the panel and leaves the work area and the window's
// place out, as the window itself does.
TEST_F(ProgramWriter, ASecuredCopyOfKeptWindowsOpensOnThePanelAlone) {
    // The title "a (b" holds an unmatched parenthesis inside quotes. Code that finds the end of a
    // block by counting parentheses without regard to strings would cut the panel block in the
    // wrong place.
    RootContext* program = load(
        "(execMode ole)(device 0 ROOTCONTEXT (deviceList (configuration))\n"
        " (contextCarrier (wndOrigin 3 4) (active detail) (panel (extent 80 60) (title \"a (b\"))\n"
        "  (detail (extent 400 260) (configuration (devCarrierFor 1 (active open)))) (wndState max)))\n");
    ASSERT_NE(program, nullptr);
    const std::string plain = write(program), secured = write(program, false, true);
    for (const char* kept : {"(wndOrigin 3 4)", "(active detail)", "(detail", "(wndState max)"})
        EXPECT_NE(plain.find(kept), std::string::npos) << kept << " in\n" << plain;
    for (const char* left : {"wndOrigin", "(active detail)", "(detail", "devCarrierFor", "wndState"})
        EXPECT_EQ(secured.find(left), std::string::npos) << left << " in\n" << secured;
    // The active entry is replaced, not dropped: detail becomes panel, because the detail block it
    // named is gone from the secured copy.
    EXPECT_NE(secured.find("(active panel)"), std::string::npos) << secured;
    EXPECT_NE(secured.find("(panel (extent 80 60) (title \"a (b\"))"), std::string::npos) << secured;
}

TEST_F(ProgramWriter, ASaveThroughASymbolicLinkWritesTheFileItNames) {
    RootContext* program = sample();
    const fs::path real = folder / "real.qel";
    const fs::path link = folder / "link.qel";
    std::ofstream(real) << "old text";
    fs::create_symlink(real, link);
    ProgramFile::SaveOptions options;
    options.date = date;
    ProgramFile::saveToFile(program, link.c_str(), options);

    // The link must still be a link. A save that renamed a new file over the given path would
    // replace it and leave real.qel with the old text. The backup likewise belongs beside the real
    // file and takes its name.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(progwriterContents(folder / "real.qel.bak"), "old text");
    EXPECT_NE(progwriterContents(real), "old text");
    EXPECT_FALSE(fs::exists(folder / "link.qel.bak"));
}

TEST_F(ProgramWriter, AFailedSaveLeavesTheFileAsItWasAndSaysWhy) {
    RootContext* program = sample();
    const fs::path target = folder / "prog.qel";
    const std::string old = "(saveFormat \"2.3\")\n(device 0 ROOTCONTEXT)\n";
    struct Case {
        const char* what;
        fs::path path;
        const char* streamPath;
        bool failingObject;
    };
    // Three points of failure: /proc takes no new files, even from root; /dev/full refuses written
    // data for lack of space; and the last case raises an error from inside an object. That case
    // has to stay last, because the failing object remains in the program and would spoil later
    // saves.
    const Case cases[] = {
        {"read-only folder", "/proc/version", nullptr, false},
        {"full disk", target, "/dev/full", false},
        {"object fails half-way", target, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old text is written afresh for each case that uses the target; /proc/version is only
        // read.
        if (c.path == target) std::ofstream(target) << old;
        const std::string before = progwriterContents(c.path);
        if (c.failingObject) {
            // The program owns it from here.
            FailingKind* failing = FailingKind::new_();
            // The object takes the type index of FORMULA, so the save has a known device kind to
            // write it under.
            failing->devTypeIndex(IPFiler::indexOfDeviceName("FORMULA"));
            program->addDevice(failing);
        }
        ProgramFile::SaveOptions options;
        options.streamPath = c.streamPath;
        const Raised r = raised([&] { ProgramFile::saveToFile(program, c.path.c_str(), options); });
        EXPECT_NE(r.code, 0);
        const std::vector<std::string> info = errorInfoLines();
        EXPECT_NE(std::find(info.begin(), info.end(), "Error occurred during save"), info.end());
        // Clears the error, so that the lines found in the next case belong to that case.
        errClear();
        EXPECT_EQ(progwriterContents(c.path), before);
        EXPECT_FALSE(fs::exists(folder / "prog.qel.bak"));
    }
    // Only prog.qel itself remains, so a failed save leaves neither a backup nor a partly written
    // file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// A path is followed from the left: in M.9.0, M is the program, 9 picks the inner context by
// identifier, and 0 picks an object inside that. One bad step makes the whole result null; the
// part that did resolve is not returned.
TEST_F(ProgramWriter, IdentifierPathsFromFilesAreCheckedAgainstTheProgram) {
    RootContext* program = sample();
    auto* inner = dynamic_cast<Context*>(program->deviceAt(1));
    ASSERT_NE(inner, nullptr);
    NPortDevice* function = program->localFunctions()->at(0);
    struct Case {
        const char* text;
        NPortDevice* expected;
    };
    const Case cases[] = {
        {"M", program},
        {"M.9", inner},
        {"M.9.0", inner->deviceAt(0)},
        {"F1", function},
        {"M.5.0", nullptr},          // object 5 holds no objects
        {"M.77", nullptr},           // no such object
        {"F", nullptr},              // no number
        {"M.", nullptr},
        {"M.9.", nullptr},
        {"M.99999999999999", nullptr},  // past any identifier
        {"X", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing first makes the count belong to this path alone: one caution for a path that is
        // refused, none for one that resolves.
        recorder.cautions.clear();
        EXPECT_EQ(program->deviceForIDNumberStr(c.text), c.expected);
        EXPECT_EQ(recorder.cautions.size(), c.expected ? 0U : 1U);
    }
    // A null path also gives null. It stands outside the table because SCOPED_TRACE prints the
    // text of each case.
    EXPECT_EQ(program->deviceForIDNumberStr(nullptr), nullptr);
}

}  // namespace
}  // namespace qel
