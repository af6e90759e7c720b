// The wire form of a value inside a remote-call message.

#include <cstdio>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "values/container.h"
#include "values/conutilswire.h"
#include "values/netmsg.h"

namespace qel {

Container* Container::serialize(NetMsg* msg) {
    if (!msg) errorNumberWithStr(999, "undefined buffer");
    msg->appendInt32(1);
    conSerializeType(msg, vsp());
    conSerializeData(msg, rawBits(), vsp());
    return this;
}

Container* Container::deserialize(NetMsg* msg) {
    if (!msg) return nullptr;
    ClassRecord* self = classRecord();
    if (msg->version() < NetMsg::currentVersion)
        self->errorNumberWithStrWithStr(999, "bad version number ", "NEED TO FIX THIS");
    if (msg->version() > NetMsg::currentVersion) self->errorNumberWithStr(999, "Should have crashed in NetMsg");
    if (msg->nextInt32() != 1) self->errorNumberWithStr(999, "unknown object type");
    QdcPtr handle(conDeserializeHandle(msg));
    if (!handle) return nullptr;
    if (!ClassFor(handle->vs)) {
        char line[80];
        std::snprintf(line, sizeof line, "No value class for %s values", qdcTypeName(handle->vs));
        errAddInfo(line);
        self->errorNumberWithStr(997, "Sorry, feature is under construction");
    }
    return makeContainerWrapperFor(handle.release());
}

}  // namespace qel
