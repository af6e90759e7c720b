#include "editor/pconstant.h"

#include <algorithm>
#include <cstring>

#include "editor/cxfield.h"
#include "kinds/constant.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "toolkit/toolkithost.h"
#include "values/container.h"
#include "values/formatter.h"

namespace qel {

QEL_DEFINE_CLASS(PConstant, nullptr, QEL_METHOD("autoTrigger", &PConstant::autoTrigger),
                 QEL_METHOD("configModeChanged", &PConstant::configModeChanged),
                 QEL_METHOD("spinFieldOn", &PConstant::spinFieldOn),
                 QEL_METHOD("spinFieldOff", &PConstant::spinFieldOff));
QEL_DEFINE_CLASS(PLConstant, nullptr);
QEL_DEFINE_CLASS(PTSConstant, nullptr);

GenField* PConstant::defaultValueField() { return CXField::new_(); }

GenField* PLConstant::defaultValueField() {
    GenField* field = GenField::new_();
    field->fieldWidth(20);
    return field;
}

GenField* PTSConstant::defaultValueField() { return GenField::new_(); }

void PConstant::install() {
    if (!formatter_) formatter_ = GenField::defaultFormatter();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    borderWidth(0);
    GenField* field = defaultValueField();
    field->leftJustify();
    field->dependentMessage(this, Selector("autoTrigger"));
    if (formatter_ && (showReal_ || showInt_)) field->formatter(GenField::copyFormatter(formatter_));
    attachField(field);
}

Object* PConstant::copy() const {
    // The copy's field took a copy of the format in install; the view takes its own.
    auto* twin = static_cast<PConstant*>(super::copy());
    twin->formatter_ = GenField::copyFormatter(formatter_);
    return twin;
}

Object* PConstant::free() {
    GenField::freeFormatter(formatter_);
    formatter_ = nullptr;
    return super::free();
}

GenField* PConstant::valueField() const {
    return subViews() && subViews()->size() > 0 ? dynamic_cast<GenField*>(subViews()->at(0)) : nullptr;
}

Constant* PConstant::constant() const { return dynamic_cast<Constant*>(device()); }

PConstant* PConstant::autoTrigger() {
    if (Constant* m = constant()) {
        m->setModifiedIfNotInitialized();
        m->autoTrigger();
    }
    return this;
}

PConstant* PConstant::formatter(Formatter* f) {
    if (!f) f = GenField::defaultFormatter();
    if (f != formatter_) GenField::freeFormatter(formatter_);
    formatter_ = f;
    if (GenField* field = valueField(); field && (showReal_ || showInt_))
        field->formatter(GenField::copyFormatter(formatter_));
    return this;
}

DepObject* PConstant::watchedPart() { return constant() ? constant()->dataContainer() : nullptr; }

int PConstant::linesShown() const {
    Constant* m = constant();
    Container* value = m ? m->dataContainer() : nullptr;
    if (!value || !value->isArray()) return 1;
    return std::clamp(value->curNumElements(), 1, maxLinesShown);
}

PackedPoint PConstant::defaultExtent() {
    GenField* field = valueField();
    const int lineHeight = field ? field->lineHeight() : 16;
    const int width = field ? std::max(field->defaultWidth(), 60) : 60;
    return {width + 8, lineHeight * linesShown() + 8};
}

void PConstant::refresh() {
    GenField* field = valueField();
    Constant* m = constant();
    if (!field || !m) return;
    Container* value = m->dataContainer();
    if (field->model() != value) field->model(value);
    const bool array = value && value->isArray();
    field->multiLine(array);
    if (array && m->isIndexingEnabled())
        field->enableIndexing();
    else
        field->disableIndexing();
    field->isSizeFixed(m->isSizeFixed());
    field->echoMode(m->isPasswordMaskEnabled());
    if (m->editingEnabled())
        field->enableEditing();
    else
        field->disableEditing();
    field->repaint();
}

void PConstant::updateBecauseChangedAt(Object* sender, Change change, int index) {
    super::updateBecauseChangedAt(sender, change, index);
    if (!sender || sender != model()) return;
    // A new shape takes the size that shows it, unless a run is changing it.
    if (change == Change::configuration && !toolkitHost().isRunning()) {
        refresh();
        fitFrame();
    }
}

void PConstant::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    if (showReal_) writer->atPutNameValue(n, "showFormat", "real");
    if (showInt_) writer->atPutNameValue(n, "showFormat", "int");
    if ((showReal_ || showInt_) && formatter_ && formatter_ != GenField::defaultFormatter()) {
        writer->atPutName(n, "formatter")->newLine();
        formatter_->saveToLevel(writer, level + 1);
        writer->closeBlock();
    }
}

void PConstant::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "showFormat")) {
        const char* word = reader->nextArg();
        if (textIs(word, "real")) showReal_ = true;
        if (textIs(word, "int")) showInt_ = true;
        formatter(formatter_);
    } else if (textIs(keyword, "formatter")) {
        Formatter* f = Formatter::new_();
        f->getFrom(reader);
        formatter(f);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
