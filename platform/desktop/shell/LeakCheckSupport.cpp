/*
 * Walks the loaded shared objects, collects their names, then reopens each one with a flag that
 * stops it from being unloaded. All of this is compiled in only when the address sanitizer is on.
 */
#include "platform/desktop/shell/LeakCheckSupport.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_LEAK_CHECKED 1
#endif
#endif

namespace desktop {

void keepLoadedLibrariesUntilExit() {
#ifdef QV_LEAK_CHECKED
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is listed with an empty name and needs no pinning.
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            // Zero continues the walk; any other value would stop it at this library.
            return 0;
        },
        &names);
    for (const std::string& name : names) {
        // Only marks libraries that are loaded already; the flag outlives the handle.
        if (void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
    }
#endif
}

}  // namespace desktop
