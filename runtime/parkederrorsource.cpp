/*
 * Keeps a stack of set-aside error sources, threaded through the live ParkedErrorSource objects
 * themselves. The constructor pushes and empties the current source, the destructor pops and
 * decides which source survives, and forgetErrorSource walks the chain. The objects must therefore
 * end in reverse order of their creation.
 */
#include "runtime/parkederrorsource.h"

#include <exception>

#include "runtime/sctext.h"

namespace qel {

namespace {

// The innermost parked source; scopes nest, so each ends before the one it parked in.
ParkedErrorSource* innermostParked = nullptr;

}  // namespace

ParkedErrorSource::ParkedErrorSource()
    : source_(errorState.errorSource), raisesUnderway_(std::uncaught_exceptions()), outer_(innermostParked) {
    sc_strncpytobuf(className_, errorState.errorSourceClassName, errorSourceNameSize);
    errorState.errorSource = nullptr;
    innermostParked = this;
}

ParkedErrorSource::~ParkedErrorSource() {
    innermostParked = outer_;
    // Counts are compared because parking may happen while a raise already unwinds: parked at 1, a
    // normal end still sees 1.
    const bool raiseLeaves = std::uncaught_exceptions() > raisesUnderway_;
    if (raiseLeaves && errorState.errorSource) return;
    errorState.errorSource = source_;
    sc_strncpytobuf(errorState.errorSourceClassName, className_, errorSourceNameSize);
}

void forgetErrorSource(const Object* freed) {
    if (errorState.errorSource == freed) errorState.errorSource = nullptr;
    for (ParkedErrorSource* parked = innermostParked; parked; parked = parked->outer_)
        if (parked->source_ == freed) parked->source_ = nullptr;
}

}  // namespace qel
