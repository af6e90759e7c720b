// The main program's own parts of its block in a program file (the ActiveX references
// and the local user functions), and the identifier paths that files name objects by.

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"

namespace qel {

namespace {

// Writes one block of references in three levels: the block at level, its entries one deeper,
// their fields two deeper. An empty list writes nothing, not even the block's name.
void saveRefsToLevel(const std::vector<ActiveXRef>& refs, Stream* writer, int level, const char* block,
                     const char* entry) {
    if (refs.empty()) return;
    const auto at = static_cast<std::int16_t>(level);
    const auto in = static_cast<std::int16_t>(level + 1);
    const auto deeper = static_cast<std::int16_t>(level + 2);
    writer->atPutName(at, block)->newLine();
    std::int32_t number = 0;
    for (const ActiveXRef& ref : refs) {
        // Entries are numbered from 1 in list order. The entry stays open across its fields until
        // closeBlockAt closes it at the same level.
        writer->atPutName(in, entry)->putLong(++number)->newLine();
        writer->atPutNameStr(deeper, "libid", ref.libid.c_str());
        writer->atPutNameStr(deeper, "desc", ref.desc.c_str());
        writer->atPutNameStr(deeper, "filename", ref.filename.c_str());
        writer->atPutName(deeper, "verMajor")->putShort(ref.verMajor)->closeBlock();
        writer->atPutName(deeper, "verMinor")->putShort(ref.verMinor)->closeBlock();
        writer->atPutName(deeper, "lcid")->putHex(ref.lcid)->closeBlock();
        writer->closeBlockAt(in);
    }
    writer->closeBlockAt(at);
}

// A decimal identifier at p, moving p past it; false for none or one too large.
bool readID(const char*& p, std::int32_t& id) {
    // A sign is no digit, so "-1" is refused here.
    if (*p < '0' || *p > '9') return false;
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so the value never outgrows 64 bits before it is refused. For
        // 2147483648 the last digit passes the limit: the answer is false and id keeps its old
        // value.
        if (value > std::numeric_limits<std::int32_t>::max()) return false;
    }
    id = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

// Finds the outermost object first, then goes inward one number at a time. For "F2.4", readID
// takes the 2 and leaves p on the point; function 2 is found, and the loop steps over the point,
// reads 4 and asks that function for its object 4. A null text answers null without a caution.
NPortDevice* RootContext::deviceForIDNumberStr(const char* text) {
    if (!text) return nullptr;
    if (std::strcmp(text, "M") == 0) return this;
    const char* p = text;
    std::int32_t id = 0;
    NPortDevice* reached = nullptr;
    if (*p == 'F') {
        ++p;
        if (readID(p, id))
            for (NPortDevice* function : localFunctions_)
                if (function->IDNumber() == id) reached = function;
    } else if (p[0] && p[1]) {
        // Steps over the "M." of a path such as "M.3.1" to its first number, which is looked up in
        // the program itself.
        p += 2;
        if (readID(p, id)) reached = deviceWithIDNumber(id);
    }
    // Each separator and number steps one context deeper.
    while (reached && *p) {
        ++p;
        auto* inner = dynamic_cast<Context*>(reached);
        // An object that is not a context holds no others, and a path such as "M.3." has no number
        // after its last point. Either makes reached null, which ends the loop and leads to the
        // caution below.
        reached = inner && readID(p, id) ? inner->deviceWithIDNumber(id) : nullptr;
    }
    if (!reached) cautionWithStr("ignoring the object reference '%s': no object has it", text);
    return reached;
}

void RootContext::saveToLevel(Stream* writer, int level) {
    saveRefsToLevel(automationRefs_, writer, level, "automationRefs", "automationRef");
    saveRefsToLevel(controlRefs_, writer, level, "activexControls", "activexControl");
    Context::saveToLevel(writer, level);
}

void RootContext::saveImplementationToLevel(Stream* writer, int level) {
    if (!localFunctions_.empty()) {
        const auto at = static_cast<std::int16_t>(level);
        const auto in = static_cast<std::int16_t>(level + 1);
        writer->atPutName(at, "UserFunctions")->newLine();
        // The counter is written inside the functions' block, so a program without local functions
        // saves none.
        writer->atPutName(in, "nextID")->putLong(nextFuncIDNumber_)->closeBlock();
        for (NPortDevice* function : localFunctions_) {
            writer->atPutName(in, "context")->putLong(function->IDNumber())->newLine();
            function->saveToLevel(writer, level + 2);
            writer->closeBlockAt(in);
        }
        writer->closeBlockAt(at);
    }
    Context::saveImplementationToLevel(writer, level);
}

// Reads the entries of one reference block into a list of its own, cautions about each, then puts
// that list in place of the one kept before. The name given is both the keyword expected of each
// entry and the choice between the two lists.
void RootContext::getTypeLibInfoFromName(Stream* reader, const char* name) {
    const std::string entry = name;
    std::vector<ActiveXRef> refs;
    while (const char* keyword = reader->nextKey()) {
        if (entry != keyword) {
            cautionWithIntWithStr("line %d: ignoring unknown keyword '%s'", reader->keyLineNumber(), keyword);
            // Skips the unknown block to its end, so that reading goes on with the next entry.
            reader->findClosure();
            continue;
        }
        // The entry's number is read past and not kept: saving numbers the entries afresh.
        reader->nextInt32();
        ActiveXRef& ref = refs.emplace_back();
        while (const char* word = reader->nextKey()) {
            const std::string key = word;
            if (key == "libid")
                ref.libid = reader->nextArg();
            else if (key == "desc")
                ref.desc = reader->nextArg();
            else if (key == "filename")
                ref.filename = reader->nextArg();
            else if (key == "verMajor")
                ref.verMajor = reader->nextInt16();
            else if (key == "verMinor")
                ref.verMinor = reader->nextInt16();
            else if (key == "lcid")
                ref.lcid = reader->nextHex();
            else
                cautionWithIntWithStr("line %d: ignoring unknown keyword '%s'", reader->keyLineNumber(), key.c_str());
            // Each field is closed here, known or not; the call after the loop closes the entry
            // itself.
            reader->findClosure();
        }
        reader->findClosure();
    }
    // No type library loads on this system: each reference is named in a caution and
    // kept for the next save.
    for (const ActiveXRef& ref : refs) {
        // The detail lines are added before caution is called, once for each reference. Versions 1
        // and 2 give "Version 1.2".
        errAddCautionInfo(ref.desc.c_str());
        errAddCautionInfo(("Version " + std::to_string(ref.verMajor) + "." + std::to_string(ref.verMinor)).c_str());
        errAddCautionInfo("");
        errAddCautionInfo("Verify you have the required ActiveX");
        errAddCautionInfo("component properly installed on this system.");
        caution("Could not load the following ActiveX reference:");
    }
    // Any name other than that of the control entries selects the automation list.
    auto& kept = sc_strieq(name, "activexControl") ? controlRefs_ : automationRefs_;
    kept = std::move(refs);
}

}  // namespace qel
