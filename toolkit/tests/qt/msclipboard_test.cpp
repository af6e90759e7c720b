/*
 * Puts text, program objects and another program's text on the clipboard in turn and checks which
 * kind the driver reports. Objects travel with a picture and replace the text, and the driver
 * tells them from plain text that merely looks the same.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <string>

#include "runtime/scmemory.h"
#include "toolkit/tests/qt/screenfixture.h"

namespace qel {
namespace {

// Takes over the string a getter hands out: copies it, frees it with sc_free and turns null into a
// marker that can be compared.
std::string take(char* text) {
    const std::string s = text ? text : "<nil>";
    sc_free(text);
    return s;
}

using ClipboardTest = ScreenDriverTest;

TEST_F(ClipboardTest, TextAndObjectsAreToldApart) {
    ASSERT_NE(driver, nullptr);
    driver->setClipboardTextLength("hello\0rest", 10);
    EXPECT_TRUE(driver->isClipboardTextAvailable());
    EXPECT_EQ(take(driver->getClipboardText()), "hello");
    EXPECT_FALSE(driver->areClipboardObjectsAvailable());
    EXPECT_EQ(take(driver->getClipboardObjects()), "<nil>");

    const std::string program = "(component 0 \"Formula\" (name \"f\"))";
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    driver->setClipboardObjectsLengthImage(program.c_str(), static_cast<int>(program.size()), &picture);
    EXPECT_TRUE(driver->areClipboardObjectsAvailable());
    EXPECT_EQ(take(driver->getClipboardObjects()), program);
    EXPECT_FALSE(driver->isClipboardTextAvailable());
    EXPECT_EQ(qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData()).size(), QSize(4, 3));

    // Display text put there by another program is not objects of this environment.
    auto* foreign = new QMimeData;
    foreign->setText("(component 0 \"Formula\")");
    QGuiApplication::clipboard()->setMimeData(foreign);
    EXPECT_FALSE(driver->areClipboardObjectsAvailable());
    EXPECT_EQ(take(driver->getClipboardText()), "(component 0 \"Formula\")");
    // A null text leaves the clipboard as it was, even with a length of 3.
    driver->setClipboardTextLength(nullptr, 3);
    EXPECT_EQ(take(driver->getClipboardText()), "(component 0 \"Formula\")");
}

}  // namespace
}  // namespace qel
