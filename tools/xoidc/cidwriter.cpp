/*
 * Lays a parsed driver out as the bytes of a compiled driver file: preamble, header, a table of
 * record sizes, then the records. The fixed parts are reserved as zeros and filled in later,
 * because sizes and totals are known only once the records exist. chainControls() has to run
 * before any record is built, since records store the ids of their successors. Components, lists
 * and controls are each built in a buffer of their own, so offsets inside a record count from the
 * start of its body; record() then appends the body and updates the totals.
 */
#include "tools/xoidc/cidwriter.h"

#include <cstring>
#include <unordered_map>

namespace qel::xoidc {

namespace {

namespace cc = cid::component;
namespace ct = cid::control;

// Appends entries of texts from the last to the first, each pointing at the one after it;
// answers the first text's offset (0 when there are none).
std::uint16_t appendEntries(Bytes& record, const std::vector<std::string>& texts) {
    // Going backwards means the offset of the following entry is known when an entry is written.
    // For texts A and B added to a 100-byte record, B goes to offset 100 with next 0, then A goes
    // behind it with next 100, and A's offset is returned.
    std::uint16_t next = 0;
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        const auto at = static_cast<std::uint16_t>(record.size());
        record.u16(next);
        record.u8(cid::kEntryTag);
        record.text(*it);
        next = at;
    }
    return next;
}

// Holds the output and the running totals for one file. run() adds to them without resetting, so a
// Writer serves a single call; it keeps references, so driver and options must outlive it.
class Writer {
public:
    Writer(const Driver& d, const WriteOptions& o) : d_(d), o_(o) {}

    std::vector<std::uint8_t> run();

private:
    Bytes component(const Component& c) const;
    Bytes control(const Control& c) const;
    Bytes actionList(const ActionList& a) const;
    void record(std::int16_t id, const Bytes& body, bool positive, std::uint16_t sizeEntry);
    void chainControls();
    void debugMarker() {
        out_.u8(static_cast<std::uint8_t>(cid::kDebugMarker[0]));
        out_.u8(static_cast<std::uint8_t>(cid::kDebugMarker[1]));
    }

