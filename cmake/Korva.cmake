# korva_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> [AS <path>])
# Gives <target> the include root of the current folder: a folder of the build tree that holds only a
# link to this source folder, under the path its headers are included by ("report/Document.h",
# "reports/addressing/AddressingReport.h", "host/Schema.h"; AS names another path). So a folder's
# headers resolve only in targets that link its library, and an include of a folder that is not a
# declared dependency fails to compile.
function(korva_include_root target scope)
  cmake_parse_arguments(A "" "AS" "" ${ARGN})
  file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(path MATCHES "^\\.\\.")
    # Outside src/ (host/): included by its path from the project's root.
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(A_AS)
    set(path ${A_AS})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${path} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# korva_add_library(<name> SOURCES ... [PUBLIC ...] [PRIVATE ...])
# One static library per source folder, its sources listed (headers too, so that AUTOMOC sees their
# Q_OBJECT classes). PUBLIC names what its headers include, PRIVATE what only its sources include.
function(korva_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  korva_include_root(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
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

# korva_add_tests(TESTS tst_a tst_b ... [DEPS ...] [BOTH_BACKENDS tst_a ...])
# One QtTest executable per listed test, from <test>.cpp of the current folder, linked with DEPS and
# the shared fixtures. A test named tst_*_pg is labelled "postgres". A test listed under BOTH_BACKENDS
# is written once and built twice: tst_a runs on SQLite, tst_a_pg (labelled "postgres") runs the same
# functions on PostgreSQL; korva::test::testBackend() tells them apart.
function(korva_add_tests)
  cmake_parse_arguments(A "" "" "TESTS;DEPS;BOTH_BACKENDS" ${ARGN})
  set(deps ${A_DEPS} korva_testsupport)
  foreach(b ${A_BOTH_BACKENDS})
    if(NOT b IN_LIST A_TESTS)
      message(FATAL_ERROR "BOTH_BACKENDS names ${b}, which is not a test of ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
  foreach(base ${A_TESTS})
    set(labels "")
    if(base MATCHES "_pg$")
      set(labels postgres)
    endif()
    korva_add_test(${base} SOURCES ${base}.cpp DEPS ${deps} LABELS ${labels})
    if(base IN_LIST A_BOTH_BACKENDS)
      korva_add_test(${base}_pg SOURCES ${base}.cpp DEPS ${deps} LABELS postgres)
      target_compile_definitions(${base}_pg PRIVATE KORVA_TEST_POSTGRES=1)
    endif()
  endforeach()
endfunction()
