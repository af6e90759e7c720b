/*
 * Writes structured replies into a NetMsg and reads them back. Each append function has a reader
 * that takes the same fields in the same order, and no field tags are written, so both sides must
 * change together. A list is an int32 count followed by its items; the readers size a vector from
 * readCount and then fill it in place.
 */
#include "runtime/namederrors.h"
#include "textio/remotereplies.h"

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "values/netmsg.h"

namespace qel {

namespace {

void appendTexts(NetMsg* msg, const std::vector<std::string>& texts) {
    msg->appendInt32(static_cast<std::int32_t>(texts.size()));
    for (const std::string& t : texts) msg->appendText(t.c_str());
}

std::vector<std::string> readTexts(NetMsg* msg) {
    std::vector<std::string> texts(static_cast<std::size_t>(readCount(msg)));
    for (std::string& t : texts) t = readText(msg);
    return texts;
}

// Each pin goes as name, type and shape, the order readPins relies on.
void appendPins(NetMsg* msg, const std::vector<RemotePin>& pins) {
    msg->appendInt32(static_cast<std::int32_t>(pins.size()));
    for (const RemotePin& p : pins) msg->appendText(p.name.c_str())->appendInt32(p.type)->appendInt32(p.shape);
}

std::vector<RemotePin> readPins(NetMsg* msg) {
    std::vector<RemotePin> pins(static_cast<std::size_t>(readCount(msg)));
    for (RemotePin& p : pins) {
        p.name = readText(msg);
        p.type = msg->nextInt32();
        p.shape = msg->nextInt32();
    }
    return pins;
}

}  // namespace

std::int32_t readCount(NetMsg* msg) {
    const std::int32_t n = msg->nextInt32();
    // With 12 bytes left, a count of 12 passes and 13 raises. The negative test also protects the
    // callers' casts to size_t, where -1 would become a huge size.
    if (n < 0 || n > msg->remaining()) errNamed(NamedError::outOfBufferSpace);
    return n;
}

std::string readText(NetMsg* msg) {
    // The owner keeps the block until its characters are copied into the result.
    OwnedBlock<char> text(msg->nextText());
    return text.get();
}

void appendLibraryDescription(NetMsg* msg, const std::vector<RemoteFunctionInfo>& functions) {
    msg->appendInt32(static_cast<std::int32_t>(functions.size()));
    for (const RemoteFunctionInfo& f : functions) {
        msg->appendText(f.name.c_str());
        appendTexts(msg, f.description);
        msg->appendInt32(f.id);
        appendPins(msg, f.inputs);
        appendPins(msg, f.outputs);
    }
}

std::vector<RemoteFunctionInfo> readLibraryDescription(NetMsg* msg) {
    // A count of zero gives an empty vector and reads nothing further.
    std::vector<RemoteFunctionInfo> functions(static_cast<std::size_t>(readCount(msg)));
    for (RemoteFunctionInfo& f : functions) {
        f.name = readText(msg);
        f.description = readTexts(msg);
        f.id = msg->nextInt32();
        f.inputs = readPins(msg);
        f.outputs = readPins(msg);
    }
    return functions;
}

void appendErrorReport(NetMsg* msg, const RemoteErrorReport& report, bool withFunctionName) {
    if (withFunctionName) msg->appendText(report.functionName.c_str());
    msg->appendText(report.text.c_str());
    appendTexts(msg, report.info);
}

// The flag must equal the one used for writing, because the message does not record it; a mismatch
// would take the text for the function name, or the name for the text.
RemoteErrorReport readErrorReport(NetMsg* msg, bool withFunctionName) {
    RemoteErrorReport report;
    if (withFunctionName) report.functionName = readText(msg);
    report.text = readText(msg);
    report.info = readTexts(msg);
    return report;
}

}  // namespace qel
