#pragma once

// The base of every object kind's detail view: the view that shows an object's fields
// inside its frame. It answers the colour and font questions of the frames and the
// properties dialog, runs the kind's own property pages through the dialog, keeps the
// fields that an input pin feeds read-only, and filters the input of objects from
// imported libraries.

#include <cstdint>

#include "toolkit/tabvg.h"

namespace qel {

class ExecutionVG;
class Formatter;
class InitVG;
class MenuView;
class NPortDevice;
class NumFormatVG;
class PrintLayout;
class PropDlg;
class Stream;
class ViewGroup;

class PTabVG : public TabVG {
    QEL_CLASS(PTabVG, TabVG)
public:
    Object* initialize() override;

    NPortDevice* device() const;
    PTabVG* setModified();
    bool notImported() const;
    bool onDetailView() const { return onDetailView_; }
    PTabVG* onDetailView(bool flag) { return onDetailView_ = flag, this; }

    // Colours and fonts. A negative default means the view has none of its own.
    using TabVG::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    ColorIndex foregroundColorIndex() const { return foregroundColor_; }
    using TabVG::font;
    View* font(FontIndex f) override;
    FontIndex font() const { return fontIndex_; }
    virtual bool haveForegroundColor() { return true; }
    virtual bool haveForegroundFont() { return true; }
    virtual bool haveBackgroundColor() { return true; }
    virtual bool haveUsableBackgroundColor() { return true; }
    virtual ColorIndex defaultBgIndex() { return -1; }
    virtual ColorIndex defaultFgIndex();
    virtual FontIndex defaultFontIndex();

    // The kind's own property pages, held from addPropertiesTo until applied or cancelled.
    virtual PTabVG* addPropertiesTo(PropDlg* dialog);
    virtual PTabVG* setPropertiesFrom(PropDlg* dialog);
    virtual PTabVG* cancelledPropertiesFrom(PropDlg* dialog);
    virtual ViewGroup* privateMainVG() { return nullptr; }
    virtual ViewGroup* privateFontsVG() { return nullptr; }
    virtual ViewGroup* privateColorsVG() { return nullptr; }
    virtual void setPrivateMain(ViewGroup*) {}
    virtual void setPrivateFonts(ViewGroup*) {}
    virtual void setPrivateColors(ViewGroup*) {}
    // Kinds with a number format of their own get the "Number" page: its own format, or
    // nil while the object uses the shared one; taking over f, nil for the shared one.
    virtual bool hasNumberFormat() { return false; }
    virtual Formatter* ownNumberFormat() { return nullptr; }
    virtual void ownNumberFormat(Formatter*) {}
    NumFormatVG* numberPage() const { return numberPage_; }
    // The General card's "Initialization" group of the kinds that start over (values
    // cleared, a constant's initial value), and the constants' "Execution" group. Both
    // are made before privateMainVG, which may place them in its page; the others stand
    // in a row above it.
    InitVG* initGroup() const { return initGroup_; }
    ExecutionVG* executionGroup() const { return executionGroup_; }

    // The view's own entries of the object menu, the caller's to free; nil for none.
    virtual MenuView* defaultMenu() { return nullptr; }
    // The entries the object offers while it shows its icon; nil for none.
    virtual MenuView* defaultIconMenu() { return nullptr; }
    // Whether a right click offers the view's own menu on a panel the operator may not edit.
    virtual bool hasOperatorMenu() { return false; }

    // The kind's own print-out after the object's page (its transactions, its texts).
    virtual PTabVG* printObjSpecificStuffUsing(PrintLayout*) { return this; }

    // An operator panel may make a button view its Enter or Escape button; such a view
    // keeps the roles in its model. Other views are never asked about the roles.
    virtual bool canBeDefaultButton() { return false; }
    virtual bool isEnterButton();
    virtual bool isEscapeButton();
    virtual PTabVG* isEnterButton(bool flag);
    virtual PTabVG* isEscapeButton(bool flag);

    virtual bool isSimpleObject() { return false; }
    virtual bool deleteTitleBarOnPanel() { return false; }
    virtual bool allowDoubleClickWhenImported() { return false; }

    // Attaches f in the view's colours and font as the next field of its Tab order.
    View* attachField(View* f);
    virtual View* fieldNamed(const char* text);
    View* fieldWithModel(const Object* m);
    View* fieldWithModelName(const char* text);
    void setFocus() override;

    bool processEvent() override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    void saveToLevel(Stream* writer, int level) override;

protected:
    // The frame that shows the view, or else the view, takes the size that shows it.
    void fitFrame();
    // A kind whose page applies the start settings itself, in its own order among its
    // settings (so that a refused setting leaves the later ones unapplied).
    virtual bool pageAppliesStartGroups() const { return false; }
    // The "Initialization" group's boxes, then the "Execution" group's, into the object.
    void setInitGroup();
    void setExecutionGroup();

private:
    void addStartGroupsTo(PropDlg* dialog);
    void placeStartGroupsIn(PropDlg* dialog);
    // Fields that input pin i feeds: editable or not.
    void feedFields(int i, bool editable);

    bool onDetailView_ = true;
    ViewGroup* colorsPage_ = nullptr;
    ViewGroup* mainPage_ = nullptr;
    ViewGroup* fontsPage_ = nullptr;
    NumFormatVG* numberPage_ = nullptr;
    InitVG* initGroup_ = nullptr;
    ExecutionVG* executionGroup_ = nullptr;
    ColorIndex foregroundColor_ = 0;
    FontIndex fontIndex_ = 0;
};

// The detail view of the kinds that show no fields of their own.
class PTabVGnf : public PTabVG {
    QEL_CLASS(PTabVGnf, PTabVG)
public:
    bool haveForegroundColor() override { return false; }
    bool haveForegroundFont() override { return false; }
    bool isSimpleObject() override { return true; }
};

}  // namespace qel
