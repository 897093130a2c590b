// Mesa's driver module is unloaded each time SDL shuts its video down, and
// the memory its globals held then looks leaked to LeakSanitizer, from frames
// it can no longer name. Before any test runs, open a GL window once and pin
// every module loaded by then, so reports name their module; the driver's own
// leak of its screen at exit is then suppressed by name. The sanitizer builds
// so report only this project's leaks.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

#include "OffscreenGl.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:_dri.so\n"; }

namespace {
class PinGlDriver : public ::testing::Environment {
public:
    void SetUp() override {
        UseOffscreenDrivers();
        SdlWindow window;
        std::string error;
        if (window.Open("pin", 16, 16, false, false, &error) != SdlWindow::OpenResult::Ok) return;
        std::vector<std::string> drivers;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* out) {
                std::string name = info->dlpi_name ? info->dlpi_name : "";
                if (!name.empty()) static_cast<std::vector<std::string>*>(out)->push_back(name);
                return 0;
            },
            &drivers);
        for (const std::string& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
};

[[maybe_unused]] auto* const kPin = ::testing::AddGlobalTestEnvironment(new PinGlDriver);
}  // namespace
