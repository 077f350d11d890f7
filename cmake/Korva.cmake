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

# Precompiled headers. Most of a source file's compile time is spent reading Qt's headers, so the Qt
# headers that the sources use most are compiled once for all the libraries (korva_pch_lib) and once for
# the test programs (with QtTest and the suites' registration: korva_pch_tests), and reused. GCC uses a
# precompiled header only where every macro defined when it was made is defined alike: korva_pch_lib is
# made with Qt's core definitions alone, which every library has, from headers that test no other;
# QtTest's headers test which Qt libraries are linked, so korva_pch_tests is made with those of every
# test program that has widgets. A header that cannot be used is a warning (-Winvalid-pch), not an
# error: the build then reads the headers as usual.
set(KORVA_PCH_QT_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QHash> <QtCore/QList>
  <QtCore/QLocale> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QProcess>
  <QtCore/QRegularExpression> <QtCore/QScopeGuard> <QtCore/QString> <QtCore/QStringList>
  <QtCore/QTemporaryDir> <QtCore/QTimer> <QtCore/QVariant>
  <QtGui/QAction> <QtGui/QFont> <QtGui/QFontMetricsF> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QPainter>
  <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QFrame> <QtWidgets/QHeaderView>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMenu> <QtWidgets/QMessageBox> <QtWidgets/QTableView>
  <QtWidgets/QToolBar> <QtWidgets/QToolButton> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>
  <QtSql/QSqlDatabase> <QtSql/QSqlError> <QtSql/QSqlQuery>
  <QtPrintSupport/QPrinter>
  <functional> <memory> <optional> <vector>)
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-error=invalid-pch>)

