#include "values/runsession.h"

namespace qel {

namespace {

constinit RunSession process;
constinit RunSession* inForce = &process;

}  // namespace

RunSession& runSession() { return *inForce; }

RunSession& processSession() { return process; }

RunSessionScope::RunSessionScope(RunSession& session) : previous_(inForce) {
    if (&session != inForce) parked_.emplace();
    inForce = &session;
}

RunSessionScope::~RunSessionScope() { inForce = previous_; }

}  // namespace qel
