#pragma once

// The open view of a Toggle Control: a two-state switch that shows whether the value is
// 0 and sets it to 1 or 0 when clicked. The switch is one of nine presentations: a push
// button, a check box, six lever, rocker and slide switches drawn as two pictures each,
// or two pictures of the user's. Scaled, the switch fills the view and its pictures
// stretch; otherwise it keeps its own size at the top.

#include <cstdint>
#include <string>

#include "editor/pvalueview.h"

namespace qel {

class CheckBox;
class ListView;
class EnumField;
class SelectPixmapVG;

class PToggle : public PValueView {
    QEL_CLASS(PToggle, PValueView)
public:
    enum Presentation : std::uint8_t {
        button, checkBox, verticalPaddle, horizontalPaddle, verticalRocker, horizontalRocker,
        verticalSlide, horizontalSlide, custom
    };
    Object* copy() const override;

    // The widget that shows the value: a BinButton, a CheckBox or a PixmapToggle.
    View* switchView() const;
    int format() const { return format_; }
    // Another presentation gets a new widget; the one shown already is kept.
    PToggle* format(int presentation);
    bool isScaled() const { return scaled_; }
    bool showsCaption() const { return showCaption_; }
    const std::string& onPictureFile() const { return onFile_; }
    const std::string& offPictureFile() const { return offFile_; }
    // The custom presentation's pictures, shown at once when it is in force.
    PToggle* pictureFiles(const char* on, const char* off);
    PToggle* makeScaled();
    PToggle* makeNotScaled();
    // The switch's actions.
    void controlOn();
    void controlOff();
    // On an operator panel the switch stands alone: its caption names it.
    bool deleteTitleBarOnPanel() override { return true; }

    // The "Format" list, the layout and execution settings, the initial value; and a
    // "Custom" card of the two pictures.
    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    PTabVG* setPropertiesFrom(PropDlg* dialog) override;
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    // A line of the format list chosen: the caption is offered for the picture switches,
    // the pictures for the custom one.
    PToggle* listViewChanged();
    struct Page {
        ListView* formats = nullptr;
        CheckBox* scaled = nullptr;
        CheckBox* caption = nullptr;
        EnumField* initial = nullptr;
        SelectPixmapVG* on = nullptr;
        SelectPixmapVG* off = nullptr;
    };
    const Page& page() const { return page_; }

    void saveToLevel(Stream* writer, int level) override;
    using PValueView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    void install() override;
    DepObject* watchedPart() override;
    void refresh() override;

private:
    // A new widget for the presentation, installed in place of the old one; the view
    // keeps its size when scaled or told to, else takes its default size.
    void installSwitch(bool keepSize);
    void myView(View* widget);
    // The picture switch's pictures and caption, and how it draws them.
    void configurePictures(View* widget);
    // A button or box that does not fill the view though it is scaled, as a new view has.
    bool switchKeepsOwnSize() const;

    std::uint8_t format_ = checkBox;
    bool scaled_ = true;
    bool showCaption_ = true;
    std::string onFile_, offFile_;
    std::string pendingOnFile_, pendingOffFile_;
    Page page_;
};

}  // namespace qel
