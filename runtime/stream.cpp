#include "runtime/stream.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Stream, nullptr,
                 QEL_METHOD("nextKey", &Stream::nextKey),
                 QEL_METHOD("findClosure", &Stream::findClosure));

const char* Stream::nextKey() { subclassResponsibility("nextKey"); }

void Stream::findClosure() { subclassResponsibility("findClosure"); }

}  // namespace qel
