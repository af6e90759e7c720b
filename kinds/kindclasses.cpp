/*
 * Finds a model class by name in a table that the preprocessor builds from the rows of
 * model/kinds.def. Each row marked built turns into a call of that class's classRecord(), which is
 * why the header of every such class has to be included above. The table is filled on the first
 * call and only searched after that.
 */
#include "kinds/kindclasses.h"

#include <cstring>

#include "kinds/accumulator.h"
#include "kinds/allocary.h"
#include "kinds/arbwavegen.h"
#include "kinds/alphanumeric.h"
#include "kinds/beep.h"
#include "kinds/bivarregr.h"
#include "kinds/callfunc.h"
#include "kinds/chanlog.h"
#include "kinds/collector.h"
#include "kinds/comcontrol.h"
#include "kinds/comparator.h"
#include "kinds/confirm.h"
#include "kinds/constant.h"
#include "kinds/counter.h"
#include "kinds/dde.h"
#include "kinds/declvar.h"
#include "kinds/deletelib.h"
#include "kinds/devevent.h"
#include "kinds/dlistbox.h"
#include "kinds/delay.h"
#include "kinds/demux.h"
#include "kinds/delglob.h"
#include "kinds/do.h"
#include "kinds/enumconst.h"
#include "kinds/fileselect.h"
#include "kinds/forcount.h"
#include "kinds/formula.h"
#include "kinds/fromarray.h"
#include "kinds/fromglob.h"
#include "kinds/fromthru.h"
#include "kinds/gate.h"
#include "kinds/ifelse.h"
#include "kinds/idnport.h"
#include "kinds/importlib.h"
#include "kinds/inputdlg.h"
#include "kinds/internals.h"
#include "kinds/intfevent.h"
#include "kinds/junction.h"
#include "kinds/label.h"
#include "kinds/logalpha.h"
#include "kinds/logsequence.h"
#include "kinds/loopexit.h"
#include "kinds/mappings.h"
#include "kinds/mintftrans.h"
#include "kinds/miodevice.h"
#include "kinds/msgbox.h"
#include "kinds/multidev.h"
#include "kinds/note.h"
#include "kinds/numberbuild.h"
#include "kinds/picture.h"
#include "kinds/plug.h"
#include "kinds/oncycle.h"
#include "kinds/pcesc.h"
#include "kinds/random.h"
#include "kinds/raiseerror.h"
#include "kinds/recconst.h"
#include "kinds/recordbuild.h"
#include "kinds/repeat.h"
#include "kinds/rtclock.h"
#include "kinds/samplehold.h"
#include "kinds/setvalue.h"
#include "kinds/slider.h"
#include "kinds/shiftreg.h"
#include "kinds/slidingcoll.h"
#include "kinds/signalbuild.h"
#include "kinds/sequencer.h"
#include "kinds/start.h"
#include "kinds/statevec.h"
#include "kinds/stop.h"
#include "kinds/stopwatch.h"
#include "kinds/tfdataset.h"
#include "kinds/tffile.h"
#include "kinds/tfpipe.h"
#include "kinds/tfnpipe.h"
#include "kinds/tfsock.h"
#include "kinds/tfstring.h"
#include "kinds/toprinter.h"
#include "kinds/toarray.h"
#include "kinds/threadexit.h"
#include "kinds/toggle.h"
#include "kinds/toglob.h"
#include "kinds/uxesc.h"
#include "kinds/vfuncgen.h"
#include "kinds/vnoisegen.h"
#include "kinds/vpulsegen.h"
#include "kinds/vecconcat.h"
#include "kinds/xygraphdev.h"
#include "kinds/xymondev.h"
#include "kinds/coloralarm.h"
#include "kinds/meter.h"
#include "kinds/thermometer.h"
#include "model/context.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"

namespace qel {

// The name must not be nil, as it goes straight to strcmp, and it has to match className()
// exactly, including case.
ClassRecord* kindClassNamed(const char* name) {
// The comma belongs to the macro, so a row adds either a whole element or nothing: built(Label)
// gives "Label::classRecord()," with its separator.
#define built(X) X::classRecord(),
// Expands to nothing, so a planned class needs no header here and its name is answered with nil.
#define planned(X)
#define noClass
// Keeps the fourth argument alone and drops the other nine, so a row must have exactly ten. The
// macros are undefined after the table, leaving the names free for another reading of the rows.
#define QEL_KIND(keyword, menuName, helpName, model, carrier, icon, panel, detail, optMask, rangeLoop) model
    // A class of several rows is listed once per row; the first match answers.
    static ClassRecord* const kinds[] = {
#include "model/kinds.def"
    };
#undef QEL_KIND
#undef noClass
#undef planned
#undef built
    // A linear search is enough to make repeated rows harmless, since they hold the same record.
    for (ClassRecord* cls : kinds)
        if (std::strcmp(cls->className(), name) == 0) return cls;
    return nullptr;
}

}  // namespace qel
