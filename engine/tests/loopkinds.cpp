#include "engine/tests/loopkinds.h"

#include <string_view>

#include "model/ipfiler.h"
#include "runtime/classrecord.h"

namespace qel::loopkinds {

QEL_DEFINE_CLASS(ForCount, nullptr);
QEL_DEFINE_CLASS(FromThru, nullptr);
QEL_DEFINE_CLASS(LogSequence, nullptr);
QEL_DEFINE_CLASS(Repeat, nullptr);
QEL_DEFINE_CLASS(OnCycle, nullptr);
QEL_DEFINE_CLASS(CountDown, nullptr);

namespace {

// CountDown is left out on purpose of the names answered here, so the table never leads to it; an
// unlisted name gives null.
ClassRecord* loopKindNamed(const char* name) {
    const std::string_view n = name;
    if (n == "ForCount") return ForCount::classRecord();
    if (n == "FromThru") return FromThru::classRecord();
    if (n == "LogSequence") return LogSequence::classRecord();
    if (n == "Repeat") return Repeat::classRecord();
    if (n == "OnCycle") return OnCycle::classRecord();
    return nullptr;
}

}  // namespace

Bound::Bound() { IPFiler::bindClasses(loopKindNamed); }
// Unbinding names no particular instance, so keep one Bound alive at a time: the first to go ends
// the binding for all.
Bound::~Bound() { IPFiler::unbindClasses(); }

}  // namespace qel::loopkinds
