// MSWindow: the standard message boxes, shown as Qt's own until the toolkit has dialogs.

#include <QMessageBox>
#include <QString>

#include <string>

#include "toolkit/mswindow.h"

namespace qel {

namespace {

int showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const std::string& text,
         QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, QString::fromLocal8Bit(text.c_str()), buttons, owner);
    return box.exec();
}

}  // namespace

int MSWindow::messageBox(const char* text, int level) {
    if (startOptions.serviceMode) return consoleMessageBox(text, level);
    const bool caution = level == 1;
    showBox(nullptr, caution ? QMessageBox::Information : QMessageBox::Critical,
         caution ? QStringLiteral("Caution") : QStringLiteral("Error"), text ? text : "", QMessageBox::Ok);
    return boxOk;
}

void MSWindow::cannotQuitDialog() {
    if (startOptions.serviceMode) return DispDriver::cannotQuitDialog();
    showBox(windowHandle_, QMessageBox::Warning, QString::fromLocal8Bit(startOptions.applicationTitle),
         "Windows cannot exit while a Qel program is still running.  "
         "Please stop the Qel program before attempting to exit Windows.",
         QMessageBox::Ok);
}

int MSWindow::confirmQuitDialog(const char* name) {
    if (startOptions.serviceMode) return DispDriver::confirmQuitDialog(name);
    const std::string text =
        name ? std::string("Do you want to save changes to \n") + name + "?" : "Do you want to save changes?";
    switch (showBox(windowHandle_, QMessageBox::Warning, QString::fromLocal8Bit(startOptions.applicationTitle),
                 text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return 1;
    case QMessageBox::No: return 2;
    default: return 0;
    }
}

}  // namespace qel
