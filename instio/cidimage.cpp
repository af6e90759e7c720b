/*
 * Turns the bytes of a compiled driver into a CidImage and answers lookups on it. CidReader moves
 * one cursor through preamble, header, size table and five groups of records, putting each record
 * in a slot found by its signed ordinal. A second pass checks the offsets and links in those
 * records, sets starting values and lays out the saved state. The chain lookups further down
 * follow links with no guard of their own, so they depend on that pass. Records stay writable
 * through record(), so text and value-name lookups keep a bound at run time too.
 */
#include "instio/cidimage.h"

#include <strings.h>

#include <cstring>
#include <functional>
#include <set>

#include "runtime/errors.h"

namespace qel {

namespace {

namespace comp = cid::component;
namespace ctl = cid::control;

// Array areas together may hold no more than a device's input limit.
constexpr std::uint64_t kAreaLimit = 64ull << 20;

}  // namespace

// Each byte is widened before its shift: a byte of 0x80 promoted to int and shifted by 24 would
// land in the sign bit. Bytes 78 56 34 12 give 0x12345678.
std::uint32_t cidU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Builds the bits from p[7] down to p[0], so the result doesn't depend on the machine's byte
// order. The memcpy then moves them into the double without a numeric conversion.
double cidF64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

void cidPutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void cidPutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void cidPutF64(std::uint8_t* p, double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads the file in order, then checks what the records point at.
class CidReader {
public:
    // The file's bytes are not copied here: file_ and header_ refer to the caller's buffer, which
    // must last until read() returns. The finished image has its own copies.
    CidReader(std::span<const std::uint8_t> file, const char* device) : file_(file), device_(device ? device : "") {}

    // Each step starts where the last one stopped, and readGroup needs the slots made by
    // readHeader and the sizes from readSizes. Call it once, as it moves the image out.
    CidImage read() {
        checkPreamble();
        readHeader();
        readSizes();
        // The sizes carry no labels, so the groups must be read in the order the file keeps them.
        // The first three take positive ordinals, the last two negative ones, and panel lists
        // share the kind of action lists.
        readGroup(header(cid::header::kComponents), Kind::component, +1);
        readGroup(header(cid::header::kArrayAreas), Kind::area, +1);
        readGroup(header(cid::header::kActionLists), Kind::actions, +1);
        readGroup(header(cid::header::kPanelLists), Kind::actions, -1);
        readGroup(header(cid::header::kControls), Kind::control, -1);
        if (next_ != sizes_.size()) damaged("its record counts disagree with its size table");
        // Records are checked before any chain is walked through them.
        for (int ord = -(img_.n1_ + 1); ord <= img_.n2_; ++ord) {
            if (img_.isActionList(ord)) checkActionList(ord);
            if (img_.isControl(ord)) checkControl(ord);
        }
        // Components come after controls because checkComponent follows their control chains, and
        // a control must be known to be long enough before its link is read.
        for (int ord : componentsInFileOrder_) checkComponent(ord);
        checkSettings();
        assignSavedSlots();
        return std::move(img_);
    }

private:
    using Kind = CidImage::SlotKind;

    // The detail is added before error 801 is raised. Callers count on this not returning: they go
    // on to use the value just tested.
    [[noreturn]] void damaged(const std::string& what) {
        errAddInfo(("This .cid file is damaged: " + what + ".").c_str());
        errNumberWithStrStrStr(801, "Cannot read ID file for device '", device_.c_str(), "'.");
    }

    const std::uint8_t* take(std::size_t n, const char* where) {
        // pos_ never passes the end, so the subtraction can't wrap, while pos_ + n could for a
        // huge n.
        if (file_.size() - pos_ < n) damaged(std::string("it ends inside ") + where);
        const std::uint8_t* p = file_.data() + pos_;
        pos_ += n;
        return p;
    }

    std::uint16_t header(int offset) const { return cidU16(header_ + offset); }

    void checkPreamble() {
        // The length is tested first so that memcmp stays inside a file shorter than the magic.
        // This comes before take(), so a short file of another sort gets error 640 and not a
        // report of damage.
        if (file_.size() < sizeof cid::kMagic || std::memcmp(file_.data(), cid::kMagic, sizeof cid::kMagic) != 0) {
            // The bytes read, up to the magic's NUL, for the message.
            std::string got;
            for (std::size_t i = 0; i < sizeof cid::kMagic && i < file_.size() && file_[i] != 0; ++i)
                got += static_cast<char>(file_[i]);
            errAddInfo("Selected Instrument Driver file is not in compiled ID format");
            errNumberWithStrStrStr(640, "'Xo Krm CID'", ("'" + got).c_str(), "'");
        }
        take(cid::kPreambleSize, "its preamble");
        if (file_[cid::kPreambleFormat] != cid::kFormat) {
            errAddInfo("This .cid file is not compatible with this version of Xo Qel.");
            errAddInfo("Please recompile the .id file with the current version of xoidc.");
            errNumberWithStrStrStr(801, "Cannot read ID file for device '", device_.c_str(), "'.");
        }
        const std::uint8_t* version = file_.data() + cid::kPreambleVersion;
        if (std::memcmp(version, cid::kVersion, 8) != 0 && std::memcmp(version, cid::kOlderVersion, 8) != 0) {
            errAddInfo("Get a new copy of 'xoidc' compiler or .cid files");
            errNumberWithStr(801, "Compiled ID out of date");
        }
    }

    void readHeader() {
        header_ = take(cid::kHeaderSize, "its header");
        img_.n1_ = header(cid::header::kNegativeCount);
        img_.n2_ = header(cid::header::kPositiveCount);
        // One slot for each ordinal from -(N1 + 1) to N2, with 0 among them: counts of 2 and 3
        // give 7 slots, for -3 to 3. Slot 0 stays empty, since readGroup refuses that ordinal.
        const std::size_t slots = static_cast<std::size_t>(img_.n1_) + img_.n2_ + 2;
        img_.slots_.assign(slots, {});
        img_.kinds_.assign(slots, Kind::none);
        std::memcpy(img_.settings_, header_ + cid::header::kSettings, sizeof img_.settings_);
        divisor_ = cidU32(header_ + cid::header::kBlockSize);
    }

    void readSizes() {
        // One 16-bit size for each record, in file order. The 2-byte ordinal in front of a record
        // isn't counted in its size.
        const std::size_t n = static_cast<std::size_t>(img_.n1_) + img_.n2_;
        const std::uint8_t* p = take(2 * n, "its size table");
        sizes_.resize(n);
        for (std::size_t i = 0; i < n; ++i) sizes_[i] = cidU16(p + 2 * i);
    }

    void readGroup(int count, Kind kind, int sign) {
        for (int i = 0; i < count; ++i) {
            if (next_ == sizes_.size()) damaged("it has more records than sizes");
            const std::size_t size = sizes_[next_++];
            const int ord = cidI16(take(2, "a record's ordinal"));
            if (ord == 0 || (ord > 0) != (sign > 0) || !img_.inRange(ord))
                damaged("record ordinal " + std::to_string(ord) + " is out of place");
            const std::size_t slot = img_.slotIndex(ord);
            if (img_.kinds_[slot] != Kind::none) damaged("record ordinal " + std::to_string(ord) + " appears twice");
            img_.kinds_[slot] = kind;
            std::vector<std::uint8_t>& rec = img_.slots_[slot];
            if (kind == Kind::area) {
                // An area has only its ordinal in the file, and its bytes start as zero. With a
                // divisor above 1 the size is scaled: size 10 and divisor 4 give 10 * 5 + 1 = 51
                // bytes. The 64-bit product can't overflow, and the running total is tested before
                // the area is allocated.
                const std::uint64_t bytes = divisor_ <= 1 ? size : size * (std::uint64_t{divisor_} + 1) + 1;
                areaBytes_ += bytes;
                if (areaBytes_ > kAreaLimit) damaged("its array areas are too large");
                rec.assign(bytes, 0);
                continue;
            }
            const std::uint8_t* p = take(size, "a record");
            // A component keeps its saved-state offset in 4 bytes after its data.
            rec.assign(p, p + size);
            if (kind == Kind::component) {
                // From here on a component's record is 4 bytes longer than in the file, which is
                // why later steps use rec.size() - 4 as its length.
                rec.resize(size + 4, 0);
                componentsInFileOrder_.push_back(ord);
            }
        }
    }

    // An ordinal field that must be 0 or name a record of the kind.
    void checkRef(int ord, Kind kind, int from, const char* field) {
        // kindOf gives none for an ordinal out of range, so such a reference fails here as well. A
        // from of 0 stands for the header's settings.
        if (ord != 0 && img_.kindOf(ord) != kind)
            damaged("record " + std::to_string(from) + " names no such " + field + " as " + std::to_string(ord));
    }

    // A text at an offset within a record, ended inside it.
    void checkText(int ord, std::size_t offset, std::size_t limit) {
        const auto& rec = img_.slots_[img_.slotIndex(ord)];
        if (offset >= limit || std::memchr(rec.data() + offset, 0, limit - offset) == nullptr)
            damaged("record " + std::to_string(ord) + " has a text outside it");
    }

    // Follows a chain of the kind from first through the field at linkOffset; it must end.
    void checkChain(int first, Kind kind, int linkOffset, int from, const char* what) {
        // The set catches a chain that turns back on itself, such as 3, 5, 3, which would
        // otherwise be followed for ever. Records of the kind must already be known to reach past
        // the link, as it is read without a length test.
        std::set<int> seen;
        for (int ord = first; ord != 0;) {
            checkRef(ord, kind, from, what);
            if (!seen.insert(ord).second) damaged(std::string("its chain of ") + what + "s loops");
            ord = cidI16(img_.slots_[img_.slotIndex(ord)].data() + linkOffset);
        }
    }

    void checkComponent(int ord) {
        std::vector<std::uint8_t>& rec = img_.slots_[img_.slotIndex(ord)];
        const std::size_t size = rec.size() - 4;
        // A record too short to hold a type counts as type 0 and fails the length test below.
        // Strings and types outside the known range are held to kStringSize.
        const std::uint8_t type = rec.size() > comp::kType ? rec[comp::kType] : 0;
        std::size_t least = comp::kStringSize;
        if (type == cid::kContinuous) least = comp::kContinuousSize;
        else if (type != cid::kString && type >= cid::kDiscrete && type <= cid::kRealArray) least = comp::kSize;
        if (size < least) damaged("component " + std::to_string(ord) + " is too short");
        const std::uint8_t* r = rec.data();
        checkText(ord, cidU16(r + comp::kName), size);
        checkRef(cidI16(r + comp::kNext), Kind::component, ord, "component");
        checkRef(cidI16(r + comp::kNextSaved), Kind::component, ord, "component");
        for (int list : {comp::kSetList, comp::kGetList, comp::kPanelSetList, comp::kPanelGetList})
            checkRef(cidI16(r + list), Kind::actions, ord, "action list");
        if (cidU16(r + comp::kCoupled) >= size) damaged("component " + std::to_string(ord) + " has a list outside it");
        checkChain(cidI16(r + comp::kFirstControl), Kind::control, ctl::kNextInComponent, ord, "control");
        // What a run writes into a record (its value, a trace's point count, a value's tag)
        // must lie past the fixed fields and apart, so that no write changes an offset or
        // a text's end.
        const std::uint16_t trace = cidU16(r + comp::kTraceInfo);
        if (trace != 0 && (trace < least || trace + std::size_t{cid::kTraceInfoSize} > size))
            damaged("component " + std::to_string(ord) + " has trace information outside it");
        if (type == cid::kDiscrete) checkValueNames(ord, least, size);
        if (type == cid::kString) {
            // For a string, kInitial holds the offset of the text area and kMaxLength its length
            // without the NUL. An area at 200 with length 20 takes 21 bytes, so the record must be
            // at least 221 long.
            const std::size_t area = cidU16(r + comp::kInitial);
            if (area < comp::kStringSize || area + cidU16(r + comp::kMaxLength) + std::size_t{1} > size)
                damaged("component " + std::to_string(ord) + " has its text area outside it");
            if (const std::uint16_t initial = cidU16(r + comp::kInitialText)) checkText(ord, initial, size);
        }
        if (type == cid::kIntArray || type == cid::kRealArray) {
            const int area = cidI16(r + comp::kArrayArea);
            checkRef(area, Kind::area, ord, "array area");
            // Counted in 64 bits, as the largest rows and columns would overflow 32. A real array
            // of 100 by 50 needs 40000 bytes; one with no cells may go without an area.
            const std::uint64_t need = std::uint64_t{cidU16(r + comp::kRows)} * cidU16(r + comp::kColumns) *
                                       (type == cid::kIntArray ? 2 : 8);
            if (need > 0 && (area == 0 || img_.slots_[img_.slotIndex(area)].size() < need))
                damaged("component " + std::to_string(ord) + " has an array area too small for it");
        }
        // What the interpreter reads: the component's current validity starts unset, its
        // value at the source's INITIAL, as the panels and pins first show it.
        rec[comp::kAlways255] = 0;
        // Must follow the text checks above: for a string it copies the text at kInitialText into
        // the area at kInitial.
        img_.putInitialValue(ord);
    }

    // Entries: offset of the next, a tag byte, the name and its NUL, past the fixed fields,
    // so no more than a quarter of the record's bytes; a longer chain loops.
    void checkValueNames(int ord, std::size_t fixed, std::size_t size) {
        const std::uint8_t* r = img_.slots_[img_.slotIndex(ord)].data();
        std::size_t entries = 0;
        for (std::size_t entry = cidU16(r + comp::kValueNames); entry != 0; entry = cidU16(r + entry)) {
            if (entry < fixed || entry + 3 > size) damaged("component " + std::to_string(ord) + " has a value outside it");
            if (++entries > size / 4) damaged("component " + std::to_string(ord) + " has values that loop");
            checkText(ord, entry + 3, size);
        }
    }

    void checkActionList(int ord) {
        const auto& rec = img_.slots_[img_.slotIndex(ord)];
        if (rec.size() < cid::kActionCode) damaged("action list " + std::to_string(ord) + " is too short");
        if (const std::uint16_t name = cidU16(rec.data() + 2)) checkText(ord, name, rec.size());
    }

    void checkControl(int ord) {
        std::vector<std::uint8_t>& rec = img_.slots_[img_.slotIndex(ord)];
        // The length is tested twice: against the common size before the type can be read, then
        // against the size which that type calls for.
        if (rec.size() < ctl::kSize) damaged("control " + std::to_string(ord) + " is too short");
        const std::uint8_t type = rec[ctl::kType];
        std::size_t least = ctl::kSize;
        if (type == cid::kContinuousControl || type == cid::kColorAlarm) least = ctl::kContinuousSize;
        if (type == cid::kMarker) least = ctl::kMarkerSize;
        if (type == cid::kXyGraph || type == cid::kTrace) least = ctl::kGraphSize;
        if (type > cid::kColorAlarm) damaged("control " + std::to_string(ord) + " is of no known type");
        if (rec.size() < least) damaged("control " + std::to_string(ord) + " is too short");
        const std::uint8_t* r = rec.data();
        checkRef(cidI16(r + ctl::kNext), Kind::control, ord, "control");
        checkRef(cidI16(r + ctl::kParent), Kind::control, ord, "control");
        checkRef(cidI16(r + ctl::kNextSibling), Kind::control, ord, "control");
        checkRef(cidI16(r + ctl::kComponent), Kind::component, ord, "component");
        checkRef(cidI16(r + ctl::kHitList), Kind::actions, ord, "action list");
        checkRef(cidI16(r + ctl::kUpdateList), Kind::actions, ord, "action list");
        if (const std::uint16_t text = cidU16(r + ctl::kText)) checkText(ord, text, rec.size());
        // Users find a control's own ordinal in the record.
        cidPutU32(rec.data() + 28, static_cast<std::uint32_t>(static_cast<std::int32_t>(ord)));
    }

    // Runs when the records have passed their own checks, so each chain can be walked to its end.
    // componentChain, savedChain and the find functions later follow these same links and would
    // not stop on a loop.
    void checkSettings() {
        namespace h = cid::header;
        checkChain(img_.setting(h::kFirstComponent), Kind::component, comp::kNext, 0, "component");
        checkChain(img_.setting(h::kFirstSaved), Kind::component, comp::kNextSaved, 0, "component");
        checkChain(img_.setting(h::kFirstControl), Kind::control, ctl::kNext, 0, "control");
        for (int field : {h::kInitialize, h::kError, h::kRecall, h::kStore, h::kUpdate, h::kSync, h::kErrorString})
            checkRef(img_.setting(field), Kind::component, 0, "component");
        checkRef(img_.setting(h::kPrefix), Kind::actions, 0, "action list");
        checkRef(img_.setting(h::kImportLib), Kind::actions, 0, "action list");
    }

    // One slot per component in file order: a validity byte and the value.
    void assignSavedSlots() {
        std::uint64_t offset = 0;
        for (int ord : componentsInFileOrder_) {
            std::vector<std::uint8_t>& rec = img_.slots_[img_.slotIndex(ord)];
            const std::size_t size = rec.size() - 4;
            // This field gets the place of the four extra bytes, and those hold the slot's offset
            // in the saved state. A record's size is 16 bits in the file, so it fits.
            cidPutU16(rec.data() + comp::kSavedOffset, static_cast<std::uint16_t>(size));
            cidPutU32(rec.data() + size, static_cast<std::uint32_t>(offset));
            const std::uint8_t type = rec[comp::kType];
            // Only arrays are long enough to hold rows and columns.
            const bool array = type == cid::kIntArray || type == cid::kRealArray;
            const std::uint64_t cells =
                array ? std::uint64_t{cidU16(rec.data() + comp::kRows)} * cidU16(rec.data() + comp::kColumns) : 0;
            // An integer, a continuous value and a string of length 20, in that order, start at 0,
            // 3 and 12 and end at 34, the string taking 1 + 20 + 1 bytes. A type not listed takes
            // no room, so the next component gets the same offset.
            switch (type) {
            case cid::kDiscrete:
            case cid::kInteger: offset += 1 + 2; break;
            case cid::kContinuous: offset += 1 + 8; break;
            case cid::kString: offset += 1 + cidU16(rec.data() + comp::kMaxLength) + 1; break;
            case cid::kIntArray: offset += 1 + cells * 2; break;
            case cid::kRealArray: offset += 1 + cells * 8; break;
            default: break;
            }
        }
        img_.savedSize_ = static_cast<std::uint32_t>(offset);
    }

    std::span<const std::uint8_t> file_;
    std::string device_;
    std::size_t pos_ = 0;
    // Points into file_ and is null until readHeader runs, so header() can't be used before then.
    const std::uint8_t* header_ = nullptr;
    std::vector<std::uint16_t> sizes_;
    std::size_t next_ = 0;
    std::uint32_t divisor_ = 0;
    std::uint64_t areaBytes_ = 0;
    std::vector<int> componentsInFileOrder_;
    CidImage img_;
};

CidImage CidImage::read(std::span<const std::uint8_t> file, const char* deviceName) {
    return CidReader(file, deviceName).read();
}

// The span is onto the stored bytes, so writes through it change the image. An ordinal in range
// but without a record also gives an empty span.
std::span<std::uint8_t> CidImage::record(int ordinal) {
    if (!inRange(ordinal)) return {};
    return slots_[slotIndex(ordinal)];
}

std::span<const std::uint8_t> CidImage::record(int ordinal) const {
    if (!inRange(ordinal)) return {};
    return slots_[slotIndex(ordinal)];
}

std::int16_t CidImage::setting(int headerOffset) const { return cidI16(settingAt(headerOffset)); }

std::uint8_t CidImage::componentType(int ordinal) const { return record(ordinal)[cid::component::kType]; }

// Ended at the record's end too: a run's writes into a damaged record may have taken a
// text's NUL.
std::string CidImage::textAt(int ordinal, int offset) const {
    const auto rec = record(ordinal);
    if (offset < 0 || static_cast<std::size_t>(offset) >= rec.size()) return {};
    const char* text = reinterpret_cast<const char*>(rec.data() + offset);
    return {text, strnlen(text, rec.size() - static_cast<std::size_t>(offset))};
}

// Fields change meaning with the type. For a discrete or integer component kMaxLength is where the
// current value lies and kInitial its starting value. For a string kMaxLength is the length limit,
// kInitial the offset of the current text and kInitialText that of the starting one. Values are
// compared before they are written, so the result tells of a real change.
bool CidImage::putInitialValue(int ordinal) {
    std::uint8_t* r = record(ordinal).data();
    switch (r[comp::kType]) {
    case cid::kDiscrete:
    case cid::kInteger: {
        const std::uint16_t initial = cidU16(r + comp::kInitial);
        if (cidU16(r + comp::kMaxLength) == initial) return false;
        cidPutU16(r + comp::kMaxLength, initial);
        return true;
    }
    case cid::kContinuous:
        // Compares bits, not numbers: 0.0 and -0.0 count as different, and a NaN equals a NaN with
        // the same bits.
        if (std::memcmp(r + comp::kMaxLength, r + comp::kContinuousInitial, 8) == 0) return false;
        std::memcpy(r + comp::kMaxLength, r + comp::kContinuousInitial, 8);
        return true;
    case cid::kString: {
        const std::uint16_t initialText = cidU16(r + comp::kInitialText);
        // With a length of 5, VOLTAGE is cut to VOLTA and takes 6 bytes with its NUL, which fits
        // the room checkComponent made sure of. An offset of 0 means no starting text, so the
        // value becomes empty.
        const std::string text = initialText ? textAt(ordinal, initialText).substr(0, cidU16(r + comp::kMaxLength)) : "";
        char* value = reinterpret_cast<char*>(r + cidU16(r + comp::kInitial));
        if (text == value) return false;
        std::memcpy(value, text.c_str(), text.size() + 1);
        return true;
    }
    default: return false;
    }
}

std::string CidImage::componentName(int ordinal) const {
    return textAt(ordinal, cidU16(record(ordinal).data() + cid::component::kName));
}

std::uint32_t CidImage::savedOffset(int ordinal) const {
    const auto rec = record(ordinal);
    return cidU32(rec.data() + rec.size() - 4);
}

// The chain as loaded, or as far as it stays in the record and short enough not to loop:
// a value's tag written into a damaged record may have changed a link.
std::vector<std::size_t> CidImage::valueEntries(int ordinal) const {
    std::vector<std::size_t> entries;
    const auto rec = record(ordinal);
    // The test of entry + 3 comes before each push, so valuesOffered can read the tag at entry + 2
    // without a test of its own.
    for (std::size_t entry = cidU16(rec.data() + cid::component::kValueNames);
         entry != 0 && entry + 3 <= rec.size() && entries.size() < rec.size() / 4; entry = cidU16(rec.data() + entry))
        entries.push_back(entry);
    return entries;
}

std::vector<std::string> CidImage::valueNames(int ordinal) const {
    std::vector<std::string> names;
    for (std::size_t entry : valueEntries(ordinal)) names.push_back(textAt(ordinal, static_cast<int>(entry + 3)));
    return names;
}

std::vector<bool> CidImage::valuesOffered(int ordinal) const {
    std::vector<bool> offered;
    for (std::size_t entry : valueEntries(ordinal)) offered.push_back(record(ordinal)[entry + 2] != 0);
    return offered;
}

std::vector<int> CidImage::componentChain() const {
    std::vector<int> chain;
    for (int ord = setting(cid::header::kFirstComponent); ord != 0; ord = cidI16(record(ord).data() + cid::component::kNext))
        chain.push_back(ord);
    return chain;
}

std::vector<int> CidImage::savedChain() const {
    std::vector<int> chain;
    for (int ord = setting(cid::header::kFirstSaved); ord != 0; ord = cidI16(record(ord).data() + cid::component::kNextSaved))
        chain.push_back(ord);
    return chain;
}

// Walks the chain in place: a Component Driver finds its pins' components on every run.
namespace {

// Hands matches a pointer into the record, so no string is built for each component. The first
// match ends the walk. 0 can stand for no match because no component has that ordinal.
int findComponentWhere(const CidImage& image, const std::function<bool(const char*)>& matches) {
    for (int ord = image.setting(cid::header::kFirstComponent); ord != 0;
         ord = cidI16(image.record(ord).data() + cid::component::kNext)) {
        const std::uint8_t* r = image.record(ord).data();
        if (matches(reinterpret_cast<const char*>(r + cidU16(r + cid::component::kName)))) return ord;
    }
    return 0;
}

}  // namespace

int CidImage::findComponent(const std::string& name) const {
    return findComponentWhere(*this, [&](const char* own) { return name == own; });
}

int CidImage::findComponentIgnoringCase(const std::string& name) const {
    return findComponentWhere(*this, [&](const char* own) { return ::strcasecmp(name.c_str(), own) == 0; });
}

// A text offset of 0 means that the control has no text, so such a panel isn't found even by an
// empty name.
int CidImage::findPanel(const std::string& name) const {
    for (int ord = setting(cid::header::kFirstControl); ord != 0; ord = cidI16(record(ord).data() + cid::control::kNext)) {
        const auto rec = record(ord);
        const std::uint16_t text = cidU16(rec.data() + cid::control::kText);
        if (rec[cid::control::kType] == cid::kPanel && text != 0 && textAt(ord, text) == name) return ord;
    }
    return 0;
}

}  // namespace qel
