#include "kinds/kindclasses.h"

#include <cstring>

#include "kinds/accumulator.h"
#include "kinds/allocary.h"
#include "kinds/alphanumeric.h"
#include "kinds/beep.h"
#include "kinds/collector.h"
#include "kinds/comparator.h"
#include "kinds/constant.h"
#include "kinds/counter.h"
#include "kinds/declvar.h"
#include "kinds/delay.h"
#include "kinds/do.h"
#include "kinds/enumconst.h"
#include "kinds/forcount.h"
#include "kinds/formula.h"
#include "kinds/fromarray.h"
#include "kinds/fromglob.h"
#include "kinds/fromthru.h"
#include "kinds/gate.h"
#include "kinds/ifelse.h"
#include "kinds/junction.h"
#include "kinds/label.h"
#include "kinds/logalpha.h"
#include "kinds/logsequence.h"
#include "kinds/oncycle.h"
#include "kinds/loopexit.h"
#include "kinds/raiseerror.h"
#include "kinds/recconst.h"
#include "kinds/repeat.h"
#include "kinds/rtclock.h"
#include "kinds/setvalue.h"
#include "kinds/shiftreg.h"
#include "kinds/start.h"
#include "kinds/stop.h"
#include "kinds/stopwatch.h"
#include "kinds/tffile.h"
#include "kinds/tfpipe.h"
#include "kinds/tfstring.h"
#include "kinds/threadexit.h"
#include "kinds/toggle.h"
#include "kinds/toglob.h"
#include "kinds/uxesc.h"
#include "kinds/vecconcat.h"
#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"

namespace qel {

ClassRecord* kindClassNamed(const char* name) {
    ClassRecord* const kinds[] = {
        Break::classRecord(),  Continue::classRecord(), ForCount::classRecord(), FromThru::classRecord(),
        Gate::classRecord(),   IfElse::classRecord(),   Junction::classRecord(), LogSequence::classRecord(), Repeat::classRecord(),
        Start::classRecord(),  Stop::classRecord(),     Do::classRecord(),       ExitThread::classRecord(),
        ExitContext::classRecord(), RaiseError::classRecord(), Delay::classRecord(), OnCycle::classRecord(),
        RootContext::classRecord(), UserFunc::classRecord(),
        Formula::classRecord(), ToGlob::classRecord(), FromGlob::classRecord(), DeclVar::classRecord(),
        FromArray::classRecord(), SetValue::classRecord(),
        Constant::classRecord(), RecConst::classRecord(), Toggle::classRecord(), EnumConst::classRecord(),
        AlphaNumeric::classRecord(), LogAlpha::classRecord(), StopWatch::classRecord(), Beep::classRecord(),
        Label::classRecord(),
        TFFile::classRecord(), FromFile::classRecord(), TFPipe::classRecord(), TFString::classRecord(),
        UXEsc::classRecord(),
        Counter::classRecord(), Accumulator::classRecord(), Collector::classRecord(), AllocAry::classRecord(),
        ShiftReg::classRecord(), Comparator::classRecord(), VecConcat::classRecord(), RTClock::classRecord(),
    };
    for (ClassRecord* cls : kinds)
        if (std::strcmp(cls->className(), name) == 0) return cls;
    return IPFiler::runtimeClassNamed(name);
}

}  // namespace qel
