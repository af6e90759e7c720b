// MSWindow: the main window and its procedure. Input becomes queued events; size,
// activation, closing and painting are handled here. All drawing goes to the window's
// backing image, which painting copies to the screen.

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QSessionManager>
#include <QWheelEvent>
#include <QWidget>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/devicecontext.h"
#include "toolkit/geometrystring.h"
#include "toolkit/inputevent.h"
#include "toolkit/mswindow.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

// Posted when the user closes the window; it becomes the quit event.
const QEvent::Type closeRequest = static_cast<QEvent::Type>(QEvent::registerEventType());

int keyState(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? mkShift : 0) | ((m & Qt::ControlModifier) ? mkControl : 0);
}

int modifierBits(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? modifierShift : 0) | ((m & Qt::ControlModifier) ? modifierControl : 0);
}

int virtualKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab;
    case Qt::Key_Shift: return vkShift;
    case Qt::Key_Control: return vkControl;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    default: return key >= Qt::Key_F1 && key <= Qt::Key_F12 ? vkF1 + (key - Qt::Key_F1) : vkOther;
    }
}

PackedPoint pointOf(const QPointF& p) { return {static_cast<int>(p.x()), static_cast<int>(p.y())}; }

// Errors do not unwind through the window system: each message is guarded as each event
// of the loop is, and what it raised is reported.
template <class Body>
void guarded(Body&& body) {
    escGuard(body, [](int code) {
        if (code != 0 && errorState.errorReporter) errorState.errorReporter->reportError();
        errClear();
    });
}

}  // namespace

class MSWindow::MainWindow final : public QWidget {
public:
    explicit MainWindow(MSWindow* driver) : driver_(driver) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The window's device context is fetched again for the new image; what was drawn stays.
    void makeBacking(QSize size) {
        driver_->replaceDC(nullptr);
        QImage image(size.expandedTo({1, 1}), QImage::Format_RGB32);
        image.fill(Qt::white);
        if (!backing_.isNull()) QPainter(&image).drawImage(0, 0, backing_);
        backing_ = image;
        driver_->replaceDC(new DeviceContext(&backing_, DeviceContext::rasterDisplay, this));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        for (const QRect& r : e->region()) p.drawImage(r, backing_, r);
    }

    void resizeEvent(QResizeEvent* e) override {
        makeBacking(e->size());
        if (isMinimized()) return;
        driver_->mswExtent({e->size().width(), e->size().height()});
        driver_->forgetDlgBackgrounds();
        driver_->recordDamagedOriginSize(PackedPoint(), {e->size().width(), e->size().height()});
    }

    void moveEvent(QMoveEvent*) override { driver_->forgetDlgBackgrounds(); }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::ActivationChange) activation(isActiveWindow());
        if (e->type() == QEvent::WindowStateChange) driver_->sysCommandNotify();
        QWidget::changeEvent(e);
    }

    void activation(bool active) {
        if (!active) {
            driver_->sysCommandNotify();
            driver_->windowDeactivated();
            inputLatches.windowActive = false;
            return;
        }
        driver_->windowActivated();
        inputLatches.windowActive = true;
        if (isMinimized()) return;
        setFocus();
        update();
        driver_->forgetDlgBackgrounds();
    }

    // The window is never closed by the window system: the request becomes the quit event.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (driver_->getModalBehavior() > 0)
            driver_->beep();
        else
            QCoreApplication::postEvent(this, new QEvent(closeRequest));
    }

    bool event(QEvent* e) override {
        bool handled = true;
        guarded([&] { handled = dispatch(e); });
        return handled;
    }

    // Tab is a key of the views, not a move between native widgets.
    bool focusNextPrevChild(bool) override { return false; }

    void mouseMoveEvent(QMouseEvent* e) override { mouse(InputMessage::mouseMove, e); }

    // Notches of 120 eighths of a degree; a fine wheel's parts add up to whole notches.
    void wheelEvent(QWheelEvent* e) override {
        wheelTurn_ += e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        const int notches = wheelTurn_ / 120;
        if (notches == 0) return;
        wheelTurn_ -= notches * 120;
        input(InputMessage::wheel, {.point = pointOf(e->position()),
                                    .keyState = keyState(e->modifiers()),
                                    .minimized = isMinimized(),
                                    .wheelNotches = notches});
    }
    void leaveEvent(QEvent*) override { input(InputMessage::nonClientMouseMove, {}); }

    void mousePressEvent(QMouseEvent* e) override { button(e, true); }
    void mouseReleaseEvent(QMouseEvent* e) override { button(e, false); }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            mouse(InputMessage::leftButtonDoubleClick, e);
        else
            mousePressEvent(e);
    }

    void keyPressEvent(QKeyEvent* e) override {
        const int modifiers = modifierBits(e->modifiers());
        input(InputMessage::keyDown, {.modifiers = modifiers, .virtualKey = virtualKey(e->key())});
        // Delete types no character; Shift+Tab types a Tab.
        QByteArray text = e->key() == Qt::Key_Backtab ? QByteArray("\t") : e->text().toUtf8();
        if (text.isEmpty() || e->key() == Qt::Key_Delete) return;
        input(InputMessage::character, {.modifiers = modifiers, .text = text.constData()});
    }

    void keyReleaseEvent(QKeyEvent* e) override {
        if (e->isAutoRepeat()) return;
        input(InputMessage::keyUp, {.modifiers = modifierBits(e->modifiers()), .virtualKey = virtualKey(e->key())});
    }

private:
    bool dispatch(QEvent* e) {
        if (e->type() != closeRequest) return QWidget::event(e);
        windowInputMessage(driver_, InputMessage::closeRequest, {});
        return true;
    }

    void input(InputMessage m, const InputMessageArgs& a) { windowInputMessage(driver_, m, a); }

    void button(const QMouseEvent* e, bool down) {
        switch (e->button()) {
        case Qt::LeftButton: mouse(down ? InputMessage::leftButtonDown : InputMessage::leftButtonUp, e); break;
        case Qt::RightButton: mouse(down ? InputMessage::rightButtonDown : InputMessage::rightButtonUp, e); break;
        case Qt::MiddleButton: mouse(down ? InputMessage::middleButtonDown : InputMessage::middleButtonUp, e); break;
        default: break;
        }
    }

    void mouse(InputMessage m, const QMouseEvent* e) {
        input(m, {.point = pointOf(e->position()), .keyState = keyState(e->modifiers()), .minimized = isMinimized()});
    }

    MSWindow* driver_;
    QImage backing_;
    int wheelTurn_ = 0;
};

// The geometry text places the window as it is created.
void MSWindow::createMainWindow(const char* geometry) {
    auto* w = new MainWindow(this);
    windowHandle_ = w;
    // The session may end only when the owner agrees.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, w, [this](QSessionManager& session) {
        guarded([&] {
            if (!toolkitHost().confirmQuit()) session.cancel();
        });
    });
    if (geometry) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect now = w->geometry();
        placeWindow(applyGeometryString(geometry, {now.x(), now.y(), now.width(), now.height()}, screen.width(),
                                        screen.height()));
    }
    w->makeBacking(w->size());
}

// The frame's corner goes to x, y.
void MSWindow::placeWindow(const WindowRect& r) {
    windowHandle_->resize(r.width, r.height);
    windowHandle_->move(r.x, r.y);
}

void MSWindow::destroyMainWindow() {
    delete windowHandle_;
    windowHandle_ = nullptr;
}

}  // namespace qel
