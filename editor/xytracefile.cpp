// A trace's settings in a saved graph view.

#include <cstring>

#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"

namespace qel {

void XYTrace::saveToLevel(Stream* writer, int level) {
    const auto n = static_cast<std::int16_t>(level);
    if (!name_.empty()) writer->atPutNameStr(n, "name", name_.c_str());
    writer->atPutName(n, "pen")->putInt(penNumber_)->closeBlock();
    writer->atPutName(n, "lineType")->putInt(lineType_)->closeBlock();
    writer->atPutName(n, "pointType")->putInt(pointType_)->closeBlock();
}

// The types are kept as read: one the driver cannot draw is refused when drawn.
void XYTrace::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "name") == 0)
        name_ = reader->nextArg();
    else if (std::strcmp(keyword, "pen") == 0)
        penNumber(reader->nextInt16());
    else if (std::strcmp(keyword, "color") == 0)
        penNumber(penForDefaultColorValue(reader->nextHex()));
    else if (sc_stricmp(keyword, "lineType") == 0)
        lineType_ = reader->nextInt16();
    else if (sc_stricmp(keyword, "pointType") == 0)
        pointType_ = reader->nextInt16();
    else
        super::getFrom(keyword, reader);
}

}  // namespace qel
