#include "model/progfile.h"

#include <cctype>
#include <cstring>
#include <string>

#include "model/context.h"
#include "model/ipfiler.h"
#include "model/keptviews.h"
#include "model/modelsession.h"
#include "model/nulldevice.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/prettyprinter.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/tableblocks.h"
#include "textio/iopath.h"
#include "values/compatmode.h"
#include "values/notemodel.h"
#include "values/runsession.h"

namespace qel {

namespace {

// Objects inside objects are read, checked, compiled and written by recursion: a block
// nested deeper is kept as text in a placeholder, so no file can exhaust the stack.
constexpr int maxNesting = 200;
int nesting = 0;

struct Nested {
    Nested() { ++nesting; }
    ~Nested() { --nesting; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
};

struct FormatRow {
    const char* text;
    std::int32_t revision;
};

constexpr FormatRow saveFormatRevisionTable[] = {
    {"0.0", 0},       {"Pre.0001", 1},  {"A.00.00", 10000}, {"A.00.01", 10000},
    {"B.00.00", 10001}, {"C.00.00", 10003}, {"1.2", 12000},     {"2.0", 20000},
    {"2.1", 21000},   {"2.2", 22000},   {"2.3", 23000},
};

std::string upperCase(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const Object* reporter() { return Object::classRecord(); }

// The cautions of a block that failed: the error, its information lines, and where.
void cautionLoadFailure(Stream* reader, int line, const char* menuName) {
    const Object* r = reporter();
    r->caution(errorState.errorMessageBuffer);
    r->copyErrorInfoToCautionInfo();
    errAddCautionInfo("");
    std::string where = reader->fileName() ? std::string("File: ") + reader->fileName() + "   near line: "
                                           : std::string("near line: ");
    where += std::to_string(line);
    errAddCautionInfo(where.c_str());
    errAddCautionInfo("");
    r->cautionWithStr("Error occurred during load of device %s", menuName);
}

void readHeaderKey(ModelSession& session, const std::string& key, Stream* reader, bool ignoreHeader, bool forced,
                   std::int16_t& mode) {
    if (key == "saveFormat" || key == "revision") {
        const std::string format = reader->nextArg();
        session.loadRevision = -1;
        session.loadRevision = ProgramFile::revisionOf(format.c_str());
        if (session.loadRevision < 0 || session.loadRevision > ProgramFile::newestRevision) {
            errAddInfo("This version of Qel cannot read this program.");
            errAddInfo("Please update to a newer version of Xo Qel.");
            errNumberWithStrStr(905, format.c_str(), ProgramFile::newestFormat);
        }
    } else if (key == "execMode") {
        if (ignoreHeader || forced) return;
        const std::string word = reader->nextArg();
        mode = word == "ole" ? COMPAT_50 : word == "fast" ? COMPAT_4X : COMPAT_3X;
        // The reader's own session: the objects after the header read in this mode.
        setCompatMode(mode);
    } else if (key == "SaveCF") {
        if (!ignoreHeader) session.saveColorsAndFonts = std::strcmp(reader->nextArg(), "yes") == 0;
    } else if (key == "Colors" || key == "Fonts") {
        if (ignoreHeader) return;
        if (const TableBlockReader read = tableBlockReader()) read(reader, key == "Fonts");
    } else if (key == "filterNAN") {
        if (!ignoreHeader) IOPath::filterNAN(reader->nextInt32() != 0);
    } else if (key == "workspaceStackingOrder") {
        session.stackingOrderList.clear();
        while (const char* token = reader->optionalArg()) session.stackingOrderList.emplace_back(token);
    }
    // The date is only informative; other keys are skipped.
}

}  // namespace

std::int32_t ProgramFile::revisionOf(const char* format) {
    if (!format) return -1;
    for (const FormatRow& row : saveFormatRevisionTable)
        if (std::strcmp(row.text, format) == 0) return row.revision;
    return -1;
}

const char* ProgramFile::revNameFromRevNum(std::int32_t revision) {
    for (const FormatRow& row : saveFormatRevisionTable)
        if (row.revision == revision) return row.text;
    return nullptr;
}

RootContext* ProgramFile::getContextFrom(MemStream* reader, bool ignoreHeader) {
    if (!reader) errNamed(NamedError::noStreamToRead);
    ModelSession& session = modelSession();
    session.stackingOrderList.clear();
    const bool forced = session.force50 || session.force4x || session.force3x;
    session.loadRevision = 1;
    while (reader->more() && reader->peekAhead() != '(') reader->nextLine();
    // The objects are read in the mode the header names, in a session of their own: the
    // mode in force stays as it was however reading ends, and the program answers the
    // file's (wantCompatMode).
    RunSession reading = runSession();
    const RunSessionScope readingInForce(reading);
    if (!ignoreHeader) reading.compatMode = session.force50 ? COMPAT_50 : session.force4x ? COMPAT_4X : COMPAT_3X;

    std::int16_t mode = COMPAT_3X;
    Owned<RootContext> program;
    session.loadingProgram = true;
    escGuard(
        [&] {
            while (const char* keyword = reader->nextKey()) {
                const std::string key = keyword;
                if (key == "device" || key == "component") {
                    reader->nextInt32();
                    if (std::strcmp(reader->nextArg(), "IDMonWin") == 0) {
                        reader->consumeToEndOfFile();
                        break;
                    }
                    Owned<NPortDevice> root(getDevice("ROOTCONTEXT", true, reader));
                    // A failed program block leaves the text inside it: reading on would
                    // take its inner blocks for programs. The load answers nil instead.
                    if (!root) {
                        program.reset();
                        break;
                    }
                    if (!root->isKindOf(RootContext::classRecord()))
                        errNamed(NamedError::mainProgramKindWrong);
                    // A second program block replaces the first.
                    program.reset(static_cast<RootContext*>(root.release()));
                } else {
                    readHeaderKey(session, key, reader, ignoreHeader, forced, mode);
                }
                reader->findClosure();
            }
        },
        [&](int code) {
            session.loadingProgram = false;
            escRaise(code);
        });
    session.loadingProgram = false;
    if (!program) return nullptr;
    program->revNumber(session.loadRevision);
    if (const char* text = reader->readBuffer()) program->readIndented(PrettyPrinter::isIndented(text));
    program->wantCompatMode(ignoreHeader         ? currentCompatMode()
                            : session.force50    ? std::int16_t{COMPAT_50}
                            : session.force4x    ? std::int16_t{COMPAT_4X}
                            : session.force3x    ? std::int16_t{COMPAT_3X}
                                                 : mode);
    return program.release();
}

NPortDevice* ProgramFile::getDevice(const char* kind, bool isRoot, Stream* reader) {
    const std::string keyword = upperCase(kind);
    const int index = IPFiler::indexOfDeviceName(keyword.c_str());
    // A kind the table names but this build lacks is read as one it does not know:
    // its text is kept and written back.
    if (index < 0 || !IPFiler::canMakeKind(index)) {
        reporter()->cautionWithStr("Unable to find device %s", keyword.c_str());
        return getUnknownDevice(keyword.c_str(), reader);
    }
    const Nested level;
    if (nesting > maxNesting) {
        reporter()->cautionWithStr("Objects nested too deeply to read: device %s kept as text", keyword.c_str());
        return getUnknownDevice(keyword.c_str(), reader);
    }
    auto* memory = dynamic_cast<MemStream*>(reader);
    const int start = memory ? memory->seekPosition() : 0;
    const int startLine = reader->lineNumber();
    Owned<NPortDevice> device(IPFiler::newDeviceOfKind(index));
    IPFiler::propertyListFor(device.get(), index);
    if (IPFiler::entryAt(index).optMask & 0x10) device->devTypeIndex(index + 1);
    // A new program's own panel title and placement are not the properties' defaults,
    // which the writer leaves out: a read program starts from those, so that what its
    // file leaves out reads back as it was written.
    if (isRoot)
        if (auto* context = dynamic_cast<Context*>(device.get())) context->popupTitle(nullptr)->popupMoveable(false);

    int line = startLine;
    bool failed = false;
    escGuard(
        [&] {
            while (const char* word = reader->nextKey()) {
                line = reader->keyLineNumber();
                const std::string key = word;
                if (key == "name") {
                    const std::string name = reader->nextArg();
                    device->name(isRoot ? "Main" : name.c_str());
                    if (device->isUserObject() || device->isUserFunction())
                        if (auto* context = dynamic_cast<Context*>(device.get())) context->popupTitle(name.c_str());
                } else if (key == "viewFor" || key == "contextCarrier" || key == "views") {
                    // Frames and views are the editor's: the block is kept as read for it
                    // and for the writer.
                    const int from = memory ? memory->seekPosition() : 0;
                    reader->findClosure();
                    // The text up to the block's closing parenthesis.
                    if (memory)
                        keepViewBlock(device.get(), key,
                                      std::string(memory->readBuffer() + from,
                                                  static_cast<std::size_t>(memory->seekPosition() - 1 - from)));
                    continue;
                } else {
                    device->getFrom(key.c_str(), reader);
                }
                reader->findClosure();
            }
            device->awake();
        },
        [&](int code) {
            // The object may be the error source: let go of it before freeing it.
            errorState.errorSource = nullptr;
            device.reset();
            if (code == 0) escRaise(code);
            cautionLoadFailure(reader, line, IPFiler::entryAt(index).menuName);
            errClearOnlyInfo();
            failed = true;
        });
    if (!failed) return device.release();
    if (isRoot || !memory) return nullptr;
    memory->seek(start);
    reader->lineNumber(startLine);
    return getUnknownDevice(keyword.c_str(), reader);
}

NullDevice* ProgramFile::getUnknownDevice(const char* kind, Stream* reader) {
    Owned<NullDevice> device(NullDevice::new_());
    device->kind(kind);
    device->name("Parse Error");
    Owned<NoteModel> note(NoteModel::new_());
    note->appendStr((std::string("Device type:  ") + kind).c_str());
    auto* memory = dynamic_cast<MemStream*>(reader);
    const int start = memory ? memory->seekPosition() : 0;
    while (const char* word = reader->nextKey()) {
        const std::string key = word;
        if (key == "name") {
            note->appendStr((std::string("Name:  ") + reader->nextArg()).c_str());
        } else if (key == "interface") {
            const int position = memory ? memory->seekPosition() : 0;
            const int line = reader->lineNumber();
            const bool display = errorState.cautionDisplay;
            errorState.cautionDisplay = false;
            escGuard([&] { device->getInterfaceFrom(reader); },
                     [&](int code) {
                         errorState.cautionDisplay = display;
                         errorState.errorSource = nullptr;
                         if (code == 0 || !memory) escRaise(code);
                         memory->seek(position);
                         reader->lineNumber(line);
                         errClear();
                     });
            errorState.cautionDisplay = display;
        }
        reader->findClosure();
    }
    if (memory) {
        // The block as read, up to its closing parenthesis, kept for the writer.
        const int end = memory->seekPosition();
        const char* text = memory->readBuffer();
        device->unreadText(text && end > start ? std::string(text + start, static_cast<std::size_t>(end - start))
                                               : std::string());
    }
    note->appendStr((std::string("Filename:  ") + (reader->fileName() ? reader->fileName() : "")).c_str());
    note->appendStr(("Line number:  " + std::to_string(reader->lineNumber())).c_str());
    device->textModel(note.release());
    return device.release();
}

}  // namespace qel
