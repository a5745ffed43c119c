#pragma once
// Lets a sanitizer build's leak check name what the GL driver leaves behind.
//
// Mesa's software driver (swrast and the LLVM it compiles shaders with) is unloaded when
// SDL closes the display at quit, before the leak check runs at exit. The driver's own
// allocations then show up as leaks from an unknown module, which no suppression can
// match. Pinned, the libraries keep their names, and tools/lsan.supp matches them.

namespace desktop {

/// In a sanitizer build: keeps every shared library loaded so far mapped until the process
/// ends (call it once the GL context exists). Does nothing in other builds.
void keepLoadedLibrariesUntilExit();

}  // namespace desktop
