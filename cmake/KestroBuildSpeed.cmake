# How the build goes fast: the compiler cache, precompiled Qt headers shared between
# targets, and unity builds. The folders' CMakeLists.txt name their targets as they
# always did and hand them to kestro_fast_build(); nothing else here needs editing
# when a source file or a target is added.

# The compiler cache, on by default where ccache is installed (turn it off with
# -DKESTRO_CCACHE=OFF, or set CMAKE_CXX_COMPILER_LAUNCHER yourself). A precompiled
# header is only cached, and only used from the cache, when ccache is told to ignore
# what a precompiled header cannot change (the time macros, the defines it was made
# with, the time stamps of a header just written).
option(KESTRO_CCACHE "Compile through ccache when it is installed" ON)
if(KESTRO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(KESTRO_CCACHE_PROGRAM ccache)
  if(KESTRO_CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KESTRO_CCACHE_PROGRAM})
  endif()
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "(^|/)ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# Precompiled headers: Qt's headers and the standard library's, compiled once per
# build folder into a few shared headers instead of once per source file. Each shared
# header belongs to a small target of its own that links only what every user of it
# links too: GCC takes a precompiled header only where every macro it was made with
# (QT_WIDGETS_LIB and the like) is defined alike, and says so (-Winvalid-pch, an
# error with -Werror) where it is not.
option(KESTRO_PRECOMPILE_HEADERS "Precompile Qt's headers once for all targets" ON)
option(KESTRO_UNITY_BUILD "Compile each library's sources a few at a time, as one file" ON)

set(KESTRO_PCH_STANDARD <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits>
  <memory> <optional> <string> <utility> <vector>)
set(KESTRO_PCH_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo>
  <QHash> <QList> <QLocale> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTextStream>
  <QTimer> <QVector>)
set(KESTRO_PCH_WIDGETS <QAccessible> <QAccessibleWidget> <QApplication> <QEvent> <QFont> <QIcon>
  <QImage> <QKeyEvent> <QLabel> <QMouseEvent> <QPainter> <QPixmap> <QScreen> <QWidget>)
set(KESTRO_PCH_TESTS <gtest/gtest.h>)

set(_kestro_pch_dir ${CMAKE_CURRENT_LIST_DIR})

function(_kestro_pch_make name)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "LIBRARIES;HEADERS")
  add_library(${name} OBJECT ${_kestro_pch_dir}/precompiled.cpp)
  target_link_libraries(${name} PRIVATE ${_arg_LIBRARIES})
  target_precompile_headers(${name} PRIVATE ${_arg_HEADERS})
endfunction()

# The target that makes one of the shared headers, made when first asked for.
function(_kestro_pch_target name)
  if(TARGET ${name})
    return()
  endif()
  if(name STREQUAL "kestro_pch_core")
    _kestro_pch_make(${name} LIBRARIES Qt6::Core HEADERS ${KESTRO_PCH_STANDARD} ${KESTRO_PCH_CORE})
  elseif(name STREQUAL "kestro_pch_widgets")
    _kestro_pch_make(${name} LIBRARIES Qt6::Widgets
      HEADERS ${KESTRO_PCH_STANDARD} ${KESTRO_PCH_CORE} ${KESTRO_PCH_WIDGETS})
  else()
    _kestro_pch_make(${name} LIBRARIES Qt6::Widgets GTest::gtest
      HEADERS ${KESTRO_PCH_STANDARD} ${KESTRO_PCH_CORE} ${KESTRO_PCH_WIDGETS} ${KESTRO_PCH_TESTS})
  endif()
endfunction()

# Whether TARGET links LIBRARY, directly or through the libraries it links.
function(_kestro_links target library out)
  set(_seen)
  set(_todo ${target})
  set(_found FALSE)
  while(_todo)
    list(POP_FRONT _todo _current)
    if(_current IN_LIST _seen OR NOT TARGET ${_current})
      continue()
    endif()
    list(APPEND _seen ${_current})
    get_target_property(_aliased ${_current} ALIASED_TARGET)
    if(_aliased)
      list(APPEND _todo ${_aliased})
      continue()
    endif()
    if(_current STREQUAL library)
      set(_found TRUE)
      break()
    endif()
    get_target_property(_type ${_current} TYPE)
    set(_links)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_current} LINK_LIBRARIES)
    endif()
    get_target_property(_interface ${_current} INTERFACE_LINK_LIBRARIES)
    foreach(_link ${_links} ${_interface})
      if(_link AND TARGET ${_link})
        list(APPEND _todo ${_link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# kestro_fast_build(TARGET...): gives each target the precompiled header that fits
# what it links (tests: Qt's widgets and GoogleTest; widgets; Qt Core alone) and,
# for libraries, a unity build. Call it once a target's links are set.
function(kestro_fast_build)
  foreach(target ${ARGN})
    if(KESTRO_PRECOMPILE_HEADERS)
      _kestro_links(${target} GTest::gtest _gtest)
      _kestro_links(${target} Qt6::Widgets _widgets)
      _kestro_links(${target} Qt6::Core _core)
      set(_pch)
      if(_gtest AND _widgets)
        set(_pch kestro_pch_tests)
      elseif(_widgets)
        set(_pch kestro_pch_widgets)
      elseif(_core)
        set(_pch kestro_pch_core)
      endif()
      if(_pch)
        _kestro_pch_target(${_pch})
        target_precompile_headers(${target} REUSE_FROM ${_pch})
      endif()
    endif()
    # A test's own code (not the code it tests, built as the programs have it)
    # compiles at -O1 with line tables: two and a half times faster, and what a
    # failing assertion or a sanitizer's report names is still there.
    _kestro_links(${target} GTest::gtest _test)
    if(_test)
      target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
    endif()
    get_target_property(_type ${target} TYPE)
    if(KESTRO_UNITY_BUILD AND _type STREQUAL "STATIC_LIBRARY")
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endforeach()
endfunction()

# kestro_fast_build_folder(): kestro_fast_build() for every target of the calling
# folder that compiles our own sources; call it at the end of the folder's
# CMakeLists.txt. The resource libraries Qt adds hold only data and go as they are.
function(kestro_fast_build_folder)
  get_property(_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  set(_ours)
  foreach(target ${_targets})
    get_target_property(_type ${target} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      list(APPEND _ours ${target})
    endif()
  endforeach()
  kestro_fast_build(${_ours})
endfunction()
