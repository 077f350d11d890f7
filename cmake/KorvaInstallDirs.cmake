# Install directories. On Debian and its derivatives libraries go into the multiarch folder for every
# prefix, as Debian's own packaging helpers configure CMake projects (GNUInstallDirs chooses it only
# for the /usr prefix). Then the Debian package can be made from the everyday build tree, and a copy
# installed under /usr/local is found by the loader, pkg-config and find_package alike.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}" CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
# The module is loaded with dlopen() by its path, never linked: like every such plug-in on Debian it
# lives in a folder of its own under the library folder, outside the loader's search path, so that it
# needs neither ldconfig nor a package named after its SONAME.
set(KORVA_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/korva)
set(KORVA_INSTALL_FULL_MODULEDIR ${CMAKE_INSTALL_FULL_LIBDIR}/korva)
