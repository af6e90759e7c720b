/*
 * Looks a class up by name, first among the frame and view classes and then among the kinds' own
 * classes. The first list comes from model/kinds.def, expanded through macros that turn each built
 * class into its record. It is put together once, on the first call, and later calls only search
 * it.
 */
#include "editor/viewclasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/buildviews.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/formulaviews.h"
#include "editor/iconview.h"
#include "editor/idincrview.h"
#include "editor/idstatevw.h"
#include "editor/kindvalueviews.h"
#include "editor/labeledfieldsview.h"
#include "editor/numdimsview.h"
#include "editor/pallocary.h"
#include "editor/pcall.h"
#include "editor/pcomcontrol.h"
#include "editor/pcomparator.h"
#include "editor/pconstant.h"
#include "editor/pdeclvar.h"
#include "editor/pdde.h"
#include "editor/pdelete.h"
#include "editor/pdelglob.h"
#include "editor/pdlistbox.h"
#include "editor/penumconst.h"
#include "editor/panelview.h"
#include "editor/pchanlog.h"
#include "editor/pdevevent.h"
#include "editor/pcollector.h"
#include "editor/pconfirm.h"
#include "editor/pfileselect.h"
#include "editor/pformula.h"
#include "editor/pshellesc.h"
#include "editor/pimport.h"
#include "editor/pindicators.h"
#include "editor/pinputdlg.h"
#include "editor/pknob.h"
#include "editor/pmsgbox.h"
#include "editor/pnote.h"
#include "editor/ppicture.h"
#include "editor/psequencer.h"
#include "editor/pslider.h"
#include "editor/pstart.h"
#include "editor/precconst.h"
#include "editor/ptabvg.h"
#include "editor/pplug.h"
#include "editor/pintfevent.h"
#include "editor/pintftrans.h"
#include "editor/piodevice.h"
#include "editor/piopath.h"
#include "editor/piostreamviews.h"
#include "editor/ptextdisplay.h"
#include "editor/ptfdataset.h"
#include "editor/ptffile.h"
#include "editor/ptfnpipe.h"
#include "editor/ptfsock.h"
#include "editor/ptofunc.h"
#include "editor/ptoglob.h"
#include "editor/ptoggle.h"
#include "editor/xygraphview.h"
#include "editor/rootcarrier.h"
#include "editor/sourceviews.h"
#include "editor/uocarrier.h"
#include "kinds/kindclasses.h"
#include "runtime/classrecord.h"

namespace qel {

ClassRecord* viewClassNamed(const char* name) {
// A built class expands to its record and a comma, while planned and noClass expand to nothing. A
// row with one built class and three planned ones therefore adds one element, and a planned class
// needs no declaration or header here.
#define built(X) X::classRecord(),
#define planned(X)
#define noClass
// Keeps the four frame and view columns of a row and drops the rest. No commas stand between them,
// since each built class brings its own. The model column is left out because kindClassNamed
// answers for the model classes.
#define QEL_KIND(keyword, menuName, helpName, model, carrier, icon, panel, detail, optMask, rangeLoop) \
    carrier icon panel detail
    // Most rows share their frame and icon view: each class is kept once. PTabVG is the
    // open view of an object no row describes.
    static const std::vector<ClassRecord*> views = [] {
        std::vector<ClassRecord*> unique;
        for (ClassRecord* cls : {
#include "model/kinds.def"
             // Follows the last row's trailing comma and closes the list.
             PTabVG::classRecord()})
            if (std::find(unique.begin(), unique.end(), cls) == unique.end()) unique.push_back(cls);
        return unique;
    }();
#undef QEL_KIND
#undef noClass
#undef planned
#undef built
    // An exact match that heeds case. The view classes are searched first, so one of them wins
    // over a kind's class of the same name.
    for (ClassRecord* cls : views)
        if (std::strcmp(cls->className(), name) == 0) return cls;
    return kindClassNamed(name);
}

}  // namespace qel
