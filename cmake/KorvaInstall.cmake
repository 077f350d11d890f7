# What a host needs of this project, installed into the GNU directories: the module library, its
# header, korva-host (which also installs the host database objects: korva-host init-schema), and the
# packages that let a host's build find them. Tests, benchmarks and fuzzers are never installed.
include(CMakePackageConfigHelpers)

set(KORVA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Korva)
# A host loads the library by its SONAME link, as the loader would for a linked library.
set(KORVA_MODULE_SONAME
  ${CMAKE_SHARED_LIBRARY_PREFIX}korva_enderecamento${CMAKE_SHARED_LIBRARY_SUFFIX}.${PROJECT_VERSION_MAJOR})

install(TARGETS korva_module korva_headers EXPORT KorvaTargets
  LIBRARY DESTINATION ${KORVA_INSTALL_MODULEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/korva_module.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS korva-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page and the changelog as Debian ships them: compressed, without a time stamp, so that the
# same sources give the same package.
# A fresh build folder has no package folder yet.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
foreach(doc host/korva-host.1 cmake/debian/changelog)
  get_filename_component(name ${doc} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${doc})
  execute_process(COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/${doc}
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/package/${name}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${doc}")
  endif()
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/package/korva-host.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/package/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT KorvaTargets NAMESPACE Korva:: DESTINATION ${KORVA_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KorvaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/KorvaConfig.cmake
  INSTALL_DESTINATION ${KORVA_CMAKE_DIR}
  PATH_VARS KORVA_INSTALL_MODULEDIR)
# The SONAME changes with the major version; so does compatibility.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/KorvaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/KorvaConfig.cmake ${PROJECT_BINARY_DIR}/package/KorvaConfigVersion.cmake
  DESTINATION ${KORVA_CMAKE_DIR})

# pkg-config: paths relative to the .pc file, so that an installed tree may be moved or unpacked anywhere.
file(RELATIVE_PATH KORVA_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KORVA_PC_PREFIX "${KORVA_PC_PREFIX}")
file(RELATIVE_PATH KORVA_PC_LIBDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH KORVA_PC_MODULEDIR ${CMAKE_INSTALL_PREFIX} ${KORVA_INSTALL_FULL_MODULEDIR})
file(RELATIVE_PATH KORVA_PC_INCLUDEDIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/korva.pc.in ${PROJECT_BINARY_DIR}/package/korva.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/korva.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Debian package (scripts/package), checked with lintian by tests/install. dpkg-shlibdeps finds
# the libraries the binaries link; what they load at run time is declared by hand: the Qt SQL drivers
# and platform plugins, the fonts the reports are measured with, and Qt's own translations, which the
# module loads for the session's language. The module is a plug-in in a folder of its own (see
# KorvaInstallDirs.cmake): no shlibs file, no ldconfig.
set(KORVA_PACKAGE_MAINTAINER "Korva developers <korva@example.org>" CACHE STRING
  "Maintainer field of the Debian package: the name and address of whoever publishes it")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korva)
set(CPACK_PACKAGE_VENDOR "Korva")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "product addressing report module for meat-processing plant ERPs")
# Lines of at most 80 columns, as dpkg shows them; CPack puts the summary first and indents them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The ERP of a meat-processing plant loads this module at run time to show the
product addressing report: for each warehouse and cold chamber, every active
storage address and the products stored there. The report is previewed,
printed or exported to PDF and spreadsheet files.
.
The package holds the module library, its public header with CMake and
pkg-config files for the host's build, and korva-host, a host program that
installs the host database objects on SQLite or PostgreSQL, fills them with
demonstration data and renders the report to PDF without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, fonts-liberation, qt6-translations-l10n")
include(CPack)
