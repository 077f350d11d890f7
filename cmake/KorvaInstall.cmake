# What a host needs of this project, installed into the GNU directories: the module library, its
# header, korva-host (which also installs the host database objects: korva-host init-schema), and the
# packages that let a host's build find them. Tests, benchmarks and fuzzers are never installed.
include(CMakePackageConfigHelpers)

set(KORVA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Korva)
# A host loads the library by its SONAME link, as the loader would for a linked library.
set(KORVA_MODULE_SONAME
  ${CMAKE_SHARED_LIBRARY_PREFIX}korva_enderecamento${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION_MAJOR})

install(TARGETS korva_module korva_headers EXPORT KorvaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/korva_module.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS korva-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT KorvaTargets NAMESPACE Korva:: DESTINATION ${KORVA_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KorvaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/KorvaConfig.cmake
  INSTALL_DESTINATION ${KORVA_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR)
# The SONAME changes with the major version; so does compatibility.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/KorvaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/KorvaConfig.cmake ${PROJECT_BINARY_DIR}/package/KorvaConfigVersion.cmake
  DESTINATION ${KORVA_CMAKE_DIR})

# pkg-config: paths relative to the .pc file, so that an installed tree may be moved or unpacked anywhere.
file(RELATIVE_PATH KORVA_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KORVA_PC_PREFIX "${KORVA_PC_PREFIX}")
file(RELATIVE_PATH KORVA_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KORVA_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/korva.pc.in ${PROJECT_BINARY_DIR}/package/korva.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/korva.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Debian package (scripts/package). dpkg-shlibdeps finds the libraries the binaries link; what
# they load at run time is declared by hand: the Qt SQL drivers and platform plugins, the fonts the
# reports are measured with, and Qt's own translations, which the module loads for the session's
# language.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korva)
set(CPACK_PACKAGE_VENDOR "Korva")
set(CPACK_PACKAGE_CONTACT "Korva developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Product addressing report module for meat-processing plant ERPs")
set(CPACK_PACKAGE_DESCRIPTION
  "A shared library that a Qt 6 host program loads at run time to show the product addressing report, with its public header, CMake and pkg-config packages, and korva-host, a host program that also installs the host database objects and renders the report to PDF.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, fonts-liberation, qt6-translations-l10n")
include(CPack)
