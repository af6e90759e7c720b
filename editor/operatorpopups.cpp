#include "editor/operatorpopups.h"

#include <algorithm>
#include <optional>
#include <string>

#include "editor/confirmkeys.h"
#include "editor/elistbox.h"
#include "editor/filedlg.h"
#include "editor/inputpopup.h"
#include "kinds/msgbox.h"
#include "kinds/operatordialogs.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/editview.h"
#include "toolkit/fonttable.h"
#include "toolkit/headlesstables.h"
#include "toolkit/okbox.h"
#include "toolkit/pixmapview.h"
#include "toolkit/screendriver.h"
#include "toolkit/tabvg.h"
#include "toolkit/view3d.h"

namespace qel {

namespace {

struct PopupScreen {
    ScreenStartOptions options;
    std::optional<std::string> display;
    DispDriver* opened = nullptr;
    View3d* backdrop = nullptr;
    bool failed = false;
};

PopupScreen& popupScreen() {
    static PopupScreen screen;
    return screen;
}

// The editor's screen when its window is up; else the one opened for the first pop-up,
// tried once, so that a run without a display fails fast at every dialog.
DispDriver* popupDriver() {
    if (currentDispDriver) return currentDispDriver->erased() ? nullptr : currentDispDriver;
    PopupScreen& screen = popupScreen();
    if (screen.failed) return nullptr;
    screen.opened = openScreenDriver(screen.options, screen.display ? screen.display->c_str() : nullptr, nullptr);
    screen.failed = !screen.opened;
    currentDispDriver = screen.opened;
    if (!screen.opened) return nullptr;
    // The program was read before this screen: its objects' colours and fonts are in the
    // headless tables.
    headlessTablesInto(screen.opened->colorTable(), screen.opened->fontTable());
    offerConfirmKeysTo(screen.opened);
    // The driver paints no background of its own: where a pop-up over another (an
    // input's refusal) closes, the backdrop repaints the screen.
    View3d* backdrop = screen.backdrop = View3d::new_();
    backdrop->borderWidth(0);
    backdrop->backgroundColorIndex(screen.opened->allocColorByName("White"));
    backdrop->attachTo(screen.opened);
    backdrop->origin(PackedPoint(0, 0));
    backdrop->extent(screen.opened->extent());
    // A driver stands erased until shown, and views on it draw nothing.
    screen.opened->show();
    return screen.opened;
}

// A backslash and "n" in a message break the line as a line feed does.
std::string withLineBreaks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// The box's font reaches its buttons too, so theirs comes after it.
void applyPopupLook(DlgBox* box, const PopupLookIndices& look) {
    if (const int c = look[LookRole::titleBarBG]; c >= 0) box->titleBarBackgroundColorIndex(c);
    if (const int c = look[LookRole::titleBarText]; c >= 0) box->titleBarForegroundColorIndex(c);
    if (const int f = look[LookRole::titleFont]; f >= 0 && box->titleBar()) box->titleBar()->font(f);
    if (const int c = look[LookRole::background]; c >= 0) box->backgroundColorIndex(c);
    if (const int c = look[LookRole::text]; c >= 0) box->foregroundColorIndex(c);
    if (const int f = look[LookRole::textFont]; f >= 0) box->font(f);
    if (const int f = look[LookRole::buttonFont]; f >= 0)
        for (int i = 0; i < box->buttonCount(); ++i) box->buttonAt(i)->font(f)->setDefaultExtent();
}

namespace {

void place(DlgBox* box, const PopupPlace& where) {
    box->title(where.title.c_str());
    if (!where.showTitle) box->titleOff();
    applyPopupLook(box, where.look);
    box->setDefaultExtent();
    if (where.centered)
        box->centerWithin(currentDispDriver);
    else
        box->origin(PackedPoint(where.x, where.y));
    if (where.timeout > 0) box->timeout(where.timeout);
    box->allowStopButtonHits(true);
    box->allowUserResize(false);
}

void answerFrom(DlgBox* box, bool accepted, PopupAnswer& answer) {
    answer.chosen = accepted || box->selectedButton() >= 0 ? box->selectedButton() : -1;
    answer.timedOut = box->timedOut();
    answer.stopped = box->stopButtonHit();
    const PackedPoint at = box->origin();
    const PackedPoint size = box->extent();
    answer.x = at.x();
    answer.y = at.y();
    answer.width = size.x();
    answer.height = size.y();
}

// The symbol before the message: a square at least 32 wide that grows with a long text,
// or a custom picture at its own size when it is not scaled.
void addSymbol(OKBox* box, const MessageRequest& request) {
    const bool custom = request.symbol == MsgBox::customSymbol;
    const char* builtIn = MsgBox::symbolBitmap(request.symbol);
    if (!custom && !builtIn) return;
    if (custom && request.customFile.empty()) return;
    PixmapView* picture = PixmapView::new_();
    picture->fileNameNoCaution(custom ? request.customFile.c_str() : builtIn);
    const int mode = custom ? request.pictureMode : 0;
    picture->pictureMode(mode);
    picture->borderWidth(0);
    PackedPoint size = picture->defaultExtent();
    if (mode == 0) {
        const PackedPoint text = box->textView()->defaultExtent();
        const int side = std::max(32, static_cast<int>(0.7 * std::min(text.x(), text.y())));
        size = PackedPoint(side, side);
    }
    // The box lays its fields out at their natural sizes: the frame holds the picture to its own.
    FixedView* frame = FixedView::new_();
    frame->minimumExtent(size);
    frame->edge(false);
    picture->attachTo(frame);
    box->fieldVG()->makeHorizontal()->betweenSpace(15);
    frame->attachTo(box->fieldVG());
    frame->moveToBack();
}

bool showMessageBox(const MessageRequest& request, PopupAnswer& answer) {
    if (!popupDriver()) return false;
    Owned<OKBox> box(OKBox::new_());
    box->printLines(withLineBreaks(request.message).c_str());
    box->removeAllButtons();
    for (const std::string& label : request.buttons) box->addButton(label.c_str());
    // The symbol's square follows the text's size in the message's font.
    applyPopupLook(box.get(), request.place.look);
    addSymbol(box.get(), request);
    if (request.defaultButton >= 0 && request.defaultButton < static_cast<int>(request.buttons.size()))
        box->setDefaultButton(request.defaultButton);
    place(box.get(), request.place);
    const bool accepted = box->edit() != nullptr;
    answerFrom(box.get(), accepted, answer);
    return true;
}

bool showInput(InputRequest& request, PopupAnswer& answer) {
    if (!popupDriver()) return false;
    Owned<InputPopup> box(InputPopup::new_());
    box->request(&request);
    place(box.get(), request.place);
    const bool accepted = box->edit() != nullptr;
    answerFrom(box.get(), accepted, answer);
    // Only the object's acceptance closes the pop-up as OK; Enter in the field too.
    if (accepted) answer.chosen = 0;
    return true;
}

bool showFileDialog(const FileRequest& request, std::string& path) {
    if (!popupDriver()) return false;
    Owned<FileDlg> dialog(FileDlg::new_());
    dialog->title(request.title.c_str());
    request.forWriting ? dialog->prepareForSaveAs() : dialog->prepareForOpen();
    dialog->disableExtension();
    // Last, so that a wildcard in the start sets the listing's filter.
    dialog->str(request.start.c_str());
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    dialog->areYouSureDialog(request.forWriting);
    dialog->fileMustExist(!request.forWriting);
    path = dialog->edit() ? dialog->str() : "";
    return true;
}

bool showList(const ListRequest& request, PopupAnswer& answer) {
    if (!popupDriver()) return false;
    Owned<EListBox> box(EListBox::new_());
    for (const std::string& entry : request.entries) box->addStr(entry.c_str());
    box->okButtonText(request.okText.c_str());
    box->cancelButtonText(request.cancelText.c_str());
    box->selAllButtonText(request.selectAllText.c_str());
    box->clrAllButtonText(request.clearAllText.c_str());
    if (const int f = request.place.look[LookRole::textFont]; f >= 0) box->listEntryFont(f);
    if (const int f = request.place.look[LookRole::buttonFont]; f >= 0) box->buttonFont(f);
    box->numElements(request.visibleLines);
    box->multipleSelection(request.multiple);
    const std::size_t first = request.defaultEntry >= 0 &&
                                      request.defaultEntry < static_cast<int>(request.entries.size())
                                  ? static_cast<std::size_t>(request.defaultEntry)
                                  : 0;
    if (!request.entries.empty()) box->name(request.entries[first].c_str());
    place(box.get(), request.place);
    box->allowUserResize(true);
    if (request.width > 0 && request.height > 0) box->extent(PackedPoint(request.width, request.height));
    const bool accepted = box->edit() != nullptr;
    answerFrom(box.get(), accepted, answer);
    answer.chosen = accepted ? 0 : 1;
    if (accepted && request.multiple) {
        answer.lines = box->indicesSelected();
    } else if (accepted && box->index() >= 0) {
        answer.lines = {box->index()};
    }
    return true;
}

}  // namespace

void installOperatorPopups() {
    OperatorDialogs& hooks = operatorDialogs();
    hooks.messageBox = &showMessageBox;
    hooks.inputDialog = &showInput;
    hooks.fileDialog = &showFileDialog;
    hooks.listDialog = &showList;
}

void operatorPopupsScreen(const ScreenStartOptions& options, const char* display) {
    PopupScreen& screen = popupScreen();
    screen.options = options;
    screen.display = display ? std::optional<std::string>(display) : std::nullopt;
}

void closeOperatorPopupsScreen() {
    PopupScreen& screen = popupScreen();
    if (!screen.opened) return;
    if (currentDispDriver == screen.opened) currentDispDriver = nullptr;
    screen.backdrop->removeFromSuperView();
    screen.backdrop->free();
    screen.backdrop = nullptr;
    screen.opened->free();
    screen.opened = nullptr;
}

}  // namespace qel
