// A polar graph's labels beside each scale: the vertical span the scale shows and the
// size of one division of its grid, kept up to date with the scale.

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "toolkit/stringview.h"
#include "values/formatter.h"
#include "values/real.h"

namespace qel {

namespace {

// Shared by every graph view's units labels, never freed.
Formatter* unitsFormatter() {
    static Formatter* const shared = Formatter::new_()->realSigDigits(3)->realNotation(Formatter::standard);
    return shared;
}

// One division's size; "log" on a logarithmic scale, nothing where the grid has no
// divisions, and a blank rather than an empty text.
std::string unitsTextFor(double major, std::int16_t map, std::int16_t grid) {
    if (map == logMap) return "log";
    if (grid == gridOff || grid == gridSmith || grid == gridInvSmith) return " ";
    return std::string(Real::formatRealUsingWidth(major, unitsFormatter(), 99)) + "/Div";
}

StringView* polarLabel(XYGraphView* view) {
    StringView* s = StringView::new_();
    s->leftJustify();
    s->font(view->font());
    s->foregroundColorIndex(view->foregroundColorIndex());
    return s;
}


void showLabelText(StringView* s, const std::string& text) {
    if (s && (!s->str() || text != s->str())) s->str(text.c_str());
}

}  // namespace

void XYGraphView::createPolarLabels(int scale) {
    spanLabels_.push_back(polarLabel(this));
    unitsLabels_.push_back(polarLabel(this));
    showLabelText(spanLabels_.back(), spanLabelForScale(scale));
    updateUnits();
}

void XYGraphView::freePolarLabels() {
    for (std::size_t i = 0; i < spanLabels_.size(); ++i)
        for (View* v : polarLabels(static_cast<int>(i))) {
            if (v->superView()) v->removeFromSuperView();
            v->free();
        }
}

std::vector<View*> XYGraphView::polarLabels(int scale) const {
    return {partAt(spanLabels_, scale), partAt(unitsLabels_, scale)};
}

StringView* XYGraphView::spanLabel(int scale) const { return partAt(spanLabels_, scale); }
StringView* XYGraphView::unitsLabel(int scale) const { return partAt(unitsLabels_, scale); }

std::string XYGraphView::spanLabelForScale(int scale) const {
    if (scale < 0 || scale >= display_->numScales()) return "Span:??";
    char text[48];
    std::snprintf(text, sizeof text, "Span:%.4G", display_->scaleNumber(scale)->polarVertSpan());
    return text;
}

XYGraphView* XYGraphView::updateUnits() {
    for (int i = 0; i < display_->numScales() && i < static_cast<int>(unitsLabels_.size()); ++i) {
        XYGraticule* s = display_->scaleNumber(i);
        showLabelText(spanLabel(i), spanLabelForScale(i));
        showLabelText(unitsLabel(i), unitsTextFor(std::fabs(s->range().major), s->range().map, display_->gridType()));
    }
    return this;
}

}  // namespace qel
