/*
 * Turns the bytes of a compiled driver file into readable text, or throws CidTextError where the
 * layout does not hold. cidText reads the preamble and header, and writeRecords then walks the
 * size table and the records after it. Except for array areas, each record is cut out as its own
 * View and printed by component, control or actionList, with offsets counted from the start of
 * that record. Text is gathered in a string stream and returned only when the whole file has been
 * read.
 */
#include "tools/xoidc/cidtext.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "instio/cidformat.h"

namespace qel::xoidc {

namespace {

namespace ch = cid::header;
namespace cc = cid::component;
namespace ct = cid::control;

// One record's bytes, read with every access checked.
class View {
public:
    // Holds a pointer without owning the bytes, so the file's vector must outlive every View made
    // from it.
    View(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}

    std::size_t size() const { return n_; }
    void need(std::size_t at, std::size_t len) const {
        // Subtracting after the first test avoids an at + len that could wrap. In a record of 10
        // bytes, offset 8 with length 2 passes and length 3 throws; length 0 at offset 10 passes.
        if (at > n_ || len > n_ - at) throw CidTextError("offset " + std::to_string(at) + " is outside its record");
    }
    std::uint8_t u8(std::size_t at) const {
        need(at, 1);
        return p_[at];
    }
    std::uint16_t u16(std::size_t at) const {
        need(at, 2);
        return static_cast<std::uint16_t>(p_[at] | (p_[at + 1] << 8));
    }
    std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const {
        need(at, 4);
        std::uint32_t v = 0;
        // Starts from the high byte, so the bytes 44, 1, 0, 0 give 300.
        for (int i = 3; i >= 0; --i) v = (v << 8) | p_[at + static_cast<std::size_t>(i)];
        return v;
    }
    double f64(std::size_t at) const {
        need(at, 8);
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p_[at + static_cast<std::size_t>(i)];
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    std::string text(std::size_t at) const {
        need(at, 1);
        // The search for the NUL stops at the end of the record, so unterminated text throws
        // instead of running into the next one.
        const void* end = std::memchr(p_ + at, 0, n_ - at);
        if (end == nullptr) throw CidTextError("text at " + std::to_string(at) + " has no end");
        return std::string(reinterpret_cast<const char*>(p_ + at), static_cast<const std::uint8_t*>(end) - (p_ + at));
    }
    // Offsets in the new View start again at 0, and reads through it cannot leave the len bytes
    // given.
    View sub(std::size_t at, std::size_t len) const {
        need(at, len);
        return View(p_ + at, len);
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

std::string number(double v) {
    char buf[40];
    // Fifteen digits keep 0.1 printing as 0.1, where seventeen would show 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // Quotes and backslashes are escaped so that the end of the text and the \x codes stay
            // unambiguous.
            out += c;
        } else if (static_cast<unsigned char>(c) < 32) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string operand(const View& v, std::size_t at) {
    // Kind 1 holds a double; every other kind is printed as a component number read from the same
    // offset.
    if (v.u8(at) == 1) return number(v.f64(at + cid::kOperandValue));
    return "component " + std::to_string(v.u16(at + cid::kOperandValue));
}

std::string colour(const View& v, std::size_t at) {
    // Three bytes separated by commas and then the fourth after a hash, as in 10,20,30 #4.
    return std::to_string(v.u8(at)) + "," + std::to_string(v.u8(at + 1)) + "," + std::to_string(v.u8(at + 2)) + " #" +
           std::to_string(v.u8(at + 3));
}

// Value-name and label entries from the first, each pointing at the next.
std::string entries(const View& v, std::size_t at) {
    std::string out;
    // Offset 0 ends the chain. Offsets have 16 bits, so a chain that never repeats has at most
    // 65535 entries; the guard ends one that loops back on itself.
    for (int guard = 0; at != 0 && guard < 65536; ++guard) {
        // An entry is the offset of the next one in two bytes, a tag byte at 2 and the text from
        // 3.
        if (v.u8(at + 2) != cid::kEntryTag) throw CidTextError("entry at " + std::to_string(at) + " has no tag");
        out += " " + quoted(v.text(at + 3));
        at = v.u16(at);
    }
    return out;
}

void hexLines(std::ostream& o, const View& v, std::size_t from, std::size_t to) {
    for (std::size_t line = from; line < to; line += 16) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "    %04zx:", line - from);
        o << buf;
        for (std::size_t i = line; i < to && i < line + 16; ++i) {
            std::snprintf(buf, sizeof buf, " %02x", v.u8(i));
            o << buf;
        }
        o << '\n';
    }
}

std::string image(const View& v, std::size_t at) {
    // The size in front counts the items only, not the three bytes of size and count that precede
    // them.
    const std::size_t total = v.u16(at);
    const int count = v.u8(at + 2);
    std::string out;
    std::size_t p = at + 3;
    for (int i = 0; i < count; ++i) {
        const std::size_t size = v.u16(p);
        // An item's size covers its fixed part of 14 bytes. A smaller one would have the fields
        // below read from the next item, and a size of 0 would never move on.
        if (size < 14) throw CidTextError("image item of " + std::to_string(size) + " bytes");
        v.need(p, size);
        const std::uint8_t kind = v.u8(p + 4);
        // A kind of 32 or more is shown as its character, so 83 prints as S, and a lower one as a
        // number.
        std::string k = kind >= 32 ? std::string(1, static_cast<char>(kind)) : std::to_string(kind);
        out += " [" + k + " width " + std::to_string(v.i16(p + 2));
        auto field = [&](const char* name, std::size_t off) {
            // A zero byte means the item lacks this field, and nothing is printed for it.
            if (v.u8(p + off) != 0) out += std::string(" ") + name + " " + static_cast<char>(v.u8(p + off));
        };
        field("radix", 5);
        field("sign", 6);
        field("fill", 7);
        field("exponent", 8);
        if (v.u16(p + 10) != 0) out += " count " + std::to_string(v.u16(p + 10));
        // Only S items carry text, which follows the fixed part; the others may have two digit
        // counts at offsets 12 and 13.
        if (kind == 'S') {
            out += " " + quoted(v.text(p + 14));
        } else if (v.u8(p + 12) != 0 || v.u8(p + 13) != 0) {
            out += " digits " + std::to_string(v.u8(p + 12)) + "." + std::to_string(v.u8(p + 13));
        }
        out += "]";
        p += size;
    }
    // Items of 14 and 20 bytes must come with a size of 34, or else the walk has gone astray.
    if (p - at - 3 != total) throw CidTextError("image items do not add up to its size");
    return out;
}

// Types run from 1 to 6, so entry 0 just fills the gap.
constexpr const char* kTypeNames[] = {"?", "DISCRETE", "INTEGER", "CONTINUOUS", "STRING", "IARRAY", "RARRAY"};
// Indexed directly by the control's type byte, so the order must match the type numbers in
// cidformat.h.
constexpr const char* kControlNames[] = {"BUTTON", "DISCRETE", "CONTINUOUS", "INPUT",  "DISPLAY",     "XY",
                                         "TOGGLE", "PANEL",    "TEXT",       "TRACE",  "MARKER",      "LINK",
                                         "BITMAP", "COLOR_ALARM"};

void component(std::ostream& o, int id, const View& v) {
    if (v.u16(0) != cc::kMarker) throw CidTextError("component " + std::to_string(id) + " has no marker");
    const std::uint8_t type = v.u8(cc::kType);
    // Checked before the type is used as an index into kTypeNames.
    if (type < 1 || type > 6) throw CidTextError("component " + std::to_string(id) + " of type " + std::to_string(type));
    o << "component " << id << ' ' << quoted(v.text(v.u16(cc::kName))) << ' ' << kTypeNames[type] << " (" << v.size()
      << " bytes)\n";
    // int{} makes the byte fields print as numbers, not characters, and std::dec is needed because
    // std::hex stays set on the stream.
    o << "  next " << v.u16(cc::kNext) << ", next saved " << v.u16(cc::kNextSaved) << ", validity "
      << int{v.u8(cc::kValidity)} << ", flags 0x" << std::hex << v.u32(cc::kFlags) << std::dec << ", saved at "
      << v.u16(cc::kSavedOffset) << ", first control " << v.i16(cc::kFirstControl) << '\n';
    o << "  lists: set " << v.i16(cc::kSetList) << ", get " << v.i16(cc::kGetList) << ", panel set "
      << v.i16(cc::kPanelSetList) << ", panel get " << v.i16(cc::kPanelGetList) << '\n';
    if (const std::uint16_t at = v.u16(cc::kCoupled)) {
        o << "  coupled:";
        // Component numbers of two bytes each, ended by a 0. A list without its 0 runs to the end
        // of the record and throws there.
        for (std::size_t p = at; v.u16(p) != 0; p += 2) o << ' ' << v.u16(p);
        o << '\n';
    }
    // Integer and continuous components keep the same range layout at different offsets, so only
    // the start is passed in.
    auto range = [&](std::size_t at) {
        o << "  range: mode " << int{v.u8(at)} << ", low " << operand(v, at + cid::range::kLow) << ", high "
          << operand(v, at + cid::range::kHigh) << ", log " << int{v.u8(at + cid::range::kLog)} << ", step "
          << operand(v, at + cid::range::kStep) << ", log count " << operand(v, at + cid::range::kLogCount) << '\n';
    };
    switch (type) {
    case cid::kDiscrete:
        o << "  initial " << v.i16(cc::kInitial) << "\n  values:" << entries(v, v.u16(cc::kValueNames)) << '\n';
        break;
    case cid::kInteger:
        o << "  initial " << v.i16(cc::kInitial) << '\n';
        range(cc::kIntegerRange);
        break;
    case cid::kContinuous:
        o << "  initial " << number(v.f64(cc::kContinuousInitial)) << '\n';
        range(cc::kContinuousRange);
        break;
    case cid::kString: {
        // For strings this field is the offset of the value area, where discrete and integer
        // components keep the initial value itself.
        const std::size_t area = v.u16(cc::kInitial);
        // The area must hold the maximum length and one byte more: a maximum of 10 needs 11 bytes.
        v.need(area, static_cast<std::size_t>(v.u16(cc::kMaxLength)) + 1);
        o << "  maximum length " << v.u16(cc::kMaxLength) << ", value area at " << area << ", initial "
          << quoted(v.text(v.u16(cc::kInitialText))) << '\n';
        break;
    }
    // Types 5 and 6, the two array types, end up here.
    default:
        o << "  rows " << v.u16(cc::kRows) << ", columns " << v.u16(cc::kColumns) << ", array area "
          << v.u16(cc::kArrayArea) << '\n';
        break;
    }
    if (const std::uint16_t at = v.u16(cc::kTraceInfo)) {
        static constexpr const char* kSlots[] = {"points", "points2", "points3", "xmin",  "xincr",
                                                 "xlog",   "tracetype", "xunit", "yunit"};
        o << "  trace:";
        for (int i = 0; i < 9; ++i) {
            // Nine slots of four bytes, with the kind at 0 and the value at 2, so xincr, slot 4,
            // starts 16 bytes in. The kind decides whether the value is an offset in this record,
            // a number or a component.
            const std::size_t p = at + static_cast<std::size_t>(4 * i);
            const std::uint8_t kind = v.u8(p);
            const std::uint16_t value = v.u16(p + 2);
            o << ' ' << kSlots[i] << '=';
            switch (kind) {
            case cid::kPoolDouble: o << number(v.f64(value)); break;
            case cid::kPoolText: o << quoted(v.text(value)); break;
            // Shown as signed, so a stored 65535 prints as -1.
            case cid::kImmediate: o << static_cast<std::int16_t>(value); break;
            case cid::kComponentRef: o << "component " << value; break;
            case cid::kEmptyText: o << "\"\""; break;
            default: throw CidTextError("trace value of kind " + std::to_string(kind));
            }
        }
        o << '\n';
    }
}

void control(std::ostream& o, int id, const View& v) {
    const std::uint8_t type = v.u8(ct::kType);
    if (type > cid::kColorAlarm) throw CidTextError("control " + std::to_string(id) + " of type " + std::to_string(type));
    // Links return here because they are printed from two fields alone, and their kNext names the
    // control they lead to.
    if (type == cid::kLink) {
        o << "link " << id << " to control " << v.i16(ct::kNext) << ", next in component " << v.i16(ct::kNextInComponent)
          << '\n';
        return;
    }
    o << "control " << id << ' ' << kControlNames[type] << " (" << v.size() << " bytes)\n";
    o << "  parent " << v.i16(ct::kParent) << ", next " << v.i16(ct::kNext) << ", next in component "
      << v.i16(ct::kNextInComponent) << ", next sibling " << v.i16(ct::kNextSibling) << '\n';
    o << "  at " << v.i16(ct::kX) << ',' << v.i16(ct::kY) << " size " << v.i16(ct::kWidth) << 'x' << v.i16(ct::kHeight)
      << ", background " << colour(v, ct::kBackground) << ", foreground " << colour(v, ct::kForeground) << '\n';
    o << "  component " << v.u16(ct::kComponent) << ", font " << int{v.u8(ct::kFontWidth)} << 'x'
      << int{v.u8(ct::kFontHeight)} << ", style " << int{v.u8(ct::kStyle)} << ", hit " << v.i16(ct::kHitList)
      << ", update " << v.i16(ct::kUpdateList) << '\n';
    // For text, labels and format an offset of 0 means there is none.
    if (const std::uint16_t at = v.u16(ct::kText)) o << "  text " << quoted(v.text(at)) << '\n';
    if (const std::uint16_t at = v.u16(ct::kLabels)) o << "  labels:" << entries(v, at) << '\n';
    if (const std::uint16_t at = v.u16(ct::kFormat)) o << "  format:" << image(v, at) << '\n';
    switch (type) {
    case cid::kContinuousControl:
        if (v.u8(ct::kStepFlag) != 0)
            o << "  step " << operand(v, ct::kStep) << ", log " << int{v.u8(ct::kStepLog)} << ", log count "
              << operand(v, ct::kStepLogCount) << '\n';
        break;
    case cid::kColorAlarm:
        o << "  limits: high " << operand(v, ct::kHighLimit) << ", low " << operand(v, ct::kLowLimit) << "; colours: high "
          << colour(v, ct::kHighColor) << ", middle " << colour(v, ct::kMidColor) << ", low " << colour(v, ct::kLowColor)
          << '\n';
        break;
    // These three share the scale fields; what follows the scale differs for each.
    case cid::kXyGraph:
    case cid::kTrace:
    case cid::kMarker:
        o << "  scale: x " << operand(v, ct::kXMin) << " to " << operand(v, ct::kXMax) << " log "
          << int{v.u8(ct::kXLog)} << ", y " << operand(v, ct::kYMin) << " to " << operand(v, ct::kYMax) << " log "
          << int{v.u8(ct::kYLog)} << '\n';
        if (type == cid::kXyGraph) {
            o << "  graticule " << int{v.u8(ct::kGraticuleStyle)} << ", component " << v.u16(ct::kGraticuleComponent)
              << ", values";
            // The six operands lie 16 bytes apart, so the third starts at 32.
            for (int i = 0; i < 6; ++i) o << ' ' << operand(v, ct::kGraticuleValues + 16 * static_cast<std::size_t>(i));
            o << '\n';
        } else if (type == cid::kTrace) {
            o << "  state " << v.u16(ct::kState) << ", connect " << operand(v, ct::kConnect) << '\n';
            // The x and y data have the same layout, so one loop prints both from their starting
            // offsets.
            for (const auto& [name, at] : {std::pair{"x", ct::kXData}, std::pair{"y", ct::kYData}}) {
                o << "  " << name << " data: component " << v.u16(static_cast<std::size_t>(at + ct::kDataComponent))
                  << ", row or low " << operand(v, static_cast<std::size_t>(at)) << ", high "
                  << operand(v, static_cast<std::size_t>(at + ct::kDataHigh)) << '\n';
            }
        } else {
            o << "  state " << v.u16(ct::kState) << ", type " << int{v.u8(ct::kMarkerType)} << ", second component "
              << v.u16(ct::kSecondComponent) << '\n';
        }
        break;
    default: break;
    }
}

void actionList(std::ostream& o, int id, const View& v, bool panel) {
    const std::uint16_t nameAt = v.u16(2);
    // Code runs up to the name when there is one, and otherwise to the end of the record.
    const std::size_t codeEnd = nameAt != 0 ? nameAt : v.size();
    v.need(cid::kActionCode, codeEnd < cid::kActionCode ? 0 : codeEnd - cid::kActionCode);
    o << (panel ? "panel actions " : "actions ") << id;
    if (nameAt != 0) o << ' ' << quoted(v.text(nameAt));
    o << " (" << v.size() << " bytes)\n";
    // Taking the larger bound gives an empty dump when the name starts before the place for code.
    hexLines(o, v, cid::kActionCode, std::max<std::size_t>(codeEnd, cid::kActionCode));
}

// The record counts of the five groups, in file order (the action lists of both signs as one).
struct Groups {
    // A record's kind is not stored with it: writeRecords works it out from the record's position,
    // by adding up these counts in this order.
    int components, areas, lists, controls;
};

void star(const View& f, std::size_t at) {
    if (f.u8(at) != '*' || f.u8(at + 1) != '*') throw CidTextError("no \"**\" marker at " + std::to_string(at));
}

// Walks the size table and the records side by side, the starred layout having two more bytes
// before the table and before each record. A wrong guess at the layout shows up as a CidTextError.
void writeRecords(std::ostream& o, const View& f, const Groups& g, bool starred) {
    const std::size_t records = static_cast<std::size_t>(g.components + g.areas + g.lists + g.controls);
    const std::size_t marker = starred ? 2 : 0;
    const std::size_t table = cid::kPreambleSize + cid::kHeaderSize + marker;
    if (starred) star(f, table - marker);
    f.need(table, 2 * records);
    std::size_t at = table + 2 * records;
    for (std::size_t i = 0; i < records; ++i) {
        // The size covers neither the record's marker nor its two-byte number, which are stepped
        // over separately.
        const std::size_t size = f.u16(table + 2 * i);
        if (starred) star(f, at);
        at += marker;
        const int id = f.i16(at);
        at += 2;
        if (i < static_cast<std::size_t>(g.components)) {
            component(o, id, f.sub(at, size));
        } else if (i < static_cast<std::size_t>(g.components + g.areas)) {
            // For an array area the table holds a number of blocks, not bytes, and the file has
            // only the record's number. The loop therefore goes on without adding size: an area of
            // 4 blocks takes 2 bytes plus its marker.
            o << "array area " << id << ": " << size << " blocks\n";
            continue;
        } else if (i < static_cast<std::size_t>(g.components + g.areas + g.lists)) {
            // Panel action lists are told from the others by their negative numbers.
            actionList(o, id, f.sub(at, size), id < 0);
        } else {
            control(o, id, f.sub(at, size));
        }
        at += size;
    }
    // Every step was checked against the file's end, so at cannot be beyond it and the subtraction
    // cannot wrap.
    if (at != f.size()) throw CidTextError(std::to_string(f.size() - at) + " bytes after the last record");
}

}  // namespace

std::string cidText(const std::vector<std::uint8_t>& file) {
    const View f(file.data(), file.size());
    f.need(0, cid::kPreambleSize + cid::kHeaderSize);
    std::ostringstream o;
    o << "preamble " << quoted(f.text(0)) << " format " << int{f.u8(cid::kPreambleFormat)} << " version "
      << quoted(f.sub(cid::kPreambleVersion, 8).text(0)) << '\n';
    const View h = f.sub(cid::kPreambleSize, cid::kHeaderSize);
    const int components = h.u16(ch::kComponents), areas = h.u16(ch::kArrayAreas), lists = h.u16(ch::kActionLists),
              panelLists = h.u16(ch::kPanelLists), controls = h.u16(ch::kControls);
    o << "positive records " << h.u16(ch::kPositiveCount) << " of " << h.u32(ch::kPositiveBytes)
      << " bytes, negative records " << h.u16(ch::kNegativeCount) << " of " << h.u32(ch::kNegativeBytes) << " bytes\n";
    o << "components " << components << ", array areas " << areas << ", action lists " << lists << ", panel lists "
      << panelLists << ", controls " << controls << '\n';
    o << "first component " << h.u16(ch::kFirstComponent) << ", first saved " << h.u16(ch::kFirstSaved)
      << ", first control " << h.i16(ch::kFirstControl) << '\n';
    std::string eol;
    // Takes one or two characters and stops at a zero byte; a carriage return and line feed print
    // as \x0d\x0a.
    for (std::size_t i = 0; i < 2 && h.u8(ch::kEndOfLine + i) != 0; ++i) eol += static_cast<char>(h.u8(ch::kEndOfLine + i));
    o << "revision " << number(h.f64(ch::kRevision)) << ", flags " << h.u32(ch::kFlags) << ", end of line "
      << quoted(eol) << ", array block size " << h.u32(ch::kBlockSize) << '\n';
    o << "initialize " << h.u16(ch::kInitialize) << ", error " << h.u16(ch::kError) << ", recall " << h.u16(ch::kRecall)
      << ", store " << h.u16(ch::kStore) << ", update " << h.u16(ch::kUpdate) << ", sync " << h.u16(ch::kSync)
      << ", error string " << h.u16(ch::kErrorString) << ", prefix " << h.u16(ch::kPrefix) << ", importlib "
      << h.u16(ch::kImportLib) << '\n';

    // Both kinds of action list follow one another in the file, so they are counted as one group.
    const Groups groups{components, areas, lists + panelLists, controls};
    const std::size_t table = cid::kPreambleSize + cid::kHeaderSize;
    // A file written for debugging has "**" before its size table and before each record;
    // a plain size table may start with those bytes too, so such a file is read both ways.
    if (f.u8(table) != '*' || f.u8(table + 1) != '*') {
        writeRecords(o, f, groups, false);
        return o.str();
    }
    // Kept before the marked reading adds to the stream, so that a plain reading can start again
    // from the header text alone.
    const std::string head = o.str();
    try {
        o << "debugging markers \"**\" (not for loading)\n";
        // A plain file gets here when its first record is 10794 bytes long, since that size is
        // stored as two bytes of 42, the code of the asterisk.
        writeRecords(o, f, groups, true);
    } catch (const CidTextError& starred) {
        std::ostringstream plain;
        plain << head;
        try {
            writeRecords(plain, f, groups, false);
        } catch (const CidTextError&) {
            // When both readings fail, the error from the marked one is reported.
            throw starred;
        }
        return plain.str();
    }
    return o.str();
}

}  // namespace qel::xoidc
