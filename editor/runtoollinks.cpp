/*
 * Keeps one program-wide table of links, built on first use.
 */
#include "editor/runtoollinks.h"

namespace qel {

RunToolLinks& runToolLinks() {
    static RunToolLinks links;
    return links;
}

}  // namespace qel
