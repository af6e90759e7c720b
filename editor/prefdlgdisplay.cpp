// The Colors, Fonts and Printing cards of the preferences dialog: the screen elements'
// colours, fonts and printer darkness, the print magnification and the extra pages.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/fontfield.h"
#include "editor/prefdlg.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/colortable.h"
#include "toolkit/dispdriver.h"
#include "toolkit/fonttable.h"
#include "toolkit/rolodex.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/longint.h"

namespace qel {
namespace {

// The list positions chosen at the last OK, so the cards open where the user left them.
std::int16_t lastColorPosition = 0;
std::int16_t lastFontPosition = 0;

constexpr const char* printingStartElement = "Detail View";
constexpr int minMagnification = 1, maxMagnification = 1000, defaultMagnification = 100;

// Null until a display driver exists, so colorElements and the apply methods test the table before
// they use it.
ColorTable* colorTable() { return currentDispDriver ? currentDispDriver->colorTable() : nullptr; }
FontTable* fontTable() { return currentDispDriver ? currentDispDriver->fontTable() : nullptr; }

// The screen elements' colour entries in table order; the Colors card leaves out the
// ones that exist only on other window systems.
std::vector<ColorIndex> colorElements(bool withUxOnly) {
    // Holds table indices, not list positions. Empty slots and entries of another type are
    // skipped, so the indices may have gaps: if 0, 3 and 4 qualify, position 1 means index 3.
    std::vector<ColorIndex> list;
    if (ColorTable* t = colorTable())
        for (ColorIndex i = 0; i < t->size(); ++i)
            if (t->colorAt(i) && t->colorAt(i)->type() == colorProperty && (withUxOnly || !t->colorAt(i)->uxOnly()))
                list.push_back(i);
    return list;
}

std::vector<FontIndex> fontElements() {
    std::vector<FontIndex> list;
    if (FontTable* t = fontTable())
        for (FontIndex i = 0; i < t->size(); ++i)
            if (t->fontAt(i) && t->fontAt(i)->fontType() == fontProperty) list.push_back(i);
    return list;
}

template <class Index>
EnumField* elementField(const std::vector<Index>& list, const char* (*nameOf)(Index)) {
    EnumField* f = EnumField::new_();
    // The enum value of an item is its table index, so what enumValue() returns later can
    // subscript colors_, fonts_ or darknesses_ directly.
    for (Index i : list) f->addEnumStrValue(nameOf(i), i);
    if (!list.empty()) f->enumValue(list.front());
    f->setDefaultExtent();
    return f;
}

// The table is not tested for null here: the name is asked only for indices that colorElements
// found in it.
const char* colorName(ColorIndex i) { return colorTable()->colorAt(i)->name(); }
const char* fontName(FontIndex i) { return fontTable()->nameOfFont(i); }

// A bordered row of "Screen Element:" and its list beside the value's label and field.
ViewGroup* elementRow(const char* valueLabel, EnumField* element, View* value, ViewGroup* page) {
    ViewGroup* line = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    line->borderWidth(2);
    line->attachTo(page);
    for (auto [label, field] : {std::pair<const char*, View*>{"Screen Element:", element}, {valueLabel, value}}) {
        ViewGroup* column = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
        column->attachTo(line);
        addLabel(label, column);
        field->attachTo(column);
    }
    return line;
}

template <class Index>
std::int16_t positionOf(const std::vector<Index>& list, std::int32_t value) {
    const auto at = std::find(list.begin(), list.end(), value);
    return at == list.end() ? 0 : static_cast<std::int16_t>(at - list.begin());
}

template <class Index>
void showPosition(EnumField* f, const std::vector<Index>& list, std::int16_t position) {
    if (list.empty()) return;
    // The remembered position is clamped because the list is rebuilt from the table on each call
    // and may be shorter: position 7 in a list of five picks the item at 4.
    f->enumValue(list[std::clamp<std::size_t>(position, 0, list.size() - 1)]);
}

ViewGroup* newPage(RoloDex* tabs, const char* title) {
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    tabs->addTabVg(title, page);
    return page;
}

}  // namespace

std::int8_t PrefDlg::shownDarkness(std::uint8_t stored) {
    // The automatic value must be caught before the cast and clamp, which would turn 255 into -1
    // and then 0, plain white. Otherwise 47 gives 40, 100 stays 100, and 200 reads as -56 in a
    // signed byte and so gives 0.
    if (stored == noGrayScale) return -1;
    const int level = std::clamp(static_cast<int>(static_cast<std::int8_t>(stored)), 0, 100);
    return static_cast<std::int8_t>(level / 10 * 10);
}

PrefDlg* PrefDlg::addColorsTab() {
    ViewGroup* page = newPage(roloDex_, "Colors");
    colorElement_ = elementField(colorElements(false), &colorName);
    colorElement_->dependentMessage(this, "colorPropNameChanged");
    color_ = ColorField::new_();
    color_->removeDefaultValue();
    color_->dependentMessage(this, "colorPropValueChanged");
    elementRow("Color Value:", colorElement_, color_, page);
    return this;
}

PrefDlg* PrefDlg::addFontsTab() {
    ViewGroup* page = newPage(roloDex_, "Fonts");
    fontElement_ = elementField(fontElements(), &fontName);
    fontElement_->dependentMessage(this, "fontPropNameChanged");
    font_ = FontField::new_();
    font_->removeDefaultValue();
    font_->dependentMessage(this, "fontPropValueChanged");
    elementRow("Font Value:", fontElement_, font_, page);
    return this;
}

PrefDlg* PrefDlg::addPrintingTab() {
    ViewGroup* page = newPage(roloDex_, "Printing");
    printElement_ = elementField(colorElements(true), &colorName);
    printElement_->dependentMessage(this, "printColorPropNameChanged");
    darkness_ = EnumField::new_();
    // -1 is what shownDarkness returns for automatic, and the levels below match its multiples of
    // 10, so each value it can return has an item here.
    darkness_->addEnumStrValue("Automatic Grayscale", -1);
    for (int level = 0; level <= 100; level += 10) {
        char text[32];
        std::snprintf(text, sizeof text, "%d %%%s", level,
                      level == 0 ? "  (White)" : level == 50 ? "  (Gray)" : level == 100 ? "  (Black)" : "");
        darkness_->addEnumStrValue(text, level);
    }
    darkness_->enumValue(-1);
    darkness_->setDefaultExtent();
    darkness_->dependentMessage(this, "bwPropValueChanged");
    elementRow("B&W Printer Darkness:", printElement_, darkness_, page);

    ViewGroup* line = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    line->attachTo(page);
    addLabel("Print Magnification:", line);
    magnification_ = CXField::new_();
    // magnitudeChanged, setDisplayFieldValues and printFieldValues cast this model to LongInt
    // without a check, so the field must keep a model of that type.
    magnification_->privateModel(static_cast<LongInt*>(LongInt::new_())->longValue(defaultMagnification));
    magnification_->centerJustify();
    magnification_->borderWidth(2);
    magnification_->setDefaultExtent();
    magnification_->dependentMessage(this, "magnitudeChanged");
    magnification_->attachTo(line);
    addLabel("%", line);
    // The order here is shared with the flags arrays in setDisplayFieldValues and
    // printFieldValues; moving a label alone would tie its box to another setting.
    const char* const boxes[] = {"Print Header and Index Page", "Print Program Explorer", "Print Cover Page",
                                 "Print I/O Configuration"};
    for (int i = 0; i < 4; ++i) printBoxes_[i] = addBox<CheckBox>(boxes[i], true, page);
    return this;
}

PrefDlg* PrefDlg::colorPropNameChanged() {
    // Shows the working copy for the newly chosen element, which may hold an edit not yet applied.
    // The range test covers the time before setDisplayFieldValues has sized colors_, when no index
    // is valid.
    const std::int32_t i = colorElement_->enumValue();
    if (i >= 0 && std::size_t(i) < colors_.size()) color_->enumValue(colors_[std::size_t(i)]);
    return this;
}

PrefDlg* PrefDlg::colorPropValueChanged() {
    const std::int32_t i = colorElement_->enumValue();
    // Only the copy changes; the colour table itself is written in applyColors.
    if (i >= 0 && std::size_t(i) < colors_.size()) colors_[std::size_t(i)] = color_->enumValue();
    return this;
}

PrefDlg* PrefDlg::fontPropNameChanged() {
    const std::int32_t i = fontElement_->enumValue();
    if (i >= 0 && std::size_t(i) < fonts_.size()) font_->fontValue(fonts_[std::size_t(i)])->repaint();
    return this;
}

PrefDlg* PrefDlg::fontPropValueChanged() {
    const std::int32_t i = fontElement_->enumValue();
    if (i >= 0 && std::size_t(i) < fonts_.size()) fonts_[std::size_t(i)] = font_->fontValue();
    return this;
}

PrefDlg* PrefDlg::printColorPropNameChanged() {
    const std::int32_t i = printElement_->enumValue();
    // The copies are already rounded by shownDarkness or come from the darkness list itself, so
    // each one matches an item of that list.
    if (i >= 0 && std::size_t(i) < darknesses_.size()) darkness_->enumValue(darknesses_[std::size_t(i)]);
    return this;
}

PrefDlg* PrefDlg::bwPropValueChanged() {
    const std::int32_t i = printElement_->enumValue();
    if (i >= 0 && std::size_t(i) < darknesses_.size())
        darknesses_[std::size_t(i)] = static_cast<std::int8_t>(darkness_->enumValue());
    return this;
}

PrefDlg* PrefDlg::magnitudeChanged() {
    auto* value = static_cast<LongInt*>(magnification_->model());
    // An out-of-range entry goes back to 100 and is not moved to the nearest limit: 1500 becomes
    // 100, not 1000.
    if (value->longValue() < minMagnification || value->longValue() > maxMagnification) {
        value->longValue(defaultMagnification);
        magnification_->repaint();
    }
    return this;
}

// Reloads the working copies from the live tables, dropping unapplied edits, then selects an
// element on each card. The copies come first because the name-changed handlers called here read
// them.
void PrefDlg::setDisplayFieldValues() {
    if (FontTable* t = fontTable(); t && fontElement_) {
        // Sized to the whole table rather than to the list, so that a table index is a valid
        // subscript even where the list has gaps.
        fonts_.assign(std::size_t(t->size()), -1);
        for (FontIndex i = 0; i < t->size(); ++i)
            if (t->fontAt(i) && t->fontAt(i)->fontType() == fontProperty) fonts_[std::size_t(i)] = t->fontAt(i)->baseFont();
        showPosition(fontElement_, fontElements(), lastFontPosition);
        fontPropNameChanged();
    }
    // Colours and darkness come from the same table entries and are loaded together, so this
    // branch also uses printElement_ and needs the Printing card to be there along with the Colors
    // card.
    if (ColorTable* t = colorTable(); t && colorElement_) {
        colors_.assign(std::size_t(t->size()), -1);
        darknesses_.assign(std::size_t(t->size()), -1);
        for (ColorIndex i = 0; i < t->size(); ++i) {
            const Color* c = t->colorAt(i);
            if (!c || c->type() != colorProperty) continue;
            colors_[std::size_t(i)] = c->baseColor();
            darknesses_[std::size_t(i)] = shownDarkness(c->grayScale());
        }
        showPosition(colorElement_, colorElements(false), lastColorPosition);
        colorPropNameChanged();
        const ColorIndex detail = t->searchForColorNamed(printingStartElement);
        // Without an element of that name the Printing list keeps its current choice, and the
        // handler below still brings the darkness in line with it.
        if (detail >= 0) printElement_->enumValue(detail);
        printColorPropNameChanged();
    }
    if (!magnification_ || !settings_) return;
    openingPrint_ = settings_->printPreferences();
    static_cast<LongInt*>(magnification_->model())->longValue(openingPrint_.magnification);
    magnification_->repaint();
    const bool flags[] = {openingPrint_.headerPage, openingPrint_.programExplorer, openingPrint_.overviewPage,
                          openingPrint_.ioConfiguration};
    for (int i = 0; i < 4; ++i) printBoxes_[i]->setState(flags[i]);
}

bool PrefDlg::applyColors() {
    ColorTable* t = colorTable();
    if (!t || !colorElement_) return false;
    const std::vector<ColorIndex> list = colorElements(false);
    // The list position is kept, not the table index, since showPosition takes a position.
    lastColorPosition = positionOf(list, colorElement_->enumValue());
    bool changed = false;
    for (ColorIndex i : list) {
        const std::int8_t level = darknesses_[std::size_t(i)];
        // The call stands left of || so that it runs for every element; with changed first, the
        // first change would short-circuit the rest. A level of -1 becomes 255 in the cast, the
        // stored mark for automatic.
        changed = t->atPropertyChangeToColorMono(i, colors_[std::size_t(i)], static_cast<std::uint8_t>(level)) || changed;
    }
    if (changed) t->updateDisplayDriverTableRepaint(false);
    return changed;
}

bool PrefDlg::applyFonts() {
    FontTable* t = fontTable();
    if (!t || !fontElement_) return false;
    const std::vector<FontIndex> list = fontElements();
    lastFontPosition = positionOf(list, fontElement_->enumValue());
    bool changed = false;
    // As in applyColors, the call comes before || so that later fonts are still written once one
    // has changed.
    for (FontIndex i : list) changed = t->atPropertyChangeToFont(i, fonts_[std::size_t(i)]) || changed;
    if (changed) t->updateDisplayDriverTable();
    return changed;
}

PrintPreferences PrefDlg::printFieldValues() const {
    PrintPreferences p;
    p.magnification = static_cast<int>(static_cast<LongInt*>(magnification_->model())->longValue());
    // Checked again here, so the result is within 1 to 1000 even if magnitudeChanged has not run
    // for the last entry.
    if (p.magnification < minMagnification || p.magnification > maxMagnification) p.magnification = defaultMagnification;
    bool* flags[] = {&p.headerPage, &p.programExplorer, &p.overviewPage, &p.ioConfiguration};
    for (int i = 0; i < 4; ++i) *flags[i] = printBoxes_[i]->isActive();
    return p;
}

}  // namespace qel
