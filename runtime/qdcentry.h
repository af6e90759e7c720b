#pragma once

// The two error modes of the data-container core. The same sources build twice:
// inside the environment a failing function raises its numbered error; built with
// QDC_RECORD_ERRORS (client library, service manager) the outermost qdc function
// records the error (qelGetErrorNumber, qelGetErrorString) and answers its error
// result. Raises inside nested qdc calls pass through to that outermost one, so a
// caller never goes on with a half-done inner result.

#include <cstdint>

#include "runtime/escapeframe.h"

namespace qel {

enum class NamedError : std::uint16_t;

#ifdef QDC_RECORD_ERRORS
extern int qdcEntryDepth;
void qdcRecordError(int code);

class QdcEntryScope {
public:
    QdcEntryScope() { ++qdcEntryDepth; }
    ~QdcEntryScope() { --qdcEntryDepth; }
    QdcEntryScope(const QdcEntryScope&) = delete;
    QdcEntryScope& operator=(const QdcEntryScope&) = delete;
};
#endif

// Runs the body of a qdc function; in record mode a raise answers onError.
template <class R, class Body>
R qdcEntry(R onError, Body&& body) {
#ifdef QDC_RECORD_ERRORS
    if (qdcEntryDepth > 0) return body();
    QdcEntryScope scope;
    R result = onError;
    escGuard([&] { result = body(); }, [](int code) { qdcRecordError(code); });
    return result;
#else
    (void)onError;
    return body();
#endif
}

// The same for functions that answer 0 or the error number.
template <class Body>
std::int32_t qdcStatus(Body&& body) {
#ifdef QDC_RECORD_ERRORS
    if (qdcEntryDepth > 0) return body();
    QdcEntryScope scope;
    std::int32_t result = 0;
    escGuard([&] { result = body(); },
             [&](int code) {
                 qdcRecordError(code);
                 result = code;
             });
    return result;
#else
    return body();
#endif
}

// The errors every part of the core raises.
[[noreturn]] void qdcInvalid(const char* text);   // 630
[[noreturn]] void qdcInternal(NamedError which);  // an internal row

}  // namespace qel
