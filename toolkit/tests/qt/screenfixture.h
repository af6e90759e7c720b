#pragma once

// Test fixture: the screen driver opened as the main routine opens it, with settings
// and an install folder of its own, and what its window shows.

#include <gtest/gtest.h>

#include <QImage>

#include "runtime/testsupport/scopeddirs.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/devicecontext.h"
#include "toolkit/mswindow.h"

namespace qel {

class ScreenDriverTest : public ::testing::Test {
protected:
    void SetUp() override { open("320x240+0+0"); }
    void TearDown() override { close(); }

    MSWindow* open(const char* geometry) {
        driver = MSWindow::openGeometry(nullptr, geometry);
        currentDispDriver = driver;
        return driver;
    }
    void close() {
        if (driver) driver->free();
        driver = nullptr;
    }
    // The window's backing image.
    QImage& screen() { return *dynamic_cast<QImage*>(driver->getDC()->device()); }

    TempFolder folder;
    ScopedEnv config{"XDG_CONFIG_HOME", folder.path().c_str()};
    ScopedDirs dirs{folder.path().c_str(), folder.path().c_str(), folder.path().c_str()};
    MSWindow* driver = nullptr;
};

}  // namespace qel
