// The error state of libqapi and the entry guard every public function runs through.

#include <cstdio>
#include <string>

#include "client/qapiinternal.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/quietruntime.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel::qapi {

namespace {

// Keeps the last error of the library and turns raised errors into return codes. An entry point's
// body runs in runGuarded, where fail or a runtime call may raise; the handler copies number and
// message into one record shared by the whole process, which the qelGetError functions read later.
// The request and reply helpers sit on the same path: statusToError converts a remote status into
// such a raise. A successful call leaves the record as it was, so callers should look at it only
// after a failure.
struct ErrorRecord {
    short number = 0;
    std::string text;
    bool noisy = false;
};

ErrorRecord& current() {
    static ErrorRecord record;
    return record;
}

void record(int n) {
    ErrorRecord& r = current();
    r.number = static_cast<short>(n);
    // The text must be copied before errClear below resets the runtime's error state.
    r.text = errorState.errorMessageBuffer;
    if (r.noisy) {
        std::fprintf(stderr, "\nQEL ERROR: number = %d\n", n);
        std::fprintf(stderr, "         : moreInfo = '%s'\n", "");
        std::fprintf(stderr, "         : msg = '%s'\n\n", r.text.c_str());
    }
    errClear();
}

}  // namespace

// The body arrives as a plain function and a context pointer, which lets the guarded template stay
// a thin wrapper around this one routine. The result is 0 unless the body raised.
long runGuarded(void (*call)(void*), void* context) {
    startQuietRuntime();
    long code = 0;
    escGuard([&] { call(context); },
             [&](int raised) {
                 record(raised);
                 code = raised;
             });
    return code;
}

void fail(int n, const char* a, const char* b, const char* c) { errNumberWithStrStrStr(n, a ? a : "", b ? b : "", c ? c : ""); }

std::int32_t tagOf(const void* handle) {
    // For example, a handle at 0x7f12a4c0de10 gets the tag 0xa4c0de10, reinterpreted as a signed
    // number.
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(handle) & 0xffffffffu);
}

NetMsg* newRequest(std::int32_t code, std::int32_t tag) {
    return NetMsg::new_()->msgCode(code)->msgStatus(+RemoteStatus::noStatus)->client(tag);
}

NetMsg* replyFor(ComLink* link, std::int32_t tag, const char* what, const std::string& host) {
    NetMsg* reply = link->receivedForWithID(tag);
    if (!reply) fail(862, what, host.c_str());
    return reply;
}

// The cases need no break because fail does not return. The reply stays the caller's to free.
void statusToError(NetMsg* reply, const char* service, const std::string& host) {
    const auto lineOf = [](std::string text) {
        if (!text.empty()) text.pop_back();  // its line break
        return text;
    };
    auto readText = [&] {
        OwnedBlock<char> text(reply->nextText());
        return std::string(text.get());
    };
    switch (reply->msgStatus()) {
    case +RemoteStatus::success: return;
    case +RemoteStatus::trappedError: {
        const std::string text = lineOf(readText());
        // The text is taken off the reply first, but a fatal error is reported as 855 without it.
        if (reply->msgCode() == +RemoteCode::fatalError) fail(855);
        fail(869, service, host.c_str(), text.c_str());
    }
    case +RemoteStatus::serviceNotFound: fail(863, service, host.c_str());
    case +RemoteStatus::serviceNotStarted: fail(864, service, host.c_str());
    case +RemoteStatus::authenticationFailed: {
        const char* user = std::getenv("USER");
        fail(868, user ? user : "unknown user", host.c_str());
    }
    case +RemoteStatus::entrypointNotFound: fail(867, service);
    case +RemoteStatus::entrypointFailed: {
        // Two texts follow here, the function's name and then the message, and they must be read
        // in that order.
        const std::string function = readText();
        const std::string text = lineOf(readText());
        if (reply->msgCode() == +RemoteCode::fatalError) fail(855);
        fail(869, function.c_str(), host.c_str(), text.c_str());
    }
    case +RemoteStatus::debugTerminated: fail(871);
    default: errNamed(NamedError::unknownStatus);
    }
}

}  // namespace qel::qapi

using namespace qel::qapi;

extern "C" {

short qelGetErrorNumber(void) { return current().number; }
// The pointer leads into the record's string, so it is good only until another error is recorded;
// callers that keep the text must copy it.
const char* qelGetErrorString(void) { return current().text.c_str(); }
void qelSetNoisyError(void) { current().noisy = true; }
void qelSetQuietError(void) { current().noisy = false; }

const char* qdcStrForType(long kind) {
    // The index is the container kind that qdcKindOf produces: 4 gives "Real64", while 16 or -1
    // falls back to the undefined text.
    static const char* const names[] = {"Any",     "Type Not Defined", "Int32", "Type Not Defined", "Real64", "Complex",
                                        "PComplex", "Text",            "Nil",   "Type Not Defined", "Coord",  "Enum",
                                        "Record",  "Type Not Defined", "Waveform", "Spectrum"};
    return kind >= 0 && kind < 16 ? names[kind] : "Type Not Defined";
}

const char* qdcStrForShape(long shape) {
    static const char* const names[] = {"Scalar", "1d Array", "2d Array", "3d Arrary", "Array", "Any"};
    return shape >= 0 && shape < 6 ? names[shape] : "Any";
}

short* qrpcGetVersion(void) {
    // The caller gets the static array itself and must not free it.
    static short version[2] = {1, 1};
    return version;
}

}  // extern "C"
