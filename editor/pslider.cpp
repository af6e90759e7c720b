/*
 * Shows a Slider object through a RealSlider widget and keeps the two in step. Notices from the
 * object reach updateBecauseChangedAt, which hands its value or limits to the widget; notices from
 * the widget reach updateFromSlider, which runs the object or stores new limits. The widget is
 * made late, by widget(), so orientation, brief mode and scale settings live in members and are
 * passed on once it exists. Code that must not create it tests widget_ first.
 */
#include "editor/pslider.h"

#include <cstring>

#include "editor/cxfield.h"
#include "editor/spinfield.h"
#include "editor/genfield.h"
#include "editor/ownformat.h"
#include "editor/realslider.h"
#include "kinds/slider.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "values/container.h"

namespace qel {

// widget() names updateFromSlider:: in a Selector, so the two spellings must match.
QEL_DEFINE_CLASS(PSlider, nullptr, QEL_METHOD("updateFromSlider::", &PSlider::updateFromSlider),
                 QEL_METHOD("logScaleOn", &PSlider::logScaleOn), QEL_METHOD("logScaleOff", &PSlider::logScaleOff));

Object* PSlider::initialize() {
    super::initialize();
    // The view does not arrange its sub-views, because extent() lays the widget over the whole
    // area itself.
    doLayout(false);
    edgeTopBottomLeftRight(0, 0, 0, 0);
    // A new knob is horizontal and shows its scale, as its widget is by default.
    vertical_ = !isKnob();
    tics_ = isKnob();
    return this;
}

// Sub-views are not copied with a view: the copy makes its widget when it shows.
Object* PSlider::copy() const {
    auto* twin = static_cast<PSlider*>(super::copy());
    // These pointers still name the original's widget and the fields of its open page, which the
    // twin must not touch.
    twin->widget_ = nullptr;
    twin->page_ = {};
    if (twin->model()) twin->showValue();
    // The twin gets a formatter of its own. Calling widget() makes its widget here even if there
    // was no value to show.
    if (widget_ && widget_->hasOwnFormatter()) twin->widget()->formatter(GenField::copyFormatter(widget_->formatter()));
    return twin;
}

Slider* PSlider::slider() const { return dynamic_cast<Slider*>(device()); }

PSlider* PSlider::makeVertical() {
    vertical_ = true;
    orient();
    return this;
}

PSlider* PSlider::makeHorizontal() {
    vertical_ = false;
    orient();
    return this;
}

PSlider* PSlider::toggleHorizontalVertical() {
    vertical_ ? makeHorizontal() : makeVertical();
    // The orientation has already changed, so defaultExtent measures the widget as it now lies.
    if (widget_) resize(defaultExtent());
    return this;
}

void PSlider::orient() {
    if (!widget_) return;
    vertical_ ? widget_->makeVertical() : widget_->makeHorizontal();
    orderFields();
    // Sets the present size again, which makes extent() place the turned widget anew.
    if (superView()) extent(extent());
}

// The keyboard order follows the parts' places; a hidden read-out takes no keys.
void PSlider::orderFields() {
    // Vertical order is read-out, maximum, minimum; horizontal order is minimum, read-out,
    // maximum.
    CXField* const vertical[] = {widget_->digitalView(), widget_->maxText(), widget_->minText()};
    CXField* const horizontal[] = {widget_->minText(), widget_->digitalView(), widget_->maxText()};
    // Both arrays hold the same three fields, so going through one removes them all. Taking them
    // out first lets the new order take effect and keeps a field from being added twice. In brief
    // mode two of them return.
    for (CXField* f : vertical) removeField(f);
    for (CXField* f : vertical_ ? vertical : horizontal)
        if (f != widget_->digitalView() || !fastMode_) addField(f);
}

PSlider* PSlider::fastModeOn() {
    // Set before orderFields, which reads it to leave out the read-out, and kept for widget() to
    // apply if there is no widget yet.
    fastMode_ = true;
    if (widget_) {
        widget_->fastModeOn();
        orderFields();
    }
    return this;
}

PSlider* PSlider::fastModeOff() {
    fastMode_ = false;
    if (widget_) {
        widget_->fastModeOff();
        orderFields();
    }
    return this;
}

// The widget is made when the value first shows; an Int32 and a Real share it.
void PSlider::showValue() {
    Slider* m = slider();
    Container* value = m ? m->dataContainer() : nullptr;
    // Without a value nothing is made or changed.
    if (!value) return;
    if (!value->isReal() && !value->isLongInt()) raiseNamed(this, NamedError::sliderModelType);
    // Called for its effect: every line below relies on widget_ being set.
    widget();
    if (widget_->model() != value) widget_->model(value);
    widget_->isLogarithmic(logarithmic_);
    widget_->doSliderTics(tics_);
    widget_->userSpacing(labelSpacing_);
    takeLimits();
    // A limit that comes from an input cannot be typed on the widget, and a Detents input switches
    // off the object's own detent.
    if (m->inputTagged("MaxValue")) widget_->maxText()->disableEditing();
    if (m->inputTagged("MinValue")) widget_->minText()->disableEditing();
    if (m->inputTagged("Detents")) m->disableDetent();
    if (superView()) extent(extent());
}

RealSlider* PSlider::widget() {
    if (widget_) return widget_;
    widget_ = defaultRealSlider();
    widget_->attachTo(this);
    widget_->backgroundColorIndex(backgroundColorIndex());
    widget_->foregroundColorIndex(foregroundColorIndex());
    widget_->font(font());
    widget_->dependentMessage(this, Selector("updateFromSlider::"));
    if (fastMode_) widget_->fastModeOn();
    // Must follow the assignment to widget_, since orient does nothing without it; it also sets up
    // the keyboard order through orderFields.
    orient();
    return widget_;
}

// A derived view can override this to supply another widget; widget() then attaches and dresses it
// in the same way.
RealSlider* PSlider::defaultRealSlider() {
    RealSlider* w = RealSlider::new_();
    w->borderWidth(0);
    return w;
}

void PSlider::takeLimits() {
    Slider* m = slider();
    if (!widget_ || !m) return;
    double detent = 0;
    // The cast picks the const form of detentSize, which fills the variable passed to it.
    static_cast<const Slider*>(m)->detentSize(&detent);
    widget_->lowerLimit(m->lowerLimit());
    widget_->upperLimit(m->upperLimit());
    widget_->detentSize(detent);
    widget_->repaint();
}

PSlider* PSlider::updateFromSlider(int code, int) {
    Slider* m = slider();
    if (!m) return this;
    // The value needs no copying, because showValue put the widget on the object's own container;
    // what remains is to mark the object and run it. Code 13 does copy both limits back, but does
    // not run the object. Other codes are ignored.
    if (code == 12) {
        m->setModifiedIfNotInitialized();
        m->autoTrigger();
    } else if (code == 13) {
        m->lowerLimit(widget_->lowerLimit());
        m->upperLimit(widget_->upperLimit());
        m->setModified();
    }
    return this;
}

Rectangle* PSlider::extent(PackedPoint e) {
    Rectangle* r = super::extent(e);
    if (widget_) {
        // Origins are the window's: the widget goes where the view is now.
        widget_->outsideOrigin(outsideOrigin());
        // Reads the size back instead of using e, so the widget gets what the base settled on.
        widget_->outsideExtent(extent());
    }
    return r;
}

PackedPoint PSlider::defaultExtent() {
    const PackedPoint own = super::defaultExtent();
    // Until the widget exists, only the base's own size counts.
    return widget_ ? own + widget_->defaultExtent() : own;
}

View* PSlider::enableEditing() {
    if (widget_) widget_->enableEditing();
    return this;
}

View* PSlider::disableEditing() {
    if (widget_) widget_->disableEditing();
    return this;
}

void PSlider::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        // showValue takes the limits as well, so a range notice alone needs only takeLimits. The
        // base sees every notice afterwards, whoever sent it.
        if (change == Change::any || change == Change::value || change == Change::newModel) showValue();
        if (change == Change::range) takeLimits();
        if (change == Change::editingOn) enableEditing();
        if (change == Change::editingOff) disableEditing();
    }
    super::updateBecauseChangedAt(sender, change, index);
}

