/*
 * Looks up a host, port and mode in one list before making a stream, so equal requests get the
 * same object. A new stream receives a FarPeer as its back end at once, but nothing here connects
 * it. The list holds plain pointers, and closeAndRemovePaths is what frees them.
 */
#include "textio/sockstrm.h"

#include <vector>

#include "runtime/classrecord.h"
#include "runtime/sctext.h"
#include "textio/farpeer.h"

namespace qel {

QEL_DEFINE_CLASS(SockStrm, nullptr);

namespace {

// Main thread only, as every stream is.
std::vector<SockStrm*>& recorded() {
    static std::vector<SockStrm*> streams;
    return streams;
}

}  // namespace

Object* SockStrm::initialize() {
    super::initialize();
    streamType(SocketStream);
    return this;
}

SockStrm* SockStrm::socketAt(const char* host, std::uint16_t port, std::int32_t mode) {
    const char* wanted = host ? host : "";
    for (SockStrm* s : recorded())
        if (s->port_ == port && s->mode_ == mode && sc_strieq(s->host_.c_str(), wanted)) return s;
    auto* made = SockStrm::new_();
    made->openSocket();
    made->host_ = wanted;
    made->port_ = port;
    made->mode_ = mode;
    recorded().push_back(made);
    return made;
}

void SockStrm::closeAndRemovePaths() {
    std::vector<SockStrm*> streams;
    // The swap empties the list before the first free, so a lookup made meanwhile cannot return a
    // stream that is going away.
    streams.swap(recorded());
    for (SockStrm* s : streams) s->free();
}

SockStrm* SockStrm::openSocket() {
    if (!backEnd()) socket(FarPeer::new_());
    else streamType(SocketStream);
    return this;
}

FarPeer* SockStrm::endpoint() const { return dynamic_cast<FarPeer*>(backEnd()); }

}  // namespace qel
