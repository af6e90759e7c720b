#pragma once

// Graph views over graphs with two trace inputs, written and read as a program file
// holds them.

#include <string>

#include "editor/tests/frametesting.h"
#include "editor/xygraphview.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"

namespace qel {

class GraphViewTest : public CautionFrameTest {
protected:
    // A view of 320 by 240 over a new graph in mode, with scales in all.
    XYGraphView* view(GraphMode mode = rectangularMode, int scales = 1) {
        auto* g = static_cast<XYMonDev*>(XYMonDev::new_());
        g->changeGraphModeTo(mode, "Graph");
        g->addDataInputAt(g->nextInputName(), 1);
        g->addDataInputAt(g->nextInputName(), 2);
        made.push_back(g);
        auto* v = static_cast<XYGraphView*>(XYGraphView::new_());
        v->model(g);
        v->outsideOrigin({0, 0});
        v->outsideExtent({320, 240});
        for (int i = 1; i < scales; ++i) v->addScale();
        made.push_back(v);
        return v;
    }
    // Shown on the driver, both traces fed the four points (2, 7.5, 4, 1) by a run.
    XYGraphView* shownViewWithData() {
        XYGraphView* v = view();
        v->attachTo(driver);
        const double ys[] = {2, 7.5, 4, 1};
        Owned<Container> data(Container::makeContainerWrapperFor(qdcCreateDouble1DArray(4, ys)));
        for (int pin : {1, 2}) v->graph()->inputAt(pin)->signal(data.get());
        EXPECT_EQ(raisedCode([&] { v->graph()->execute(); }), 0);
        for (int pin : {1, 2}) v->graph()->inputAt(pin)->signal(nullptr);
        return v;
    }
    static std::string saved(DepObject* v, int level = 1) {
        Owned<MemStream> out(MemStream::new_());
        v->saveToLevel(out.get(), level);
        return out->readBuffer() ? out->readBuffer() : "";
    }
    static Raised read(DepObject* v, const std::string& text) {
        return raised([&] {
            Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.c_str())));
            v->getFrom(in.get());
        });
    }
};

}  // namespace qel