// Nil while the widget is missing or has no formatter of its own; saveToLevel then writes no
// formatter block.
Formatter* PSlider::ownNumberFormat() { return widget_ && widget_->hasOwnFormatter() ? widget_->formatter() : nullptr; }

void PSlider::ownNumberFormat(Formatter* f) { widget()->formatter(f); }

void PSlider::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    if (Formatter* own = ownNumberFormat()) saveFormatterBlock(writer, level, own);
    // Layout and brief mode are written every time, the settings below only when they differ from
    // the default. A label spacing of 2 is left out, while 3 is written as "3".
    writer->atPutNameValue(n, "layout", vertical_ ? "vertical" : "horizontal");
    writer->atPutNameValue(n, "fastmode", fastMode_ ? "on" : "off");
    // Each kind writes only what differs from its widget's default.
    if (isKnob() && !tics_) writer->atPutName(n, "noTics")->closeBlock();
    if (!isKnob() && tics_) writer->atPutName(n, "extratics")->closeBlock();
    if (logarithmic_) writer->atPutName(n, "logDevice")->closeBlock();
    if (labelSpacing_ != 2) writer->atPutNameValue(n, "labelSpacing", std::to_string(labelSpacing_).c_str());
}

void PSlider::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "formatter")) {
        // A saved format can arrive before any value has shown, so this makes the widget to hold
        // it.
        widget()->formatter(readFormatterBlock(reader));
    } else if (textIs(keyword, "layout")) {
        // Any word other than "horizontal" gives vertical, and below any word other than "on"
        // turns brief mode off.
        textIs(reader->nextArg(), "horizontal") ? makeHorizontal() : makeVertical();
    } else if (textIs(keyword, "fastmode")) {
        textIs(reader->nextArg(), "on") ? fastModeOn() : fastModeOff();
    } else if (textIs(keyword, "extratics") || textIs(keyword, "noTics")) {
        // One test serves both keywords: extratics gives true and noTics false. The member keeps
        // the setting for showValue if there is no widget yet.
        tics_ = textIs(keyword, "extratics");
        if (widget_) widget_->doSliderTics(tics_);
    } else if (textIs(keyword, "logDevice")) {
        logarithmic_ = true;
        // The object has a logarithmic setting of its own, so the keyword sets the view, the
        // object and the widget, as far as they exist.
        if (Slider* m = slider()) m->isLogarithmic(true);
        if (widget_) widget_->isLogarithmic(true);
    } else if (textIs(keyword, "labelSpacing")) {
        labelSpacing_ = reader->nextInt16();
        if (widget_) widget_->userSpacing(labelSpacing_);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
