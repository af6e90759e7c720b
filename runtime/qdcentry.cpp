#include "runtime/qdcentry.h"

#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdcerrorstate.h"
#include "runtime/sctext.h"

namespace qel {

void qdcInvalid(const char* text) { errNumberWithStr(630, text); }

void qdcInternal(NamedError which) { errNamed(which); }

#ifdef QDC_RECORD_ERRORS

int qdcEntryDepth = 0;

namespace {

std::int16_t lastNumber = 0;
// A fixed buffer: recording must not allocate, or running out of memory could not be recorded.
char lastText[errorMessageSize];
bool anyRecorded = false;

}  // namespace

void qdcRecordError(int code) {
    lastNumber = static_cast<std::int16_t>(code);
    sc_strncpytobuf(lastText, errorState.errorMessageBuffer, sizeof lastText);
    anyRecorded = true;
    errClear();
}

#endif

}  // namespace qel

#ifdef QDC_RECORD_ERRORS

int16_t qelGetErrorNumber(void) { return qel::lastNumber; }

const char* qelGetErrorString(void) { return qel::anyRecorded ? qel::lastText : nullptr; }

#endif
