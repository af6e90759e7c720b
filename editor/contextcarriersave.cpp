// The edit window's block of a program file ("contextCarrier" in its context's block),
// what it does when a loaded program brings it to life, and how it follows its context:
// pins added, deleted or renamed, and the context's name. The program file keeps the
// block for the window, which reads it when it is made; while the window lives, the
// program writes the window's block in its place.

#include <cstring>
#include <string>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/iopanel.h"
#include "editor/savedview.h"
#include "editor/termview.h"
#include "model/context.h"
#include "model/ipfiler.h"
#include "model/userfunc.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "toolkit/mdiframe.h"

namespace qel {

// Writing

void ContextCarrier::saveToLevel(Stream* writer, int level) {
    const auto at = static_cast<std::int16_t>(level);
    super::saveToLevel(writer, level);
    syncUpCarbonCopies();
    const bool secured = writer->securedSave();
    // The view the window shows once read: without a work area to read, that is the panel.
    const bool detail = clientType_ != clientTypePanel && !secured && detailViewAvailable();
    writer->atPutNameValue(at, "active", detail ? "detail" : "panel");
    putViewBlock(writer, level, "panel", panelView_, panelViewInfo_);
    if (!secured) putViewBlock(writer, level, "detail", detailView_, detailViewInfo_);
    if (numberFormatsInfo_) putViewBlock(writer, level, "numberFormats", nullptr, numberFormatsInfo_);
}

// Reading

void ContextCarrier::getFrom(const char* keyword, Stream* reader) {
    DispDriver* d = currentDispDriver;
    const bool tables = d && d->colorTable() && d->fontTable();
    Context* m = contextModel();
    if (textIs(keyword, "detail")) {
        // The work area shown is read where it stands; kept as text, it would be copied
        // and read a second time as soon as the window comes to life.
        View* area = clientType_ == clientTypeDetail && !detailView_ ? makeView(detailViewClient) : nullptr;
        if (!area) return (void)delayedGetDetailViewFrom(reader);
        sc_free(detailViewInfo_);
        detailViewInfo_ = nullptr;
        readView(area, reader);
    } else if (textIs(keyword, "panel")) {
        delayedGetPanelViewFrom(reader);
    } else if (textIs(keyword, "numberFormats")) {
        // The program's number formats, kept as read for the main program's window.
        rememberBlockInto(numberFormatsInfo_, reader);
    } else if (textIs(keyword, "waveformSettings") || textIs(keyword, "delGlob") || textIs(keyword, "terminals")) {
        // Entries of earlier releases that no longer mean anything.
    } else if (textIs(keyword, "active")) {
        const char* value = reader->nextArg();
        clientType_ = textIs(value, "panel") ? clientTypePanel : textIs(value, "detail") ? clientTypeDetail : clientTypeNone;
    } else if (textIs(keyword, "description")) {
        Owned<StrArray> lines(readSavedDescription(this, reader));
        if (m && lines) m->description(lines.release());
    } else if (tables && textIs(keyword, "font")) {
        font(d->getFontFrom(reader));
    } else if (tables && m && textIs(keyword, "titleFg")) {
        m->popupTitleFG(d->getColorFrom(reader));
    } else if (tables && m && textIs(keyword, "titleBg")) {
        m->popupTitleBG(d->getColorFrom(reader));
    } else if (tables && m && textIs(keyword, "titleFont")) {
        m->popupTitleFont(d->getFontFrom(reader));
    } else {
        super::getFrom(keyword, reader);
    }
}

// Coming to life

Object* ContextCarrier::awake() {
    backgroundColorIndex(backgroundColorIndex());
    foregroundColorIndex(foregroundColorIndex());
    font(font());
    if (clientType_ == clientTypeDetail && !detailViewAvailable()) clientType_ = clientTypePanel;
    View* chosen = clientType_ == clientTypePanel || (clientType_ != clientTypeDetail && !detailView())
                       ? panelView_
                       : static_cast<View*>(detailView());
    if (chosen) {
        const PackedPoint e = chosen->outsideExtent();
        setClientView(chosen);
        if (isRestored()) {
            if (e.x() < 1 || e.y() < 1)
                setDefaultExtent();
            else
                clientViewExtent(e);
        } else if (isMaximized()) {
            extent(extent());
        }
    }
    updateTitleBar();
    return this;
}

Window* ContextCarrier::prepareToOpen() {
    if (clientType_ == clientTypeDetail && !detailView_) detailView();
    if (clientType_ == clientTypePanel && !panelView_) panelView();
    awake();
    return this;
}

ContextCarrier* ContextCarrier::updateTitleBar() {
    Context* m = contextModel();
    if (!m) return this;
    std::string text = m->name() ? m->name() : "";
    if (auto* function = dynamic_cast<UserFunc*>(m); function && function->isImported()) {
        const char* library = function->libraryName();
        text = std::string(library ? library : "") + "." + text;
    }
    if (m->isSecured())
        text += " (Secured)";
    else if (m->isImported())
        text += " (View Only)";
    if (View* bar = titleBar()) {
        title(text.c_str());
        if (!bar->erased() && bar->isAttachedToDisplay()) bar->repaint();
    }
    if (MDIFrame* f = mainMDIFrame()) f->relayoutMenuFromWindowMenuList();
    return this;
}

// Following the context

void ContextCarrier::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != model()) return;
    const auto n = static_cast<std::int16_t>(index);
    switch (change) {
    case Change::any:
        // The strips follow the pins as they are now; freeing them would leave the lines
        // at the context's pins hanging on pin views that are gone.
        for (IOPanel* strip : {inputPanel_, outputPanel_}) {
            if (!strip) continue;
            strip->model(model());
            const int pins = strip == inputPanel_ ? numInputs() : numOutputs();
            for (auto i = static_cast<std::int16_t>(strip->count() + 1); i <= pins; ++i)
                strip->atInsertViewOf(i, strip == inputPanel_ ? inputAt(i) : outputAt(i));
        }
        resizeForIOChange();
        break;
    case Change::inputAdded:
        addInputAt(n);
        resizeForIOChange();
        break;
    case Change::outputAdded:
        addOutputAt(n);
        resizeForIOChange();
        break;
    case Change::inputDeleted:
        if (inputPanel_) inputPanel_->deleteViewAt(n);
        resizeForIOChange();
        break;
    case Change::outputDeleted:
        if (outputPanel_) outputPanel_->deleteViewAt(n);
        resizeForIOChange();
        break;
    case Change::title:
        resizeForIOChange();
        updateTitleBar();
        break;
    case Change::newModel: updateTitleBar(); break;
    case Change::inputDeleting:
    case Change::outputDeleting: {
        // The pin's lines go now and its view lets go of it before the model frees it;
        // the view leaves its strip with the pin (inputDeleted or outputDeleted).
        IOPanel* strip = change == Change::inputDeleting ? inputPanel_ : outputPanel_;
        if (TermView* v = strip ? strip->terminalAt(n) : nullptr) v->freeConnections()->model(nullptr);
        break;
    }
    default: break;
    }
}

ContextCarrier* ContextCarrier::resizeForIOChange() {
    const bool shown = !erased();
    if (shown) erase();
    outsideExtent(outsideExtent());
    if (shown) show();
    return this;
}

}  // namespace qel
