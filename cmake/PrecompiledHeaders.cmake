# SPDX-License-Identifier: GPL-3.0-or-later
# Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).

# Precompiled headers. The Qt and standard headers a source includes are
# parsed again for every source, and that parsing is about 40% of its compile
# time; precompiled once per family of targets, they are loaded instead.
#
# A family is what a target links, directly or through the project's libraries:
#   core    Qt Core only       one header, made for the first such target and
#                              reused by the others
#   widgets Qt Widgets         the same, with the widget headers
#   tests   Qt Test as well    its own header, with Qt Test and GoogleTest
# A target without Qt gets none. A target with a forced include (-include) gets
# its own, which takes that file first: GCC silently ignores a precompiled
# header that comes after any other included file.
#
# Only with GCC: clang refuses a precompiled header shared between targets
# whose definitions differ, where GCC checks only the macros it uses.
# TOLVEX_PCH=OFF builds without them, which is how a missing include shows.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(tolvex_pch_default ON)
else()
  set(tolvex_pch_default OFF)
endif()
option(TOLVEX_PCH "Precompile the Qt and standard headers" ${tolvex_pch_default})

set(TOLVEX_PCH_CORE
  <algorithm> <array> <cstdint> <cstring> <functional> <memory> <optional> <string> <utility> <vector>
  <QByteArray> <QChar> <QDir> <QFile> <QFileInfo> <QObject> <QRegularExpression> <QString> <QStringList>)
set(TOLVEX_PCH_WIDGETS ${TOLVEX_PCH_CORE}
  <QAction> <QApplication> <QDialog> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPainter>
  <QPlainTextEdit> <QPushButton> <QStyle> <QTimer> <QWidget>)
set(TOLVEX_PCH_TESTS ${TOLVEX_PCH_WIDGETS}
  <QProcess> <QProcessEnvironment> <QTemporaryDir> <QTest> <gtest/gtest.h>)

# Whether `target` links `lib`, itself or through the project's own targets.
function(tolvex_links target lib out)
  if(ARGC GREATER 3)
    set(property INTERFACE_LINK_LIBRARIES)
  else()
    set(property LINK_LIBRARIES)
  endif()
  get_target_property(libraries ${target} ${property})
  set(found FALSE)
  foreach(library IN LISTS libraries)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
    if(library STREQUAL lib)
      set(found TRUE)
    elseif(TARGET ${library} AND NOT library MATCHES "::")
      tolvex_links(${library} ${lib} found INTERFACE)
    endif()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called at the end of the target's folder, when its options are all set.
function(tolvex_precompile_headers target)
  tolvex_links(${target} Qt6::Test tests)
  tolvex_links(${target} Qt6::Widgets widgets)
  tolvex_links(${target} Qt6::Core core)
  if(tests AND widgets)
    set(family tests)
  elseif(widgets)
    set(family widgets)
  elseif(core)
    set(family core)
  else()
    return()
  endif()
  string(TOUPPER ${family} FAMILY)

  # Forced includes move into the target's own header, in their order.
  get_target_property(options ${target} COMPILE_OPTIONS)
  set(forced)
  set(kept)
  set(next_is_forced FALSE)
  foreach(option IN LISTS options)
    if(next_is_forced)
      list(APPEND forced "${option}")
      set(next_is_forced FALSE)
    elseif(option STREQUAL "-include")
      set(next_is_forced TRUE)
    else()
      list(APPEND kept "${option}")
    endif()
  endforeach()

  # AUTOMOC's mocs_compilation.cpp is empty where no source declares a
  # Q_OBJECT or Q_GADGET, and loading the header would be all its work.
  get_target_property(sources ${target} SOURCES)
  set(declares_meta_objects FALSE)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE file)
    if(NOT file MATCHES "\\.(h|cpp)$" OR NOT EXISTS ${file})
      continue()
    endif()
    file(STRINGS ${file} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    # AUTOMOC also reads the header next to a source.
    string(REGEX REPLACE "\\.cpp$" ".h" header ${file})
    if(NOT meta AND NOT header STREQUAL file AND EXISTS ${header})
      file(STRINGS ${header} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    endif()
    if(meta)
      set(declares_meta_objects TRUE)
      break()
    endif()
  endforeach()
  if(NOT declares_meta_objects)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()

  get_property(donor GLOBAL PROPERTY TOLVEX_PCH_DONOR_${family})
  if(forced OR family STREQUAL "tests" OR NOT donor)
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "${kept}")
    target_precompile_headers(${target} PRIVATE ${forced} ${TOLVEX_PCH_${FAMILY}})
    if(NOT forced AND NOT family STREQUAL "tests")
      set_property(GLOBAL PROPERTY TOLVEX_PCH_DONOR_${family} ${target})
    endif()
  else()
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()