    const Driver& d_;
    const WriteOptions& o_;
    Bytes out_;
    // Kept as an offset, not a pointer, because out_ may move its storage while records are
    // appended.
    std::size_t sizeTable_ = 0;
    // Records written so far, which is also the index of the next free entry in the size table.
    std::size_t records_ = 0;
    std::uint64_t blockSize_ = 1;
    // Sums of body sizes, without id words or debug markers. Array areas add their blocks to the
    // positive sum although no body is written for them.
    std::uint32_t positiveBytes_ = 0, negativeBytes_ = 0;
    std::uint16_t positiveCount_ = 0, negativeCount_ = 0;
    // Successor ids by control. A control that is missing here ends its chain and gets 0 as its
    // next id.
    std::unordered_map<const Control*, std::int16_t> nextControl_, nextInComponent_;
    std::unordered_map<const Component*, std::uint16_t> nextSaved_;
};

void Writer::chainControls() {
    const Control* previous = nullptr;
    for (const Control* c : d_.controls) {
        // Links stay out of the driver-wide chain, because control() uses their next field for the
        // id in links.
        if (c->type == cid::kLink) continue;
        if (previous != nullptr) nextControl_[previous] = c->id;
        previous = c;
    }
    // Comparing i + 1 with the size keeps an empty list from wrapping round to a huge bound.
    for (std::size_t i = 0; i + 1 < d_.saved.size(); ++i) nextSaved_[d_.saved[i]] = d_.saved[i + 1]->id;
    for (const Component* comp : d_.components) {
        for (std::size_t i = 0; i + 1 < comp->controls.size(); ++i)
            nextInComponent_[comp->controls[i]] = comp->controls[i + 1]->id;
    }
}

// Fills the fixed part, then appends the variable parts and stores the offset of each one as it is
// reached. Fields with nothing to store keep the 0 from zeros().
Bytes Writer::component(const Component& c) const {
    Bytes r;
    r.zeros(static_cast<std::size_t>(c.bodySize()));
    putU16(r.at(0), cc::kMarker);
    r.at(cc::kType)[0] = c.type;
    r.at(cc::kAlways255)[0] = 255;
    r.at(cc::kValidity)[0] = c.validity;
    if (!c.controls.empty()) putU16(r.at(cc::kFirstControl), static_cast<std::uint16_t>(c.controls.front()->id));
    putU32(r.at(cc::kFlags), c.flags);
    putU16(r.at(cc::kSetList), c.setList);
    putU16(r.at(cc::kGetList), c.getList);
    putU16(r.at(cc::kPanelSetList), c.panelSetList);
    putU16(r.at(cc::kPanelGetList), c.panelGetList);
    if ((c.flags & cid::kSaved) != 0) putU16(r.at(cc::kSavedOffset), c.savedOffset);
    if (const auto it = nextSaved_.find(&c); it != nextSaved_.end()) putU16(r.at(cc::kNextSaved), it->second);
    switch (c.type) {
    case cid::kDiscrete:
    case cid::kInteger: putU16(r.at(cc::kInitial), static_cast<std::uint16_t>(c.initialIndex)); break;
    case cid::kString: putU16(r.at(cc::kMaxLength), static_cast<std::uint16_t>(c.maxLength)); break;
    case cid::kContinuous: putF64(r.at(cc::kContinuousInitial), c.initialReal); break;
    default:
        putU16(r.at(cc::kRows), static_cast<std::uint16_t>(c.rows));
        putU16(r.at(cc::kColumns), static_cast<std::uint16_t>(c.columns));
        putU16(r.at(cc::kArrayArea), c.arrayArea);
        break;
    }
    if (c.type == cid::kInteger) std::memcpy(r.at(cc::kIntegerRange), c.range.data(), c.range.size());
    if (c.type == cid::kContinuous) std::memcpy(r.at(cc::kContinuousRange), c.range.data(), c.range.size());
    // The pool must directly follow the fixed part: the parser has already computed offsets into
    // it as bodySize() plus the length the pool had at that moment.
    r.raw(c.tracePool.data());
    if (c.traced) {
        putU16(r.at(cc::kTraceInfo), static_cast<std::uint16_t>(r.size()));
        for (const ValueRef& v : c.traceInfo) {
            r.u8(v.kind);
            r.u8(0);
            r.u16(v.value);
        }
    }
    if (!c.coupled.empty()) {
        putU16(r.at(cc::kCoupled), static_cast<std::uint16_t>(r.size()));
        for (const std::uint16_t id : c.coupled) r.u16(id);
        // An id of 0 ends the list, as no count is stored.
        r.u16(0);
    }
    if (c.type == cid::kDiscrete) {
        const std::uint16_t first = appendEntries(r, c.values);
        putU16(r.at(cc::kValueNames), first);
    }
    putU16(r.at(cc::kName), static_cast<std::uint16_t>(r.size()));
    r.text(c.name);
    if (c.type == cid::kString) {
        // For a string this field holds the offset of a zeroed buffer, not an index, and the
        // initial text is stored separately behind it. With maxLength 10 the buffer takes 11
        // bytes.
        putU16(r.at(cc::kInitial), static_cast<std::uint16_t>(r.size()));
        r.zeros(static_cast<std::size_t>(c.maxLength) + 1);
        putU16(r.at(cc::kInitialText), static_cast<std::uint16_t>(r.size()));
        r.text(c.initialText);
    }
    return r;
}

Bytes Writer::control(const Control& c) const {
    Bytes r;
    r.zeros(static_cast<std::size_t>(c.bodySize()));
    // Brings in the type-specific fields that the parser wrote straight into body. The common
    // fields are stored over it below, so the copy has to come first, and body must hold at least
    // bodySize() bytes.
    std::memcpy(r.at(ct::kSize), c.body.data() + ct::kSize, r.size() - ct::kSize);
    // Ids are signed but stored in an unsigned word, so an id of -3 becomes 65533.
    auto next = [](const auto& map, const Control* k) {
        const auto it = map.find(k);
        return static_cast<std::uint16_t>(it == map.end() ? 0 : it->second);
    };
    putU16(r.at(ct::kNext), c.type == cid::kLink ? static_cast<std::uint16_t>(c.links) : next(nextControl_, &c));
    putU16(r.at(ct::kNextInComponent), next(nextInComponent_, &c));
    r.at(ct::kType)[0] = c.type;
    if (c.type == cid::kLink) return r;
    putU16(r.at(ct::kNextSibling), static_cast<std::uint16_t>(c.nextSibling));
    putU16(r.at(ct::kParent), static_cast<std::uint16_t>(c.parent != nullptr ? c.parent->id : 0));
    putU16(r.at(ct::kX), static_cast<std::uint16_t>(c.x));
    putU16(r.at(ct::kY), static_cast<std::uint16_t>(c.y));
    putU16(r.at(ct::kWidth), static_cast<std::uint16_t>(c.width));
    putU16(r.at(ct::kHeight), static_cast<std::uint16_t>(c.height));
    putColour(r.at(ct::kBackground), c.background);
    putColour(r.at(ct::kForeground), c.foreground);
    putU16(r.at(ct::kComponent), c.component);
    r.at(ct::kFontWidth)[0] = static_cast<std::uint8_t>(c.fontWidth);
    r.at(ct::kFontHeight)[0] = static_cast<std::uint8_t>(c.fontHeight);
    r.at(ct::kStyle)[0] = c.style;
    putU16(r.at(ct::kHitList), c.hitList);
    putU16(r.at(ct::kUpdateList), c.updateList);
    const std::uint16_t labels = appendEntries(r, c.labels);  // grows r: store after
    putU16(r.at(ct::kLabels), labels);
    if (c.hasText) {
        putU16(r.at(ct::kText), static_cast<std::uint16_t>(r.size()));
        r.text(c.text);
    }
    if (!c.format.empty()) {
        putU16(r.at(ct::kFormat), static_cast<std::uint16_t>(r.size()));
        r.raw(c.format);
    }
    return r;
}

Bytes Writer::actionList(const ActionList& a) const {
    Bytes r;
    r.u16(0);
    const bool named = o_.listNames && !a.name.empty();
    // The name goes behind the code, so its offset is the code length plus the code's start. Ten
    // bytes of code after the two leading words put the name at 14.
    r.u16(named ? static_cast<std::uint16_t>(a.code.size() + cid::kActionCode) : 0);
    r.raw(a.code.data());
    if (named) r.text(a.name);
    return r;
}

// Appends the id and body and enters the size in the table. The size is not stored with the
// record, so table entries and records must stay in the same order.
void Writer::record(std::int16_t id, const Bytes& body, bool positive, std::uint16_t sizeEntry) {
    if (o_.debugMarkers) debugMarker();
    out_.u16(static_cast<std::uint16_t>(id));
    out_.raw(body.data());
    putU16(out_.at(sizeTable_ + 2 * records_++), sizeEntry);
    (positive ? positiveBytes_ : negativeBytes_) += static_cast<std::uint32_t>(body.size());
    ++(positive ? positiveCount_ : negativeCount_);
}

std::vector<std::uint8_t> Writer::run() {
    // Picks the smallest block that lets the largest area be counted in 16 bits. 65535 bytes give
    // a block of 1; 100000 bytes give 99999 / 65535 + 1 = 2, and that area then takes 50000
    // blocks.
    blockSize_ = (d_.largestArea - 1) / 65535 + 1;
    // Has to equal the number of record() calls below, because the table is reserved before the
    // first record and cannot grow afterwards.
    std::size_t count = d_.components.size() + d_.areas.size() + d_.lists.size() + d_.controls.size();
    chainControls();
    out_.zeros(cid::kPreambleSize + cid::kHeaderSize);
    if (o_.debugMarkers) debugMarker();
    sizeTable_ = out_.size();
    out_.zeros(2 * count);

    for (std::size_t i = 0; i < d_.components.size(); ++i) {
        Bytes body = component(*d_.components[i]);
        if (i + 1 < d_.components.size()) putU16(body.at(cc::kNext), d_.components[i + 1]->id);
        record(static_cast<std::int16_t>(d_.components[i]->id), body, true, static_cast<std::uint16_t>(body.size()));
    }
    const std::uint16_t areaCount = static_cast<std::uint16_t>(d_.areas.size());
    for (const ArrayArea& a : d_.areas) {
        const auto blocks = static_cast<std::uint16_t>((a.bytes - 1) / blockSize_ + 1);
        // An area is written as a bare id; its size entry counts blocks where other records give
        // bytes.
        record(static_cast<std::int16_t>(a.id), Bytes(), true, blocks);
        positiveBytes_ += static_cast<std::uint32_t>(blocks * blockSize_);
    }
    std::uint16_t lists = 0, panelLists = 0;
    // Two passes put the lists with positive ids first, so the records counted as positive all
    // come before those counted as negative.
    for (const bool positive : {true, false}) {
        for (const ActionList* a : d_.lists) {
            if ((a->id > 0) != positive) continue;
            const Bytes body = actionList(*a);
            record(a->id, body, positive, static_cast<std::uint16_t>(body.size()));
            ++(positive ? lists : panelLists);
        }
    }
    for (const Control* c : d_.controls) {
        const Bytes body = control(*c);
        record(c->id, body, false, static_cast<std::uint16_t>(body.size()));
    }

    // Pointers into out_ are taken only now that nothing more is appended, since growth could
    // leave them dangling.
    std::uint8_t* p = out_.at(0);
    std::memcpy(p, cid::kMagic, sizeof cid::kMagic);
    p[cid::kPreambleFormat] = cid::kFormat;
    std::memcpy(p + cid::kPreambleVersion, cid::kVersion, sizeof cid::kVersion);
    std::uint8_t* h = out_.at(cid::kPreambleSize);
    namespace ch = cid::header;
    putU32(h + ch::kPositiveBytes, positiveBytes_);
    putU32(h + ch::kNegativeBytes, negativeBytes_);
    putU16(h + ch::kNegativeCount, negativeCount_);
    putU16(h + ch::kPositiveCount, positiveCount_);
    putU16(h + ch::kComponents, static_cast<std::uint16_t>(d_.components.size()));
    putU16(h + ch::kArrayAreas, areaCount);
    putU16(h + ch::kActionLists, lists);
    putU16(h + ch::kPanelLists, panelLists);
    putU16(h + ch::kControls, static_cast<std::uint16_t>(d_.controls.size()));
    if (!d_.components.empty()) putU16(h + ch::kFirstComponent, d_.components.front()->id);
    if (!d_.saved.empty()) putU16(h + ch::kFirstSaved, d_.saved.front()->id);
    // Skips links just as chainControls() does, so the header names the real head of the chain.
    for (const Control* c : d_.controls) {
        if (c->type == cid::kLink) continue;
        putU16(h + ch::kFirstControl, static_cast<std::uint16_t>(c->id));
        break;
    }
    putF64(h + ch::kRevision, d_.revision);
    putU32(h + ch::kFlags, d_.flags);
    auto id = [](const Component* c) { return static_cast<std::uint16_t>(c != nullptr ? c->id : 0); };
    putU16(h + ch::kInitialize, id(d_.initialize));
    putU16(h + ch::kError, id(d_.error));
    putU16(h + ch::kRecall, id(d_.recall));
    putU16(h + ch::kStore, id(d_.store));
    putU16(h + ch::kUpdate, id(d_.update));
    std::memcpy(h + ch::kEndOfLine, d_.endOfLine.data(), std::min<std::size_t>(d_.endOfLine.size(), 2));
    putU16(h + ch::kPrefix, d_.prefixList);
    putU16(h + ch::kSync, id(d_.sync));
    putU16(h + ch::kErrorString, id(d_.errorString));
    putU16(h + ch::kImportLib, d_.importLibList);
    // A block of one byte is stored as 0; larger sizes are stored as they are.
    putU32(h + ch::kBlockSize, blockSize_ == 1 ? 0 : static_cast<std::uint32_t>(blockSize_));
    return std::move(out_.data());
}

}  // namespace

std::vector<std::uint8_t> writeCid(const Driver& driver, const WriteOptions& options) {
    return Writer(driver, options).run();
}

}  // namespace qel::xoidc
