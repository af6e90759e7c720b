/*
 * Makes labelled views and logs each drawing hook as one "hook label region" line for tests to
 * compare as text.
 */
#include "toolkit/tests/logview.h"

#include "runtime/classrecord.h"
#include "toolkit/tests/recordingdriver.h"

namespace qel {

QEL_DEFINE_CLASS(LogView, nullptr);

LogView* LogView::make(const char* label, PackedPoint origin, PackedPoint extent, bool opaque) {
    auto* v = LogView::new_();
    v->label = label;
    v->opaque = opaque;
    v->outsideOrigin(origin);
    v->outsideExtent(extent);
    return v;
}

// The driver must be a RecordingDriver, as the cast is not checked.
void LogView::note(DispDriver& d, const char* hook, Region* region) {
    static_cast<RecordingDriver&>(d).log.push_back(std::string(hook) + " " + label + " " +
                                                   RecordingDriver::text(region));
}

}  // namespace qel
