#pragma once

// Resolution of a font table's face name to an installed TrueType face through
// fontconfig. The faces of the default table and the usual serif face map to
// metric-compatible families when the named ones are not installed, so that text
// keeps the widths that saved layouts were made with.

#include <string>

namespace qel {

struct TrueTypeFace {
    std::string family;  // family of the face found
    std::string file;    // its font file; empty when no TrueType face is installed
    int index = 0;       // face within the file
    bool bold = false;
    bool italic = false;
};

// The installed TrueType face nearest to a face name and style.
TrueTypeFace trueTypeFaceFor(const char* face, bool bold, bool italic);

// The family that stands in for a face when the face itself is missing; nil for none.
const char* metricCompatibleFamily(const char* face);

// The faces that have a metric-compatible stand-in, null-terminated.
const char* const* facesWithStandIns();

}  // namespace qel
