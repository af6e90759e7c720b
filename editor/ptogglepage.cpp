// The Toggle Control's properties pages.

#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/infopanel.h"
#include "editor/listview.h"
#include "editor/propdlg.h"
#include "editor/propgroups.h"
#include "editor/ptoggle.h"
#include "editor/selectpixmapvg.h"
#include "kinds/toggle.h"
#include "runtime/block.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/pixmaptoggle.h"
#include "toolkit/rolodex.h"
#include "toolkit/titledvg.h"
#include "values/container.h"
#include "values/longint.h"

namespace qel {

namespace {

// The page's lines of the presentations, in the order of their numbers.
constexpr const char* formatLabels[] = {"Button",          "Check Box",         "Vertical Paddle",
                                        "Horizontal Paddle", "Vertical Rocker", "Horizontal Rocker",
                                        "Vertical Slide",  "Horizontal Slide",  "<Custom>"};

SelectPixmapVG* pictureChooser(const char* title, const std::string& file) {
    SelectPixmapVG* chooser = SelectPixmapVG::new_();
    chooser->displayMode(5);
    chooser->fileListNumLines(5);
    chooser->selectFileVGTitle(title);
    chooser->fileName(file.c_str());
    chooser->layoutVG();
    return chooser;
}

}  // namespace

PTabVG* PToggle::addPropertiesTo(PropDlg* dialog) {
    // One above the other: side by side the two are wider than a 640-pixel main window.
    ViewGroup* pictures = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    // Names accepted earlier but not put in force, because another presentation was chosen, are
    // offered again.
    page_.on = pictureChooser("On Picture", pendingOnFile_.empty() ? onFile_ : pendingOnFile_);
    page_.off = pictureChooser("Off Picture", pendingOffFile_.empty() ? offFile_ : pendingOffFile_);
    page_.on->attachTo(pictures);
    page_.off->attachTo(pictures);
    dialog->roloDex()->addTabVg("Custom", pictures);
    super::addPropertiesTo(dialog);
    // Comes last, when the choosers and the base's pages are in place to be enabled or disabled.
    listViewChanged();
    return this;
}

// Builds the main page and keeps its widgets in page_, from which setPrivateMain reads the
// answers; the view's own settings are not changed here.
ViewGroup* PToggle::privateMainVG() {
    auto* m = static_cast<Toggle*>(device());
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);

    TitledVG* format = addTitledGroup("Format", page);
    page_.formats = ListView::new_();
    // A line's index is its presentation's number, so highlight and highlightedLine need no
    // conversion.
    for (const char* label : formatLabels) page_.formats->addStr(label);
    page_.formats->highlight(format_);
    page_.formats->numLines(9);
    page_.formats->setDefaultExtent();
    page_.formats->changeAction(Block::new_()->receiverSelector(this, "listViewChanged"));
    page_.formats->attachTo(format);

    ViewGroup* middle = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    if (ExecutionVG* execution = executionGroup()) {
        execution->attachTo(middle);
        if (heldByRun()) execution->disableEditing();
    }
    TitledVG* layout = addTitledGroup("Layout", middle);
    layout->spaceViewsEqually(false);
    page_.scaled = addBox<CheckBox>("Scaled", scaled_, layout);
    page_.caption = addBox<CheckBox>("Show Caption", showCaption_, layout);
    middle->attachTo(page);

    if (InitVG* init = initGroup()) {
        page_.initial = EnumField::new_();
        page_.initial->addEnumStrValue("0", 0);
        page_.initial->addEnumStrValue("1", 1);
        Container* initial = m ? m->initialValue() : nullptr;
        // Any value but 0 shows as 1, and setPrivateMain stores what is shown: an initial value of
        // 5 becomes 1 once the page is applied.
        page_.initial->enumValue(initial && initial->longValue() != 0 ? 1 : 0);
        fitChoices(page_.initial);
        init->addVGToTop(addLabelledRow("Initial Value: ", page_.initial, nullptr));
        init->attachTo(page);
    }
    return page;
}

PToggle* PToggle::listViewChanged() {
    const int line = page_.formats ? page_.formats->highlightedLine() : format_;
    enableEditingIf(page_.caption, line >= verticalPaddle);
    enableEditingIf(page_.on, line == custom);
    enableEditingIf(page_.off, line == custom);
    return this;
}

PTabVG* PToggle::setPropertiesFrom(PropDlg* dialog) {
    if (page_.on && page_.off) {
        // Taken before the base's part runs, because setPrivateMain copies the pending names and
        // does not ask the choosers.
        pendingOnFile_ = page_.on->fileName();
        pendingOffFile_ = page_.off->fileName();
    }
    return super::setPropertiesFrom(dialog);
}

// The start settings are the base's; the page adds the initial value and the switch.
void PToggle::setPrivateMain(ViewGroup*) {
    auto* m = static_cast<Toggle*>(device());
    if (!page_.formats) return;
    if (m && page_.initial) m->initialValue(static_cast<LongInt*>(LongInt::new_())->longValue(page_.initial->enumValue()));
    // A negative line means none is highlighted, and the present format stands.
    const int line = page_.formats->highlightedLine() < 0 ? format_ : page_.formats->highlightedLine();
    scaled_ = page_.scaled->isActive();
    // For a button or box the caption setting is left as it was, since its check box is disabled
    // for them.
    if (line >= verticalPaddle) showCaption_ = page_.caption->isActive();
    if (line == custom) {
        // Only the custom switch takes the names; otherwise they wait as pending ones for the next
        // time the page opens.
        onFile_ = pendingOnFile_;
        offFile_ = pendingOffFile_;
    }
    if (line == format_) {
        // The switch stays; only how it is drawn changes.
        View* w = switchView();
        if (format_ >= verticalPaddle)
            configurePictures(w);
        else if (auto* b = dynamic_cast<Button*>(w))
            b->canStretchX(scaled_)->canStretchY(scaled_);
        else if (auto* c = dynamic_cast<BiStateControl*>(w))
            c->canStretchX(scaled_)->canStretchY(scaled_);
        scaled_ ? makeScaled() : makeNotScaled();
        // The size is the same; setting it again after the flags and spacing lets the layout
        // follow them.
        outsideExtent(outsideExtent());
    } else {
        // Must follow the assignments above: format builds the new widget from scaled_,
        // showCaption_ and the picture names.
        format(line);
    }
    if (m) m->setModified();
}

PTabVG* PToggle::cancelledPropertiesFrom(PropDlg* dialog) {
    // Drops the pointers to the dialog's widgets; setPrivateMain does nothing while page_.formats
    // is null. The pending picture names are kept.
    page_ = {};
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
