/*
 * Keeps a dialog over the instrument configuration in memory and offers the same instruments as a
 * pick list for placing an object. updateContents rebuilds the visible list and names_ together,
 * so a line number in the list is also the index into names_; editDev and deleteDev rely on that.
 * The three editing actions call updateContents after a successful change and set modified_, which
 * accept tests before it writes anything. Work that can fail runs inside reported, whose false
 * result leaves the dialog as it was.
 */
#include "editor/plugconfig.h"

#include <algorithm>

#include "editor/listdlg.h"
#include "editor/listview.h"
#include "editor/plugedit.h"
#include "editor/reported.h"
#include "instio/ppdevice.h"
#include "instio/sysconfig.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/help.h"
#include "toolkit/pixmapview.h"
#include "toolkit/statusbar.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

// The Block actions made in initialize refer to these methods by name, so a string here and the
// one used there must stay the same.
QEL_DEFINE_CLASS(PlugConfig, nullptr, QEL_METHOD("addDev", &PlugConfig::addDev),
                 QEL_METHOD("deleteDev", &PlugConfig::deleteDev), QEL_METHOD("editDev", &PlugConfig::editDev),
                 QEL_METHOD("help", &PlugConfig::help));

namespace {

// Made on first use and kept for the session.
PlugConfig* plugconfigShared = nullptr;

Button* plugconfigButton(const char* label, const char* message, Object* receiver, ViewGroup* group) {
    Button* button = Button::new_();
    button->label(label);
    button->action(Block::new_()->receiverSelector(receiver, message));
    button->setDefaultExtent();
    button->attachTo(group);
    return button;
}

}  // namespace

PlugConfig* PlugConfig::shared() {
    if (!plugconfigShared) plugconfigShared = static_cast<PlugConfig*>(PlugConfig::new_());
    return plugconfigShared;
}

void PlugConfig::config() {
    PlugConfig* dialog = shared();
    // The dialog object is reused, so the flag is cleared for this run before it opens; startEdit
    // then fills the list once more as the dialog comes up.
    dialog->updateContents();
    dialog->modified_ = false;
    dialog->edit();
}

std::string PlugConfig::create() {
    const std::vector<PlugLine> lines = plugConfiguredLines(true);
    Owned<ListDlg> dialog(ListDlg::new_());
    dialog->title("Select VXIplug&play Instrument");
    for (const PlugLine& line : lines) dialog->addStr(line.fullName.c_str());
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    if (!dialog->edit()) return {};
    const int at = dialog->selectedStrOffset();
    // The strings were added in the order of lines, so the offset chosen is an index into it; a
    // negative offset means nothing was selected.
    if (at < 0 || at >= int(lines.size())) return {};
    std::string text;
    // If building the text fails, text stays empty and the caller sees the same result as after
    // Cancel.
    reported([&] { text = plugCreateText(lines[std::size_t(at)].name); });
    return text;
}

Object* PlugConfig::initialize() {
    super::initialize();
    title("VXIplug&play Instrument Configuration");
    addOKButton();
    addCancelButton();
    addButtonMessageReceiver("Help", "help", this);
    setDefaultButton(0);
    ViewGroup* row = ViewGroup::horizontal()->edgeTopBottomLeftRight(1, 1, 1, 1);
    row->borderWidth(2);
    ViewGroup* left = ViewGroup::vertical();
    StringView* label = StringView::new_();
    label->str("Currently Configured Instruments:");
    label->leftJustify();
    label->setDefaultExtent();
    label->attachTo(left);
    list_ = ListView::new_();
    list_->privateModel(StrArray::new_());
    list_->selectedAction(Block::new_()->receiverSelector(this, "editDev"));
    list_->attachTo(left);
    left->attachTo(row);
    ViewGroup* right = ViewGroup::vertical()->canStretchY(false);
    add_ = plugconfigButton("Add Instrument...", "addDev", this, right);
    delete_ = plugconfigButton("Delete Instrument...", "deleteDev", this, right);
    edit_ = plugconfigButton("Edit Instrument...", "editDev", this, right);
    PixmapView* logo = PixmapView::new_();
    logo->borderWidth(0);
    logo->fileNameNoCaution("pnplogo_intBmp");
    logo->setDefaultExtent();
    logo->attachTo(right);
    right->attachTo(row);
    addField(row);
    return this;
}

void PlugConfig::startEdit() {
    // longest_ only grows while the dialog is open, so it starts again from zero here; otherwise a
    // long name from an earlier run would still count as the widest.
    longest_ = 0;
    updateContents();
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    super::startEdit();
}

PlugConfig* PlugConfig::updateContents() {
    // Read before the list is cleared, so that the highlight can be put back at the same place.
    const int highlighted = list_->highlightedLine();
    list_->clear();
    names_.clear();
    bool grew = false;
    const std::vector<PlugLine> lines = plugConfiguredLines(false);
    for (const PlugLine& line : lines) {
        list_->addStr(line.fullName.c_str());
        names_.push_back(line.name);
        if (line.fullName.size() > longest_) longest_ = line.fullName.size(), grew = true;
    }
    // The dialog is resized only when a name longer than any seen in this run arrives, so it does
    // not shrink under the user after a deletion.
    if (grew && isAttachedToDisplay()) setDefaultExtent();
    if (lines.empty()) {
        edit_->disableEditing();
        delete_->disableEditing();
        list_->unHighlight();
    } else {
        edit_->enableEditing();
        delete_->enableEditing();
        list_->highlight(std::clamp(highlighted, 0, int(lines.size()) - 1));
    }
    // This comes after the enabling above so that it has the last word; editing an instrument
    // stays possible in this mode.
    if (runOnly) {
        delete_->disableEditing();
        add_->disableEditing();
    }
    if (isAttachedToDisplay()) repaint();
    return this;
}

PlugConfig* PlugConfig::addDev() {
    if (PlugEdit::editDevice(nullptr, {})) {
        modified_ = true;
        updateContents();
    }
    return this;
}

PlugConfig* PlugConfig::editDev() {
    const int at = list_->highlightedLine();
    if (at < 0 || at >= int(names_.size())) return this;
    PPDevice* device = nullptr;
    // The lookup is by name and may fail, in which case device is still null and must not reach
    // editDevice, where null stands for adding a new instrument.
    if (!reported([&] { device = &plugDeviceNamed(names_[std::size_t(at)]); })) return this;
    if (PlugEdit::editDevice(device, plugUsers())) {
        updateContents();
        modified_ = true;
    }
    return this;
}

PlugConfig* PlugConfig::deleteDev() {
    const int at = list_->highlightedLine();
    if (at < 0 || at >= int(names_.size())) return this;
    if (reported([&] { deletePlugDevice(names_[std::size_t(at)], plugUsers()); })) {
        updateContents();
        modified_ = true;
    }
    return this;
}

DlgBox* PlugConfig::accept() {
    if (modified_) {
        reported([] { SysConfig::writeSysConfig(); });
        modified_ = false;
        changed(Change::value);
    }
    return super::accept();
}

bool PlugConfig::cancel() {
    // The file is read again whether or not modified_ is set.
    reported([] { SysConfig::readSysConfig(); });
    modified_ = false;
    return super::cancel();
}

PlugConfig* PlugConfig::help() {
    Help::help("VXI_Pnp_Conf");
    StatusBar::displayReady();
    return this;
}

}  // namespace qel
