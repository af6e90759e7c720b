#pragma once

// Opening a view's "Number" page and choosing a format of the view's own, as a user does.

#include <gtest/gtest.h>

#include "editor/enumfield.h"
#include "editor/numformatvg.h"
#include "editor/propdlg.h"
#include "editor/ptabvg.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/rolodex.h"
#include "values/formatter.h"

namespace qel::numberpage {

// Adds the view's pages to dialog; its "Number" page must offer only the row of the value
// (integer or real). Clears "Global Format" and chooses hexadecimal integers and scientific
// reals. Answers the page, nil when the view offers none.
inline NumFormatVG* chooseOwnFormat(PTabVG* v, PropDlg* dialog, bool integer) {
    dialog->addMainTab();
    v->addPropertiesTo(dialog);
    NumFormatVG* page = v->numberPage();
    if (!page) return nullptr;
    EXPECT_EQ(dialog->roloDex()->vgAtLabel("Number"), page);
    EXPECT_EQ(page->baseField()->superView() != nullptr, integer);
    EXPECT_EQ(page->notationField()->superView() != nullptr, !integer);
    page->globalBox()->selectEdit();
    page->baseField()->enumValue(3);  // hexadecimal
    page->notationField()->enumValue(Formatter::scientific);
    return page;
}

}  // namespace qel::numberpage
