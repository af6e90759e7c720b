#pragma once

// Screen-driver tests on a real X server: waiting for the window system, and comparing
// what the screen shows with the driver's backing image.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <string>

#include "toolkit/eventpump.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {

class XScreenTest : public ScreenDriverTest {
protected:
    // Lets the window system catch up until the condition holds; false after five seconds.
    template <class Condition>
    bool settleUntil(Condition&& condition) {
        for (int i = 0; i < 500; ++i) {
            DispDriver::eventPump()->dispatchWaiting();
            if (condition()) return true;
            ::usleep(10000);
        }
        return false;
    }
    bool exposed() { return settleUntil([this] { return driver->windowHandle()->windowHandle()->isExposed(); }); }
    // Reads and dispatches the events the window system delivers, as the event loop
    // does, until the condition holds; false after five seconds.
    template <class Condition>
    bool runUntil(Condition&& condition) {
        return settleUntil([&] {
            while (pendingEventCount() > 0) {
                Sensor::readEvent();
                driver->processEvent();
            }
            return condition();
        });
    }

    // The screenshot of the window once it equals the backing image; on a mismatch the
    // test fails and the shot is saved under name for a look.
    QImage expectScreenShowsBackingImage(const char* name) {
        QImage shot;
        const bool same = settleUntil([&] {
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(driver->windowHandle()->winId())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
            return shot == screen();
        });
        if (!same) {
            const std::string saved = ::testing::TempDir() + name;
            ADD_FAILURE() << "the screen differs from what was drawn; screenshot saved as "
                          << (shot.save(QString::fromStdString(saved)) ? saved : "(not saved)");
        }
        return shot;
    }
};

}  // namespace qel
