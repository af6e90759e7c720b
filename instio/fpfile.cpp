/*
 * Decodes a binary function panel file into an FpFile. A reader with one moving position goes
 * through the header, the optional auto-load list, the user data types, the node tree and the
 * window list, and then visits the controls and help texts of each panel. Many records carry no
 * offset of their own and simply follow the one before, so each read must consume exactly its
 * bytes. Damaged sizes and offsets end in error 729, a wrong magic or revision in error 801.
 */
#include "instio/fpfile.h"

#include <cstring>
#include <utility>

#include "instio/vxitypes.h"
#include "runtime/errors.h"

namespace qel {

namespace {

// Does not return, so the checks that call it need no exit path of their own.
[[noreturn]] void corrupt(const char* path) {
    errAddInfo("File is corrupt.  Function Panel (.fp) files are");
    errAddInfo("binary and copying as ascii will corrupt them.");
    errNumberWithStr(729, path);
}

// Big-endian reads at a position that never leaves the file.
class FpReader {
public:
    FpReader(std::span<const std::uint8_t> bytes, const char* path) : bytes_(bytes), path_(path) {}

    std::size_t size() const { return bytes_.size(); }
    void seek(std::uint32_t offset) {
        // An offset equal to the size is accepted; the next read of even one byte then fails in
        // need.
        if (offset > bytes_.size()) corrupt(path_);
        pos_ = offset;
    }
    std::size_t position() const { return pos_; }
    void need(std::uint64_t n) const {
        // Compares with what is left instead of adding to the position, so a huge n cannot wrap
        // around. The subtraction is sound because pos_ never exceeds the size.
        if (n > bytes_.size() - pos_) corrupt(path_);
    }
    void skip(std::uint64_t n) {
        need(n);
        pos_ += n;
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | bytes_[pos_++];
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int16_t i16() {
        need(2);
        const auto v = static_cast<std::uint16_t>(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
        pos_ += 2;
        return static_cast<std::int16_t>(v);
    }
    std::int8_t i8() {
        need(1);
        return static_cast<std::int8_t>(bytes_[pos_++]);
    }
    double real() {
        need(8);
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | bytes_[pos_++];
        double d;
        // The bytes are assembled into an integer first and then copied as a bit pattern, so the
        // result does not depend on the host's byte order.
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    std::string raw(std::uint64_t n) {
        need(n);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    // A field of width bytes holding a text up to its first NUL.
    std::string text(std::uint64_t width) {
        // The full width is consumed even when the text ends early, which keeps the next field
        // aligned.
        std::string s = raw(width);
        return s.substr(0, s.find('\0'));
    }
    // An offset or count the header bounds by the file's size.
    std::int32_t bounded() {
        const std::uint32_t v = u32();
        // The comparison is unsigned, so a negative number in the file counts as a huge one and is
        // refused.
        if (v > bytes_.size()) corrupt(path_);
        return static_cast<std::int32_t>(v);
    }
    // A count of records of recordBytes each that must all lie in the file from here.
    std::size_t count(std::int64_t n, std::uint64_t recordBytes) const {
        if (n < 0) corrupt(path_);
        // Checked before the caller loops or allocates, so a damaged count cannot ask for more
        // records than the file could hold.
        need(static_cast<std::uint64_t>(n) * recordBytes);
        return static_cast<std::size_t>(n);
    }
    // A help block: its length L, a skipped word, L-1 bytes of text.
    std::string helpAt(std::int32_t offset) {
        // Moves the position and does not restore it, so callers finish their sequential reads
        // first or seek again afterwards.
        seek(static_cast<std::uint32_t>(offset));
        const std::int32_t length = i32();
        skip(4);
        // The stored length is one more than the bytes read, so 1 means an empty text and 0 would
        // wrap around in the subtraction below.
        if (length < 1) corrupt(path_);
        std::string s = raw(static_cast<std::uint32_t>(length) - 1);
        return s.substr(0, s.find('\0'));
    }
    const char* path() const { return path_; }

private:
    std::span<const std::uint8_t> bytes_;
    const char* path_;
    std::size_t pos_ = 0;
};

// The NUL-terminated texts of a block, as many as asked for; missing ones are empty.
std::vector<std::string> splitTexts(const std::string& block, std::size_t n) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (out.size() < n) {
        if (at >= block.size()) {
            out.emplace_back();
            continue;
        }
        // A last text without a NUL runs to the end of the block. The block "a", NUL, "b", NUL
        // asked for three texts gives "a", "b" and an empty one.
        const std::size_t end = std::min(block.find('\0', at), block.size());
        out.push_back(block.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Consumes exactly 128 bytes, the place readFpFile returns to after the auto-load list. Changing
// any read or skip here shifts all that follows.
FpHeader readHeader(FpReader& in) {
    FpHeader h;
    h.magic = in.u32();
    if (h.magic != fpMagic) {
        errAddInfo("File given is not a valid Function Panel File");
        errAddInfo("First bytes of file do not conform to FP_FILE_MAGIC_NUM");
        errAddInfo("as specified in the VXIplug&play standard.");
        errNumberWithStrStr(801, "Bad file ", in.path());
    }
    h.revision = in.i32();
    if (h.revision != fpRevision) {
        errAddInfo("File given is not a valid Function Panel File");
        errAddInfo("CURR_FUNTREE_MAJOR_REV is not understood by this version of Xo Qel");
        errAddInfo("Value for CURR_FUNTREE_MAJOR_REV should be 4 for this version of Xo Qel.");
        errAddInfo("You may need to get an updated version of Xo Qel");
        errNumberWithStrStr(801, "Bad file ", in.path());
    }
    h.word8 = in.i32();
    // These seven fields are offsets and counts, so each is held to the file's size as it is read;
    // the callers still check that the records themselves fit.
    h.treeSaveOffset = in.bounded();
    h.numNodes = in.bounded();
    h.winListOffset = in.bounded();
    h.word24 = in.bounded();
    h.word28 = in.bounded();
    h.numUserDataTypes = in.bounded();
    h.autoLoadListOffset = in.bounded();
    in.skip(24);
    h.half64 = in.i16();
    in.skip(2);
    h.helpStyle = in.i8();
    in.skip(3);
    h.instrPrefix = in.text(9);
    in.skip(3);
    h.instrName = in.text(41);
    in.skip(3);
    return h;
}

std::vector<std::string> readAutoLoadList(FpReader& in, std::int32_t offset, bool cautions) {
    std::vector<std::string> names;
    in.seek(static_cast<std::uint32_t>(offset));
    // Each entry has at least its 4-byte length, which is the least that n entries can take.
    const std::size_t n = in.count(in.i32(), 4);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t length = in.i32();
        if (length < 0) corrupt(in.path());
        std::string name = in.text(static_cast<std::uint32_t>(length));
        // Only ".fp" and ".FP" are accepted, not mixed case. The ending is removed from the stored
        // name, and other names are left out of the list whether or not cautions are on.
        const bool fp = name.size() >= 3 &&
                        (name.compare(name.size() - 3, 3, ".fp") == 0 || name.compare(name.size() - 3, 3, ".FP") == 0);
        if (fp) {
            names.push_back(name.substr(0, name.size() - 3));
        } else if (cautions) {
            errAddCautionInfo("AutoLoadList name must end in '.fp', name in main .fp file is");
            errAddCautionInfo(name.c_str());
            errAddCautionInfo("See the VXIplug&play standard VPP-3.3");
            errCaution("Bad .fp file: illegal AutoLoadList name, cannot load child");
        }
    }
    return names;
}

// Reads a fixed part of six 16-bit words, 12 bytes, then a text of strlen bytes. A type that is
// not recognised is still returned, so its id stays known.
FpUserDataType readUserDataType(FpReader& in, bool cautions) {
    FpUserDataType t;
    t.unnamed = in.i16();
    t.intrinsicType = in.i16();
    t.strlen = in.i16();
    t.id = in.i16();
    t.varNamePos = in.i16();
    t.dimLenPos = in.i16();
    if (t.strlen < 0) corrupt(in.path());
    std::string text = in.text(static_cast<std::uint16_t>(t.strlen));
    // At most 50 characters are kept, but the whole text has been read, so the next record starts
    // in the right place.
    t.dataTypeStr = text.substr(0, 50);
    bool unknown = false;
    t.dataType = vxiTypeCode(t.dataTypeStr, t.dimLenPos, unknown);
    if (unknown && cautions) {
        errAddCautionInfo("User Data Type not recognized:");
        errAddCautionInfo(t.dataTypeStr.c_str());
        errAddCautionInfo("This is in the 'Data Types List' in the .fp file, may or may not be used by any functions.");
        errAddCautionInfo("Xo Qel will not be able to call functions which use this unrecognized data type.");
        errAddCautionInfo("See the VXIplug&play standard VPP-3.x for allowed data types.");
        errCaution("Unknown Data Type encountered while parsing .fp file");
    }
    return t;
}

// One tree record of 40 bytes: 1 + 1 + 2 + 4 + 32. The caller's count check uses the same number.
FpNode readNode(FpReader& in) {
    FpNode n;
    n.type = in.i8();
    n.level = static_cast<std::uint8_t>(in.i8());
    in.skip(2);
    n.helpOffset = in.bounded();
    n.name = in.text(32);
    return n;
}

void cautionPanel(const FpNode& node, const FpPanel& panel) {
    if (panel.fnPos < 0) {
        errAddCautionInfo("Common control panels are not allowed in VXIplug&play Drivers, exist in function:");
        errAddCautionInfo(node.name.c_str());
        errAddCautionInfo(" See the VXIplug&play standard VPP-3.3");
    } else if (panel.fnPos > 0) {
        errAddCautionInfo("Multiple function panels per window are not allowed in VXIplug&play Drivers.");
        errAddCautionInfo("Exist in function:");
        errAddCautionInfo(node.name.c_str());
        errAddCautionInfo(" See the VXIplug&play standard VPP-3.3");
    } else {
        // Position 0 is the single ordinary panel of a window, so no caution is given.
        return;
    }
    errCaution("Invalid VXiplug&play driver function");
}

// One record of 56 bytes, the size readFpFile checks with. The controls are only sized here;
// readPanelStuff fills them once the window list has been read.
FpPanel readPanel(FpReader& in) {
    FpPanel p;
    p.helpOffset = in.bounded();
    p.ctrlListOffset = in.bounded();
    const std::int16_t numCtrls = in.i16();
    if (numCtrls < 0) corrupt(in.path());
    p.controls.resize(static_cast<std::size_t>(numCtrls));
    p.fnPos = in.i16();
    p.x = in.i16();
    p.y = in.i16();
    p.height = in.i16();
    p.width = in.i16();
    p.disabledDefault = in.i8();
    p.scrollBars = in.i8();
    in.skip(2);
    p.name = in.text(32);
    return p;
}

// One record of 52 bytes, as checked in readPanelStuff. Here y comes before x, while readPanel
// reads x first.
void readControlHeader(FpReader& in, FpControl& c) {
    c.helpOffset = in.bounded();
    c.y = in.i16();
    c.x = in.i16();
    c.parmPos = in.i16();
    c.dataTypeId = static_cast<std::uint16_t>(in.i16());
    c.ctrlType = in.i8();
    c.ringType = in.i8();
    c.width = in.i16();
    in.skip(4);
    c.label = in.text(32);
}

void readAssoc(FpReader& in, FpControl& c) {
    in.skip(4);
    c.dfltIndex = in.i32();
    const std::int32_t pairs = in.i32();
    const std::int32_t bytes = in.i32();
    // Each pair is two texts and each text needs at least its NUL, so 3 pairs need 6 bytes or
    // more. This ties the number of texts to bytes that raw then checks against the file.
    if (bytes < 0 || pairs < 0 || static_cast<std::int64_t>(pairs) * 2 > bytes) corrupt(in.path());
    const std::vector<std::string> texts = splitTexts(in.raw(static_cast<std::uint32_t>(bytes)), 2 * static_cast<std::size_t>(pairs));
    for (std::size_t i = 0; i < texts.size(); i += 2) {
        c.labels.push_back(texts[i]);
        std::string value = texts[i + 1];
        // Removes one trailing space only, so a value ending in two keeps one.
        if (!value.empty() && value.back() == ' ') value.pop_back();
        c.values.push_back(std::move(value));
    }
}

// The data blocks vary in length and lie one after another in control order, so a wrong size for
// one kind would misread every later control of the panel.
void readControlData(FpReader& in, FpControl& c) {
    // A slide ring with ring type 1 is stored in the same layout as fpAssoc and is read as one.
    const int kind = c.ctrlType == fpSlideRing && c.ringType == 1 ? int{fpAssoc} : c.ctrlType;
    switch (kind) {
    case fpInput:
    case fpMessage: {
        const std::int32_t n = in.i32();
        if (n < 0) corrupt(in.path());
        c.text = in.text(static_cast<std::uint32_t>(n));
        break;
    }
    case fpOutput:
    case fpRetVal:
        in.skip(8);
        c.dfltFormat = in.i8();
        in.skip(4);
        break;
    case fpSlideRing:
        if (c.ringType == 2) {
            // Stored as increment, maximum, minimum, default. With the shared tail, the integer
            // form takes 24 bytes and the real form below 44.
            c.incr = in.i32();
            c.max = in.i32();
            c.min = in.i32();
            c.dflt = in.i32();
            in.skip(4);
        } else if (c.ringType == 3) {
            c.incr = in.real();
            c.max = in.real();
            c.min = in.real();
            c.dflt = in.real();
            in.skip(8);
        } else {
            // Other ring types consume nothing here, not even the display format.
            break;
        }
        c.dispFormat = in.i8();
        in.skip(3);
        break;
    case fpBinary: {
        const std::int16_t n = in.i16();
        if (n < 0) corrupt(in.path());
        in.skip(1);
        c.dfltVal = in.i8();
        // The texts alternate label, value, label, value. splitTexts always returns four, so the
        // indexes below are valid even for a short block.
        const std::vector<std::string> t = splitTexts(in.raw(static_cast<std::uint16_t>(n)), 4);
        c.labels = {t[0], t[2]};
        c.values = {t[1], t[3]};
        break;
    }
    case fpAssoc: readAssoc(in, c); break;
    case fpGlobal: {
        const std::int32_t n = in.i32();
        // The length includes the 8 skipped bytes, so 8 means an empty text and less would wrap
        // around in the subtraction.
        if (n < 8) corrupt(in.path());
        in.skip(8);
        c.text = in.text(static_cast<std::uint32_t>(n) - 8);
        break;
    }
    default: break;
    }
}

// Needs the user data types already read, for the session test at its end. All control headers
// come first in the file, followed by all their data in the same order.
void readPanelStuff(FpReader& in, FpFile& file, FpPanel& p, const FpReadContext& context) {
    if (p.helpOffset > 0) p.help = in.helpAt(p.helpOffset);
    in.seek(static_cast<std::uint32_t>(p.ctrlListOffset));
    in.count(static_cast<std::int64_t>(p.controls.size()), 52);
    for (FpControl& c : p.controls) {
        readControlHeader(in, c);
        c.parmName = convertLabelToParm(c.label, context.isValidName);
    }
    for (FpControl& c : p.controls) readControlData(in, c);
    // Help texts come last because each one moves the position away from the control data.
    for (FpControl& c : p.controls)
        if (c.helpOffset > 0) c.help = in.helpAt(c.helpOffset);
    // Null when no control has parameter position 0, and the flag is then false.
    const FpControl* first = p.controlForParm(0);
    p.returnsSessionFlag = first && first->dataTypeId >= 1000 &&
                           file.userDataTypeForId(first->dataTypeId) == vxi_ViSession &&
                           (first->ctrlType == fpInput || (first->ctrlType == fpSlideRing && first->ringType == 1));
}

}  // namespace

// Keeps a valid label, else turns spaces into "_" and drops characters from the front until the
// rest is valid. With a test for C identifiers, "2nd value" gives "nd_value", while "Level (dB)"
// gives "A" because its last character spoils every remainder.
std::string convertLabelToParm(const std::string& label, const std::function<bool(const char*)>& isValidName) {
    if (isValidName(label.c_str())) return label;
    if (label.empty()) return "A";
    std::string name = label;
    for (char& c : name)
        if (c == ' ') c = '_';
    for (std::size_t cut = 0; cut < name.size(); ++cut)
        if (isValidName(name.c_str() + cut)) return name.substr(cut);
    return "A";
}

// The first control in file order wins; null when none has the position. The pointer leads into
// the panel's own list and lasts only as long as that list is unchanged.
const FpControl* FpPanel::controlForParm(int position) const {
    for (const FpControl& c : controls)
        if (c.parmPos == position) return &c;
    return nullptr;
}

const FpPanel* FpFile::panelNamed(const std::string& name) const {
    for (const FpNode& n : nodes)
        for (const FpPanel& p : n.panels)
            if (p.name == name) return &p;
    return nullptr;
}

// Null for a reference that was not found; otherwise the indexes are used unchecked, so the
// reference must come from this same file.
const FpPanel* FpFile::panelAt(FpPanelRef ref) const {
    if (!ref.found()) return nullptr;
    return &nodes[static_cast<std::size_t>(ref.node)].panels[static_cast<std::size_t>(ref.panel)];
}

int FpFile::userDataTypeForId(int id, bool* found) const {
    for (const FpUserDataType& t : userDataTypes)
        if (t.id == id) {
            if (found) *found = true;
            return t.dataType;
        }
    // The flag lets a caller tell a missing id from a listed type whose code is itself
    // vxiUnrecognised.
    if (found) *found = false;
    return vxiUnrecognised;
}

// Returns the id of the first type with this code, or appends a new one with the next free id: 8
// when the largest is 7, 1 when the list is empty. Appending may move the list, so pointers into
// it do not survive the call.
int FpFile::userDataTypeForEquiv(int code) {
    int largest = 0;
    for (const FpUserDataType& t : userDataTypes) {
        if (t.dataType == code) return t.id;
        largest = std::max<int>(largest, t.id);
    }
    FpUserDataType t;
    t.id = static_cast<std::int16_t>(largest + 1);
    t.varNamePos = t.dimLenPos = -1;
    t.dataType = code;
    userDataTypes.push_back(std::move(t));
    return largest + 1;
}

FpFile readFpFile(std::span<const std::uint8_t> bytes, const FpReadContext& context) {
    FpReader in(bytes, context.path);
    FpFile file;
    file.header = readHeader(in);
    if (file.header.autoLoadListOffset > 0) {
        file.autoLoadList = readAutoLoadList(in, file.header.autoLoadListOffset, context.cautions);
        // The auto-load list lies elsewhere in the file; the data types begin right after the
        // 128-byte header. Without a list the position is already there.
        in.seek(128);
    }
    const std::size_t types = in.count(file.header.numUserDataTypes, 12);
    for (std::size_t i = 0; i < types; ++i) file.userDataTypes.push_back(readUserDataType(in, context.cautions));

    in.seek(static_cast<std::uint32_t>(file.header.treeSaveOffset));
    const std::size_t nodes = in.count(file.header.numNodes, 40);
    for (std::size_t i = 0; i < nodes; ++i) file.nodes.push_back(readNode(in));
    // Done after all nodes are read, since the records are contiguous and helpAt moves the
    // position.
    for (FpNode& n : file.nodes)
        if ((n.type == fpRoot || n.type == fpClass) && n.helpOffset > 0) n.help = in.helpAt(n.helpOffset);

    const std::string initName = context.functionName(file.header.instrPrefix, "_init");
    const std::string closeName = context.functionName(file.header.instrPrefix, "_close");
    in.seek(static_cast<std::uint32_t>(file.header.winListOffset));
    for (std::size_t ni = 0; ni < file.nodes.size(); ++ni) {
        FpNode& n = file.nodes[ni];
        // Only panel windows have an entry in the window list, in node order; other nodes consume
        // nothing.
        if (n.type != fpPanelWindow) continue;
        n.winHelpOffset = in.bounded();
        for (std::int16_t& w : n.winWords) w = in.i16();
        // The third word is the window's number of panels.
        const std::size_t panels = in.count(n.winWords[2], 56);
        for (std::size_t pi = 0; pi < panels; ++pi) {
            n.panels.push_back(readPanel(in));
            const FpPanel& p = n.panels.back();
            // Held as indexes rather than a pointer, because the panel list can still grow and
            // move.
            const FpPanelRef ref{static_cast<int>(ni), static_cast<int>(pi)};
            // The first matching init panel is kept, whereas a later close panel replaces an
            // earlier one.
            if (!file.initPanel.found() && (p.name == "init" || p.name == initName)) file.initPanel = ref;
            if (p.name == "close" || p.name == closeName) file.closePanel = ref;
            if (context.cautions) cautionPanel(n, p);
        }
    }
    // A separate pass, because reading the controls and help seeks away from the window list that
    // the loop above reads in sequence.
    for (FpNode& n : file.nodes)
        for (FpPanel& p : n.panels) readPanelStuff(in, file, p, context);
    return file;
}

}  // namespace qel
