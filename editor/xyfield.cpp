#include "editor/xyfield.h"

#include <algorithm>

#include "editor/xygraticule.h"
#include "instio/cidformat.h"
#include "instio/cidimage.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(XYField, nullptr);

namespace ctl = cid::control;

Object* XYField::initialize() {
    super::initialize();
    borderWidth(1);
    return this;
}

void XYField::addTrace(int record, ColorIndex color) {
    traceOrds_.push_back(static_cast<std::int16_t>(record));
    traceColors_.push_back(color);
}

void XYField::addMarker(int record, ColorIndex color) { addTrace(record, color); }

void XYField::autoSnap(bool flag) {
    for (int i = 0; i < numScales(); ++i) scaleNumber(i)->autoSnap(flag);
}

void XYField::autoTic(bool flag) {
    for (int i = 0; i < numScales(); ++i) scaleNumber(i)->autoTic(flag);
}

void XYField::displayIdWidget() {
    if (currentDispDriver && !isErased()) display();
}

std::vector<std::string> XYField::traceWidgetListForInput(bool input) const {
    const CidImage& image = stateVector_->driver()->image();
    std::vector<std::string> names;
    auto add = [&](int comp) {
        if (!comp || !image.isComponent(comp)) return;
        if (input && !cidI16(image.record(comp).data() + cid::component::kSetList)) return;
        std::string name = image.componentName(comp);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    };
    int ord = widgetOrd();
    if (image.record(ord)[ctl::kType] == cid::kLink) ord = cidI16(image.record(ord).data() + ctl::kNext);
    if (!image.isControl(ord) || image.record(ord)[ctl::kType] != cid::kXyGraph) return names;
    for (int r = cidI16(image.record(ord).data() + ctl::kNext); r && image.isControl(r);
         r = cidI16(image.record(r).data() + ctl::kNext)) {
        const std::span<const std::uint8_t> rec = image.record(r);
        if (rec[ctl::kType] == cid::kMarker) continue;
        if (rec[ctl::kType] != cid::kTrace) break;
        add(cidI16(rec.data() + ctl::kYData + ctl::kDataComponent));
        add(cidI16(rec.data() + ctl::kXData + ctl::kDataComponent));
    }
    return names;
}

}  // namespace qel
