// The wire form of a value inside a remote-call message.

#include <cstdio>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "values/container.h"
#include "values/conutilswire.h"
#include "values/netmsg.h"

namespace qel {

// Writes the object type 1, then the type description, then the data. The order is the format:
// deserialize reads the parts back in the same sequence.
Container* Container::serialize(NetMsg* msg) {
    if (!msg) raiseNamed(this, NamedError::undefinedBuffer);
    msg->appendInt32(1);
    conSerializeType(msg, vsp());
    conSerializeData(msg, rawBits(), vsp());
    return this;
}

// Both version checks come before the first read, so a message of another version is not
// interpreted. A null message or a null handle answers null instead of raising.
Container* Container::deserialize(NetMsg* msg) {
    if (!msg) return nullptr;
    ClassRecord* self = classRecord();
    if (msg->version() < NetMsg::currentVersion)
        raiseNamed(self, NamedError::wireVersionTooOld);
    if (msg->version() > NetMsg::currentVersion) raiseNamed(self, NamedError::wireVersionTooNew);
    if (msg->nextInt32() != 1) raiseNamed(self, NamedError::wireObjectTypeUnknown);
    QdcPtr handle(conDeserializeHandle(msg));
    if (!handle) return nullptr;
    if (!ClassFor(handle->vs)) {
        char line[80];
        std::snprintf(line, sizeof line, "No value class for %s values", qdcTypeName(handle->vs));
        errAddInfo(line);
        self->errorNumberWithStr(997, "Sorry, feature is under construction");
    }
    // The wrapper is handed the handle only now; until the class lookup has succeeded, QdcPtr owns
    // it.
    return makeContainerWrapperFor(handle.release());
}

}  // namespace qel
