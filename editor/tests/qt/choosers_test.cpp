#include <gtest/gtest.h>

#include "editor/colordlg.h"
#include "editor/colorfield.h"
#include "editor/fontdlg.h"
#include "editor/fonttypes.h"
#include "editor/tests/qt/goldenpicture.h"
#include "editor/tests/qt/panelpictures.h"
#include "toolkit/fonttable.h"

namespace qel {
namespace {

using ChooserPictures = PanelPictures;

// The palette of every standard colour with Red selected, and a field whose colour is
// its default.
TEST_F(ChooserPictures, TheColourDialogAndFieldMatchTheirGoldenPicture) {
    panel->outsideExtent({400, 360});
    ColorDlg* dialog = ColorDlg::new_();
    dialog->initColorDefault(driver->allocColorByName("Red"), -1);
    dialog->setDefaultExtent();
    put(dialog, {10, 10});
    dialog->show();
    ColorField* field = ColorField::new_();
    const ColorIndex title = driver->allocColorByName("Object Title");
    field->setDefaultIndex(title);
    field->enumValue(title);
    field->backgroundColorIndex(face);
    field->foregroundColorIndex(driver->allocColorByName("Black"));
    field->setDefaultExtent();
    put(field, {10, 320});
    expectGoldenPictureOf(driver, panel, "colordialog.png");
}

// The dialog for a font property at its default, over a list of types of its own: the
// base font's face, which scales, and one of three sizes.
TEST_F(ChooserPictures, TheFontDialogMatchesItsGoldenPicture) {
    panel->outsideExtent({420, 330});
    const std::vector<FontTypeEntry> saved = fontTypesOffered();
    const FontIndex text = driver->allocFontByPropertyName("Dialog Box Text");
    const Fonts* base = driver->fontTable()->fontAt(driver->fontTable()->fontAt(text)->baseFont());
    fontTypesOffered({{base->name(), 1, true, {}, {}}, {"Fixed", 1, false, {}, {{8, {}}, {10, {}}, {12, {}}}}});
    FontDlg* dialog = FontDlg::new_();
    dialog->defaultFontFontValue(text, text);
    dialog->setDefaultExtent();
    put(dialog, {10, 10});
    dialog->show();
    expectGoldenPictureOf(driver, panel, "fontdialog.png");
    fontTypesOffered(saved);
}

}  // namespace
}  // namespace qel
