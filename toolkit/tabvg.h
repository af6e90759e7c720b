#pragma once

// A layout group that keeps an ordered list of focusable fields and moves the keyboard
// focus along it with Tab, Shift+Tab, Ctrl+N and Ctrl+P, wrapping at the ends or
// handing the key on to its container. The fields are not owned by the list.

#include "toolkit/viewgroup.h"

namespace qel {

class TabVG : public ViewGroup {
    QEL_CLASS(TabVG, ViewGroup)
public:
    Object* initialize() override;
    Object* copy() const override;
    Object* copyFrom(const Object* other) override;
    Object* free() override;

    TabVG* createFieldList();
    TabVG* addField(View* v);
    TabVG* removeField(View* v);
    TabVG* removeAllFields();
    View* fieldAt(int i);
    // The field's index, or that of the field it lies inside; -1 for neither.
    int offsetOfField(View* v);
    Collection* fields() const { return fieldList_; }
    TabVG* doWrap(bool flag);
    bool doWrap() const { return doWrap_; }

    View* nextEditField();
    View* prevEditField();
    View* nextEditFieldNoWrap();
    View* prevEditFieldNoWrap();
    virtual void activateFieldOnTab(View* v);
    virtual void activateFieldOnBackTab(View* v);
    TabVG* activateFirstField();
    TabVG* activateLastField();

    bool couldTakeFocus() override;
    bool canTakeFocus() override;
    void setFocus() override;
    bool keyboardEvent() override;

private:
    int count() const;
    View* focus() const;

    Collection* fieldList_ = nullptr;
    bool doWrap_ = true;
};

// A group of fixed size that never stretches: a placeholder or spacer.
class FixedView : public ViewGroup {
    QEL_CLASS(FixedView, ViewGroup)
public:
    Object* initialize() override;
    FixedView* minimumExtent(PackedPoint e);
    PackedPoint minimumExtent() const { return minimumExtent_; }
    PackedPoint defaultExtent() override { return minimumExtent_; }

private:
    PackedPoint minimumExtent_{20, 20};
};

}  // namespace qel
