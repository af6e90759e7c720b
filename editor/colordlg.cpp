/*
 * Lets the user pick a colour and shows the current choice by name and sample. initialize makes
 * only the frame and its buttons; initColorDefault then builds the palette, name and preview, and
 * has to run before any of them is used. The palette reports back through blocks that send
 * newColorSelected on a change and accept on a double click. newColorSelected copies the palette's
 * colour into selected_, which the caller reads afterwards.
 */
#include "editor/colordlg.h"

#include <string>

#include "editor/colorsel.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/colortable.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"

namespace qel {

QEL_DEFINE_CLASS(ColorDlg, nullptr, QEL_METHOD("newColorSelected", &ColorDlg::newColorSelected));

namespace {

constexpr PackedPoint previewExtent{60, 60};

Color* entry(ColorIndex c) { return currentDispDriver->colorTable()->colorAt(c); }

// The colour a default stands for: a property's base colour.
ColorIndex referredColor(ColorIndex c) {
    Color* e = entry(c);
    // Follows one step only; a property with a negative base has nothing to refer to and is
    // returned as it is.
    return e->isProperty() && e->baseColor() >= 0 ? e->baseColor() : c;
}

}  // namespace

std::string defaultColorLabel(ColorIndex c) {
    return std::string("Default (") + currentDispDriver->nameOfColor(referredColor(c)) + ")";
}

Object* ColorDlg::initialize() {
    super::initialize();
    title("Select Color");
    allowUserResize(false);
    addOKButton();
    addCancelButton();
    return this;
}

ColorDlg* ColorDlg::initColorDefault(ColorIndex color, ColorIndex def) {
    DispDriver* d = currentDispDriver;
    default_ = def;
    fieldVG()->makeHorizontal()->edge(true)->borderWidth(0);
    colors_ = TitledVG::new_();
    colors_->title("Colors");
    colors_->makeVertical()->betweenSpace(2);
    colors_->attachTo(fieldVG());
    palette_ = ColorSel::new_();
    palette_->changeAction(Block::new_()->receiverSelector(this, "newColorSelected"));
    palette_->selectedAction(Block::new_()->receiverSelector(this, "accept"));
    if (def >= 0) {
        palette_->defaultColorIndex(def);
        if (entry(def)->isProperty()) title((std::string("Select Color for ") + d->nameOfColor(def)).c_str());
    }
    ColorTable* table = d->colorTable();
    for (ColorIndex i = 0; i < table->size(); ++i) {
        const int type = table->colorAt(i)->type();
        if (type == colorStandard || type == colorCustom) palette_->addColor(i);
    }
    // calc has to precede the extent, which is computed from the rows and columns it sets.
    palette_->calc();
    palette_->setDefaultExtent();
    palette_->attachTo(colors_);
    addField(palette_);

    StringView* spacer = StringView::new_();
    spacer->str("  ");
    spacer->setDefaultExtent();
    spacer->attachTo(fieldVG());

    TitledVG* previewGroup = TitledVG::new_();
    previewGroup->title("Preview");
    preview_ = View3d::new_();
    preview_->borderWidth(1);
    preview_->makeFlat();
    preview_->outsideExtent(previewExtent);
    preview_->attachTo(previewGroup);
    previewGroup->attachTo(fieldVG());

    name_ = StringView::new_();
    name_->centerJustify();
    name_->attachTo(colors_);

    palette_->selectedColor(color);
    // Selecting in code runs no change action, so the name and preview are filled by hand. A
    // colour the palette lacks leaves entry 0 selected.
    newColorSelected();
    name_->outsideExtent({palette_->outsideWidth(), name_->defaultExtent().y()});
    return this;
}

void ColorDlg::newColorSelected() {
    selected_ = palette_->selectedColor();
    // Tests the entry, not the colour: the same colour may also have a cell in the grid, where it
    // shows its plain name.
    const bool isDefault = default_ >= 0 && palette_->hasDefaultRow() && palette_->selectedEntry() == 0;
    name_->str(isDefault ? defaultColorLabel(default_).c_str() : currentDispDriver->nameOfColor(selected_));
    preview_->backgroundColorIndex(selected_);
    preview_->repaint();
}

View* ColorDlg::foregroundColorIndex(ColorIndex c) {
    DlgBox::foregroundColorIndex(c);
    if (preview_) preview_->borderColorIndex(c);
    return this;
}

View3d* ColorDlg::backgroundColorIndex(ColorIndex c) {
    DlgBox::backgroundColorIndex(c);
    // The preview shows the choice and not the dialog's background, so it gets selected_ again.
    if (preview_) preview_->backgroundColorIndex(selected_);
    return this;
}

}  // namespace qel
