/*
 * Gives the base channel its failing answers: both reads and the write are left to subclasses, and
 * delete_ raises 313 unless a channel has something to remove.
 */
#include "textio/streamchannel.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(StreamChannel, nullptr);

int StreamChannel::getTextIntoCountTermChar(char*, int, int) { subclassResponsibility("getTextInto:count:termChar:"); }

int StreamChannel::getBytesIntoCount(void*, int) { subclassResponsibility("getBytesInto:count:"); }

void StreamChannel::putBytesCount(const void*, int) { subclassResponsibility("putBytes:count:"); }

void StreamChannel::delete_() { errorNumberWithStrWithStr(313, "DELETE", " on this I/O path"); }

}  // namespace qel
