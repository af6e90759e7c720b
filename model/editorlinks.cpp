/*
 * Holds the one set of links, made on first use.
 */
#include "model/editorlinks.h"

namespace qel {

EditorLinks& editorLinks() {
    static EditorLinks links;
    return links;
}

}  // namespace qel
