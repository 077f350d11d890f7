# korva_add_library(<name> SOURCES ... [DEPS ...])
# One static library per source folder; headers are included as "folder/File.h" from src/.
function(korva_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# korva_add_test(<name> SOURCES ... [DEPS ...] [LABELS ...])
# A QtTest executable run by CTest on the offscreen platform. Tests labelled "postgres" need
# KORVA_TEST_PG_URL (scripts/test starts a throwaway cluster and sets it).
function(korva_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${A_DEPS})
  target_compile_definitions(${name} PRIVATE KORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KORVA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    LABELS "${A_LABELS}"
    TIMEOUT 600)
endfunction()

# korva_folder_library(<name> [DEPS ...]): a static library of every .cpp under the current folder,
# sub-folders included except those that are libraries of their own (EXCLUDE ...).
function(korva_folder_library name)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex ${A_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  # Headers stay in the source list so that AUTOMOC sees their Q_OBJECT classes.
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    korva_add_library(${name} SOURCES ${sources} DEPS ${A_DEPS})
  else()
    # Nothing written yet in this folder: an empty interface keeps dependents configurable.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# korva_folder_tests([DEPS ...] [BOTH_BACKENDS tst_a tst_b ...]): one QtTest executable per tst_*.cpp
# of the current folder. A file named tst_*_pg.cpp is labelled "postgres". A test listed under
# BOTH_BACKENDS is written once and built twice: tst_a runs on SQLite, tst_a_pg (labelled "postgres")
# runs the same functions on PostgreSQL; korva::test::testBackend() tells them apart.
function(korva_folder_tests)
  cmake_parse_arguments(A "" "" "DEPS;BOTH_BACKENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  set(deps ${A_DEPS})
  if(TARGET korva_testsupport)
    list(APPEND deps korva_testsupport)
  endif()
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    set(labels "")
    if(base MATCHES "_pg$")
      set(labels postgres)
    endif()
    korva_add_test(${base} SOURCES ${t} DEPS ${deps} LABELS ${labels})
    if(base IN_LIST A_BOTH_BACKENDS)
      korva_add_test(${base}_pg SOURCES ${t} DEPS ${deps} LABELS postgres)
      target_compile_definitions(${base}_pg PRIVATE KORVA_TEST_POSTGRES=1)
    endif()
  endforeach()
  foreach(b ${A_BOTH_BACKENDS})
    if(NOT TARGET ${b})
      message(FATAL_ERROR "BOTH_BACKENDS names ${b}, which is not a test of ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
endfunction()
