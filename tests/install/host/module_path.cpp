// Where the installed package says the module is, and its version; set on the compiler's command line
// from the CMake package or from pkg-config.
#ifndef KORVA_MODULE_TARGET_FILE
#define KORVA_MODULE_TARGET_FILE KORVA_MODULE_PATH
#endif

extern const char* const kModulePath = KORVA_MODULE_PATH;
extern const char* const kModuleTargetFile = KORVA_MODULE_TARGET_FILE;
extern const char* const kPackageVersion = KORVA_PACKAGE_VERSION;
