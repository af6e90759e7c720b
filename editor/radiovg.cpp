/*
 * Keeps a column of radio buttons in three parallel vectors, where one index stands for a button,
 * its value and its label colour. A press runs the block made in addChoice, which sends "chosen:"
 * with that index; the value is set first and the dependent told afterwards. Setting a value from
 * code takes the same path but sends the dependent nothing.
 */
#include "editor/radiovg.h"

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "toolkit/bistatecontrol.h"

namespace qel {

QEL_DEFINE_CLASS(RadioVG, nullptr, QEL_METHOD("chosen:", &RadioVG::chosen));

RadioVG* RadioVG::vertical() {
    auto* r = RadioVG::new_();
    r->makeVertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    return r;
}

RadioVG* RadioVG::addChoice(const char* label, std::int32_t v) {
    DiamondBox* box = DiamondBox::new_();
    box->label(label);
    box->setDefaultExtent();
    // The size is read before the push below, so the first button carries index 0.
    box->onAction(Block::new_()->receiverSelectorWith(this, "chosen:", Word(boxes_.size())));
    box->attachTo(this);
    boxes_.push_back(box);
    values_.push_back(v);
    colors_.push_back(-1);
    // The first button added becomes the chosen one. This must follow the three pushes, since
    // value(v) searches the vectors.
    if (chosen_ < 0) value(v);
    return this;
}

std::int32_t RadioVG::value() const { return values_.empty() ? 0 : values_[chosen_ < 0 ? 0 : chosen_]; }

RadioVG* RadioVG::value(std::int32_t v) {
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (values_[i] == v) {
            chosen_ = static_cast<int>(i);
            for (std::size_t k = 0; k < boxes_.size(); ++k) boxes_[k]->setState(k == i);
        }
    return this;
}

DiamondBox* RadioVG::boxFor(std::int32_t v) const {
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (values_[i] == v) return boxes_[i];
    return nullptr;
}

RadioVG* RadioVG::labelColor(std::int32_t v, ColorIndex c) {
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (values_[i] == v) colors_[i] = c, boxes_[i]->foregroundColorIndex(c);
    return this;
}

View* RadioVG::foregroundColorIndex(ColorIndex c) {
    // The group's colour goes first, so that the labels with a colour of their own get it back
    // afterwards.
    super::foregroundColorIndex(c);
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (colors_[i] >= 0) boxes_[i]->foregroundColorIndex(colors_[i]);
    return this;
}

RadioVG* RadioVG::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    message_ = message;
    return this;
}

RadioVG* RadioVG::chosen(int i) {
    if (i < 0 || i >= static_cast<int>(values_.size())) return this;
    value(values_[static_cast<std::size_t>(i)]);
    if (dependent_) msgSend(dependent_, message_);
    return this;
}

View* RadioVG::enableEditing() {
    for (DiamondBox* b : boxes_) b->enableEditing();
    return this;
}

View* RadioVG::disableEditing() {
    for (DiamondBox* b : boxes_) b->disableEditing();
    return this;
}

}  // namespace qel