add_library(korva_pch_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/Precompiled.cpp)
target_link_libraries(korva_pch_lib PRIVATE Qt6::Core)
foreach(qt Gui Widgets Sql PrintSupport)
  target_include_directories(korva_pch_lib SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::${qt},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
target_precompile_headers(korva_pch_lib PRIVATE ${KORVA_PCH_QT_HEADERS})
set_target_properties(korva_pch_lib PROPERTIES AUTOMOC OFF)

# korva_add_library(<name> SOURCES ... [PUBLIC ...] [PRIVATE ...])
# One static library per source folder, its sources listed (headers too, so that AUTOMOC sees their
# Q_OBJECT classes). PUBLIC names what its headers include, PRIVATE what only its sources include.
function(korva_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  if(NOT "${A_PUBLIC};${A_PRIVATE}" STREQUAL "Qt6::Core;")
    # Not for a library of Qt's core alone: the widgets' headers would be at hand there.
    set_target_properties(${name} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM korva_pch_lib)
  endif()
  korva_include_root(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
endfunction()

# korva_add_test_program(<name> SOURCES ... DEPS ... [NO_PCH] [WITHOUT_WIDGETS])
# A QtTest program, with the definitions every test gets. Unless NO_PCH it uses the test programs'
# shared precompiled headers (korva_pch_tests, tests/CMakeLists.txt), or with WITHOUT_WIDGETS makes
# its own (Qt's test headers test whether the widgets are linked).
function(korva_add_test_program name)
  cmake_parse_arguments(A "NO_PCH;WITHOUT_WIDGETS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE korva_qttest ${A_DEPS})
  target_compile_definitions(${name} PRIVATE KORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KORVA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The suites' own code with line tables only (file and line in a backtrace or a sanitizer's report, no
  # variables): it compiles a fifth faster; the libraries under test keep their full debug information.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  # Nothing but a placeholder is left in it: the suites include their own moc output.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  if(A_WITHOUT_WIDGETS)
    target_precompile_headers(${name} PRIVATE <QtCore/QObject> <QtCore/QString> <QtCore/QTemporaryDir>
      <QtSql/QSqlDatabase> <QtSql/QSqlError> <QtSql/QSqlQuery> <QtTest/QTest>
      ${PROJECT_SOURCE_DIR}/tests/support/SuiteRegistration.h)
  elseif(NOT A_NO_PCH)
    set_target_properties(${name} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM korva_pch_tests)
  endif()
endfunction()

# korva_register_test(<name> COMMAND ... [LABELS ...])
# A CTest entry run on the offscreen platform. Tests labelled "postgres" need KORVA_TEST_PG_URL
# (scripts/test starts a throwaway cluster and sets it).
function(korva_register_test name)
  cmake_parse_arguments(A "" "" "COMMAND;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND ${A_COMMAND})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    LABELS "${A_LABELS}"
    TIMEOUT 600)
endfunction()

# korva_add_tests(TESTS tst_a tst_b ... [DEPS ...] [BOTH_BACKENDS tst_a ...] [OWN_MAIN tst_c ...]
#                 [WITHOUT_WIDGETS])
# The QtTest suites of the current folder, each from <test>.cpp, linked with DEPS and the shared
# fixtures, each its own CTest entry. A test named tst_*_pg is labelled "postgres". A test listed under
# BOTH_BACKENDS is written once and compiled once: tst_a runs it on SQLite, tst_a_pg (labelled
# "postgres") runs the same functions on PostgreSQL; korva::test::testBackend() tells them apart.
# The suites of a folder share one program, so that the build links a program per folder, not per
# suite: tests_<folder> holds them all. Each suite still runs in a process of its own
# (`tests_<folder> tst_a [QtTest arguments]`, or the link tst_a next to it, tst_a_pg for the
# PostgreSQL run); tests/support/SuiteRegistration.h tells how. A suite with a main of its own
# (OWN_MAIN: it starts itself again as a child, for example) stays a program of its own, and cannot be
# one of BOTH_BACKENDS.
# WITHOUT_WIDGETS says that DEPS do not bring the widgets library (QTEST_MAIN then makes a
# QGuiApplication or a QCoreApplication), for the precompiled headers.
# KORVA_TEST_TARGETS is set to the folder's test programs, for the settings that the folder adds.
function(korva_add_tests)
  cmake_parse_arguments(A "WITHOUT_WIDGETS" "" "TESTS;DEPS;BOTH_BACKENDS;OWN_MAIN" ${ARGN})
  set(deps ${A_DEPS} korva_testsupport)
  set(widgets "")
  if(A_WITHOUT_WIDGETS)
    set(widgets WITHOUT_WIDGETS)
  endif()
  foreach(b ${A_BOTH_BACKENDS} ${A_OWN_MAIN})
    if(NOT b IN_LIST A_TESTS)
      message(FATAL_ERROR "${b} is not a test of ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
  foreach(b ${A_BOTH_BACKENDS})
    if(b IN_LIST A_OWN_MAIN)
      message(FATAL_ERROR "${b}: a suite with a main of its own cannot run on both backends")
    endif()
  endforeach()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder ${folder})
  set(program tests_${folder})
  set(programs "")
  set(grouped "")
  foreach(base ${A_TESTS})
    set(labels "")
    if(base MATCHES "_pg$")
      set(labels postgres)
    endif()
    if(base IN_LIST A_OWN_MAIN)
      korva_add_test_program(${base} SOURCES ${base}.cpp DEPS ${deps} NO_PCH)
      korva_register_test(${base} COMMAND ${base} LABELS ${labels})
      list(APPEND programs ${base})
    else()
      list(APPEND grouped ${base})
      korva_register_test(${base} COMMAND ${program} ${base} LABELS ${labels})
      if(base IN_LIST A_BOTH_BACKENDS)
        korva_register_test(${base}_pg COMMAND ${program} ${base}_pg LABELS postgres)
      endif()
    endif()
  endforeach()
  if(grouped)
    list(TRANSFORM grouped APPEND .cpp OUTPUT_VARIABLE sources)
    # The shared precompiled headers cost nothing more per program; making a folder's own costs about
    # what they save in compiling four suites one by one, and more than they save in a unity build,
    # which reads the headers once per batch of suites.
    list(LENGTH grouped count)
    if(A_WITHOUT_WIDGETS AND (CMAKE_UNITY_BUILD OR count LESS 4))
      set(pch NO_PCH)
    else()
      set(pch ${widgets})
    endif()
    korva_add_test_program(${program} SOURCES ${sources} ${PROJECT_SOURCE_DIR}/tests/support/SuiteMain.cpp
      DEPS ${deps} ${pch})
    # Its helpers' names are common ones: kept out of a unity build's batches of suites.
    set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/SuiteMain.cpp TARGET_DIRECTORY ${program}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    # The suites that also run on PostgreSQL, for the program's main (not named in the precompiled
    # headers, so that one value or another keeps them usable).
    list(JOIN A_BOTH_BACKENDS " " names)
    target_compile_definitions(${program} PRIVATE KORVA_BOTH_BACKEND_SUITES="${names}")
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS OR pch STREQUAL "NO_PCH")
      # Otherwise the precompiled headers bring it.
      target_compile_options(${program} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/SuiteRegistration.h)
    endif()
    # A link per suite, so that a suite is still started by its own name.
    set(links ${grouped})
    foreach(b ${A_BOTH_BACKENDS})
      list(APPEND links ${b}_pg)
    endforeach()
    foreach(suite ${links})
      add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E create_symlink ${program} ${CMAKE_CURRENT_BINARY_DIR}/${suite} VERBATIM)
    endforeach()
    list(APPEND programs ${program})
  endif()
  set(KORVA_TEST_TARGETS ${programs} PARENT_SCOPE)
endfunction()
