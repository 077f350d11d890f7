// Start-up when the library is loaded. This file is linked after every static library of the module
// (see CMakeLists.txt), so its initialiser runs after theirs: the forms it creates may rely on any
// static object of those libraries.

#include "module/ModuleApplication.h"

namespace {

__attribute__((constructor)) void moduleLoaded() noexcept
{
    korva::ModuleApplication::instance().startUpAtLoad();
}

} // namespace
