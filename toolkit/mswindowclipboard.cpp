// MSWindow: the clipboard. Text goes as plain text; copied objects go as their program
// text under a type of this environment's own, so that only a running copy of it
// (this one or another) offers objects to paste, optionally with their picture.

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "runtime/sctext.h"
#include "toolkit/mswindow.h"

namespace qel {

namespace {

constexpr const char objectsType[] = "application/x-qel-objects";

QClipboard* clipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }

const QMimeData* clipboardData() {
    QClipboard* c = clipboard();
    return c ? c->mimeData() : nullptr;
}

// A new copy of the bytes up to the first NUL.
char* copyUpToNul(const QByteArray& bytes) {
    const qsizetype n = bytes.indexOf('\0');
    return sc_strdup(QByteArray(bytes.constData(), n < 0 ? bytes.size() : n).constData());
}

void put(QMimeData* data) {
    if (QClipboard* c = clipboard())
        c->setMimeData(data);
    else
        delete data;
}

}  // namespace

bool MSWindow::isClipboardTextAvailable() {
    const QMimeData* d = clipboardData();
    return d && d->hasText();
}

char* MSWindow::getClipboardText() {
    if (!isClipboardTextAvailable()) return nullptr;
    return copyUpToNul(clipboardData()->text().toUtf8());
}

void MSWindow::setClipboardTextLength(const char* text, int length) {
    if (!text || length < 0) return;
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(text, length));
    put(data);
}

bool MSWindow::areClipboardObjectsAvailable() {
    const QMimeData* d = clipboardData();
    return d && d->hasFormat(objectsType);
}

char* MSWindow::getClipboardObjects() {
    if (!areClipboardObjectsAvailable()) return nullptr;
    return copyUpToNul(clipboardData()->data(objectsType));
}

void MSWindow::setClipboardObjectsLength(const char* text, int length) {
    setClipboardObjectsLengthImage(text, length, nullptr);
}

void MSWindow::setClipboardObjectsLengthImage(const char* text, int length, ImageHandle image) {
    if (!text || length < 0) return;
    auto* data = new QMimeData;
    data->setData(objectsType, QByteArray(text, length));
    if (image) data->setImageData(*static_cast<const QImage*>(image));
    put(data);
}

}  // namespace qel
