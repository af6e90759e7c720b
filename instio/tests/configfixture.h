#pragma once

// Test fixture: the configuration file in a folder of its own, and nothing of the
// configuration, its drivers or the manager left behind for the next test.

#include <gtest/gtest.h>

#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/sysconfig.h"
#include "runtime/errors.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/iopath.h"

namespace qel {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { SysConfig::configFilePath(folder.file("qel.io")); }
    void TearDown() override {
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        SysConfig::configFilePath("");
        errClear();
    }
    TempFolder folder;
};

}  // namespace qel
