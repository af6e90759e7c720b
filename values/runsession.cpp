/*
 * Holds the process's own session and the pointer to the one in force, which nested scopes swap
 * and put back in reverse order.
 */
#include "values/runsession.h"

namespace qel {

namespace {

constinit RunSession process;

}  // namespace

constinit RunSession* theRunSessionInForce = &process;

RunSession& processSession() { return process; }

RunSessionScope::RunSessionScope(RunSession& session) : previous_(theRunSessionInForce) {
    // Compared before the pointer moves, since afterwards the two would be equal.
    if (&session != theRunSessionInForce) parked_.emplace();
    theRunSessionInForce = &session;
}

RunSessionScope::~RunSessionScope() { theRunSessionInForce = previous_; }

}  // namespace qel
