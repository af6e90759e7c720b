// The Meter's "Sub-Range Configuration" group of its properties page.

#include <string>

#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/labelledgroup.h"
#include "editor/pindicators.h"
#include "kinds/meter.h"
#include "runtime/block.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/titledvg.h"
#include "values/container.h"

namespace qel {

namespace {

// The heading is added first, so the boxes and fields later attached to the returned column come
// after it. Columns stand in the group in the order of the calls.
ViewGroup* pumeterColumn(const char* heading, ViewGroup* group) {
    ViewGroup* column = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false)->spaceViewsEqually(false);
    addLabel(heading, column);
    column->attachTo(group);
    return column;
}

}  // namespace

// Looks for an input on the device whose tag names this bound: k = 0 with max false asks for
// "Range 1 Min", since k counts from 0 and the tags from 1. No device answers false.
bool PUmeter::boundOnPin(int k, bool max) const {
    const std::string tag = "Range " + std::to_string(k + 1) + (max ? " Max" : " Min");
    return device() && device()->inputTagged(tag.c_str());
}

ViewGroup* PUmeter::privateMainVG() {
    ViewGroup* page = PIndicator::privateMainVG();
    auto* m = dynamic_cast<Meter*>(device());
    // A device that is no Meter gets the plain indicator page and no rows, which is why the other
    // methods test a row's check box before they use it.
    if (!m) return page;
    TitledVG* group = TitledVG::new_();
    group->title("Sub-Range Configuration");
    group->makeHorizontal()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    group->attachTo(page);
    ViewGroup* enable = pumeterColumn("Enable", group);
    ViewGroup* colors = pumeterColumn("", group);
    ViewGroup* mins = pumeterColumn("  Min", group);
    ViewGroup* maxes = pumeterColumn("  Max", group);
    // The order fixes which colour belongs to which row: index 0, labelled "Range 1", takes the
    // high colour and index 2 the low one.
    const ColorIndex now[] = {hiColor(), midColor(), lowColor()};
    for (int k = 0; k < Meter::subRanges; ++k) {
        const Meter::SubRange& r = m->subRange(k);
        SubRangeRow& row = rows_[k];
        row.enable = addBox<CheckBox>(("Range " + std::to_string(k + 1)).c_str(), r.shown, enable);
        row.enable->onAction(Block::new_()->receiverSelector(this, "subRangeSwitched"));
        row.enable->offAction(Block::new_()->receiverSelector(this, "subRangeSwitched"));
        page_.colors[k] = newColorField(defaultZoneColor(k), now[k]);
        page_.colors[k]->attachTo(colors);
        row.min = newRealField(r.min, 8);
        row.min->attachTo(mins);
        row.max = newRealField(r.max, 8);
        row.max->attachTo(maxes);
    }
    // Brings the fields in line with the boxes just built. It has to follow the loop, because the
    // method stops at the first row without a box.
    subRangeSwitched();
    return page;
}

PUmeter* PUmeter::subRangeSwitched() {
    for (int k = 0; k < Meter::subRanges; ++k) {
        const SubRangeRow& row = rows_[k];
        if (!row.enable) return this;
        const bool on = row.enable->isActive();
        on ? page_.colors[k]->enableEditing() : page_.colors[k]->disableEditing();
        // A bound is editable only while its sub-range is on and no input supplies it. With range
        // 2 on and an input tagged "Range 2 Min", its minimum is grayed and its maximum stays
        // open.
        on && !boundOnPin(k, false) ? row.min->enableEditing() : row.min->disableEditingAsGrayed();
        on && !boundOnPin(k, true) ? row.max->enableEditing() : row.max->disableEditingAsGrayed();
    }
    return this;
}

// Bounds are taken as typed; a sub-range switched off keeps them for its return.
void PUmeter::setPrivateMain(ViewGroup* page) {
    // All rows are built together, so the first box stands for the rest.
    if (auto* m = dynamic_cast<Meter*>(device()); m && rows_[0].enable) {
        for (int k = 0; k < Meter::subRanges; ++k) {
            Meter::SubRange& r = m->subRange(k);
            r.shown = rows_[k].enable->isActive();
            r.min = static_cast<Container*>(rows_[k].min->model())->realValue();
            r.max = static_cast<Container*>(rows_[k].max->model())->realValue();
        }
    }
    PIndicator::setPrivateMain(page);
}

PTabVG* PUmeter::cancelledPropertiesFrom(PropDlg* dialog) {
    // Forgets the widget pointers when the dialog is cancelled; a later setPrivateMain or
    // subRangeSwitched then finds no box and leaves the rows alone.
    for (SubRangeRow& row : rows_) row = {};
    return PIndicator::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
