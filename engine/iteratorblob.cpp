#include "engine/blobkinds.h"

namespace qel {

// The body only; the loop or junction instructions around it come with guard assignment.
Blob* IteratorBlob::genPCodeInto(PCode& code) { return genPCodeFromChildrenInto(code); }

}  // namespace qel
