// Fuzz target of the menu-definition reader: the input is read as a menu text from
// memory and, through a file, as a menu file and as a custom menu file applied to a
// small bar. Bad input may raise numbered errors; it must never crash, hang or leak.
// Every menu read must survive being copied, or a copy refused, and freed.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/custommenus.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/menureader.h"

namespace qel {
namespace {

void readText(const std::string& text) {
    MenuBar* bar = MenuBar::new_();
    escGuard([&] { bar->readFromString(text.c_str()); }, [](int) { errClear(); });
    // A copy may run out of menu numbers: it raises and leaves the menu copied whole.
    MenuView* twin = nullptr;
    escGuard([&] { twin = static_cast<MenuView*>(bar->copy()); }, [](int) { errClear(); });
    for (MenuView* m : {static_cast<MenuView*>(bar), twin}) {
        for (int i = 0; m && i < m->size(); ++i) {
            menuLabelText(m->itemAt(i)->str());
            m->itemAt(i)->isVisible();
        }
    }
    if (twin) twin->reallyFree();
    bar->reallyFree();
}

void readFiles(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("menutext", MFD_CLOEXEC);
    if (fd < 0) return;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        MenuBar* bar = MenuBar::new_();
        escGuard([&] { bar->readFrom(path.c_str()); }, [](int) { errClear(); });
        bar->reallyFree();
        bar = MenuBar::new_();
        bar->readFromString("(&File (\"&Save\" save)) (&Help (\"&About\" about))");
        escGuard([&] { menuLoadCustomMenus(path.c_str(), bar); }, [](int) { errClear(); });
        bar->reallyFree();
    }
    ::close(fd);
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = [] {
        qel::startQuietRuntime();
        qel::currentDispDriver = qel::DispDriver::new_();
        return true;
    }();
    (void)started;
    qel::readText(std::string(reinterpret_cast<const char*>(data), size).c_str());
    qel::readFiles(data, size);
    return 0;
}
