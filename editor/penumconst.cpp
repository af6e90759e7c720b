#include "editor/penumconst.h"

#include <cstring>

#include "editor/devcarrier.h"
#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/enumslider.h"
#include "editor/listview.h"
#include "kinds/enumconst.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "toolkit/buttonset.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(PEnumConst, nullptr, QEL_METHOD("autoTrigger", &PEnumConst::autoTrigger));

namespace {

// The presentations' words in a file, by format.
constexpr const char* formatWords[] = {"buttons", "cyclic", "scrollList", "dropDown", "list", "slider"};
constexpr int numFormats = sizeof formatWords / sizeof formatWords[0];

bool is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

}  // namespace

// A copy comes here with the original's widget, which stays the original's.
void PEnumConst::install() {
    valueField_ = nullptr;
    doLayout(true);
    edgeTopBottomLeftRight(0, 0, 0, 0);
    valueField(newWidget(selectionFormat_));
}

View* PEnumConst::newWidget(int format) const {
    switch (format) {
        case cyclic: return EnumCycField::new_()->asCyclic();
        case scrollList: return ListView::new_()->modelIsEnum(true);
        case dropDown: return EnumField::new_()->asDropDown();
        case popUp: return EnumCycField::new_()->asPopUp();
        case slider: return EnumSlider::new_();
        default: return ButtonSet::new_();
    }
}

// Each widget tells its choice its own way; all of them reach autoTrigger.
PEnumConst* PEnumConst::valueField(View* w) {
    if (valueField_) {
        valueField_->removeFromSuperView();
        valueField_->free();
    }
    valueField_ = w;
    const Selector message("autoTrigger");
    switch (selectionFormat_) {
        case cyclic:
        case popUp: static_cast<EnumCycField*>(w)->dependentMessage(this, message); break;
        case scrollList: {
            auto* list = static_cast<ListView*>(w);
            list->changeAction(Block::new_()->receiverSelector(this, message));
            list->selectedAction(Block::new_()->receiverSelector(this, message));
            break;
        }
        case dropDown: static_cast<EnumField*>(w)->dependentMessage(this, message); break;
        case slider: static_cast<EnumSlider*>(w)->dependentMessage(this, message); break;
        default: static_cast<ButtonSet*>(w)->dependentMessage(this, message); break;
    }
    EnumConst* m = enumConst();
    w->model(m ? m->dataContainer() : nullptr);
    attachField(w);
    extent(extent());
    createFieldList();
    return this;
}

PEnumConst* PEnumConst::selectionFormat(int format) {
    if (format == selectionFormat_ || format < 0 || format >= numFormats) return this;
    selectionFormat_ = static_cast<std::int16_t>(format);
    valueField(newWidget(format));
    refresh();
    auto* frame = dynamic_cast<DevCarrier*>(superView());
    if (frame && frame->clientView() == this)
        frame->clientViewExtent(defaultExtent());
    else
        setDefaultExtent();
    return this;
}

// The widget's copy has no dependent and no actions: the copy wires its own.
Object* PEnumConst::copy() const {
    auto* twin = static_cast<PEnumConst*>(super::copy());
    twin->valueField(valueField_ ? static_cast<View*>(valueField_->copy()) : twin->newWidget(selectionFormat_));
    twin->refresh();
    return twin;
}

EnumConst* PEnumConst::enumConst() const { return dynamic_cast<EnumConst*>(device()); }

PEnumConst* PEnumConst::autoTrigger() {
    if (EnumConst* m = enumConst()) {
        m->setModifiedIfNotInitialized();
        m->autoTrigger();
    }
    return this;
}

DepObject* PEnumConst::watchedPart() { return enumConst() ? enumConst()->dataContainer() : nullptr; }

void PEnumConst::refresh() {
    EnumConst* m = enumConst();
    if (!valueField_ || !m) return;
    if (valueField_->model() != m->dataContainer()) {
        valueField_->model(m->dataContainer());
        extent(extent());
    }
    if (m->editingEnabled())
        valueField_->enableEditing();
    else
        valueField_->disableEditing();
    valueField_->repaint();
}

void PEnumConst::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    if (selectionFormat_ == slider) {
        auto* s = static_cast<EnumSlider*>(valueField_);
        writer->atPutNameValue(n, "layout", s->isVertical() ? "vertical" : "horizontal");
    }
    writer->atPutNameValue(n, "format", formatWords[selectionFormat_]);
}

void PEnumConst::getFrom(const char* keyword, Stream* reader) {
    if (is(keyword, "layout")) {
        if (is(reader->nextArg(), "horizontal")) horizontalLayoutRead_ = true;
    } else if (is(keyword, "format")) {
        const char* word = reader->nextArg();
        int k = 0;
        while (k < numFormats && !is(formatWords[k], word)) ++k;
        if (k == numFormats) raiseNamed(this, NamedError::unknownFormatWord);
        selectionFormat_ = static_cast<std::int16_t>(k);
        View* w = newWidget(k);
        if (k == slider && horizontalLayoutRead_) static_cast<EnumSlider*>(w)->makeHorizontal();
        valueField(w);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
