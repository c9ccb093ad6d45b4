# SPDX-License-Identifier: GPL-3.0-or-later
# Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).

# Options every Tolvex target gets, set per target rather than for the whole
# tree, so that a target added elsewhere states what it is built with.

include(PrecompiledHeaders)

# Every finding stops the program: a report must fail the test, not scroll by.
set(TOLVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

function(tolvex_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports std::optional<QString> members as maybe-uninitialized falsely.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(TOLVEX_BUILD_FUZZ)
    # The whole code base carries the coverage the fuzzer steers by; only the
    # fuzz targets link libFuzzer's main.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link ${TOLVEX_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${TOLVEX_SANITIZER_FLAGS})
  elseif(TOLVEX_SANITIZE)
    target_compile_options(${target} PRIVATE ${TOLVEX_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${TOLVEX_SANITIZER_FLAGS})
  endif()
  if(TOLVEX_PCH)
    # Deferred to the end of the folder, when the target's links and options
    # are all stated; the name is put into the call now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tolvex_precompile_headers [[${target}]])")
  endif()
endfunction()

# The include folders of the named Qt modules' own headers.
function(tolvex_qt_module_dirs out)
  set(qt_dirs)
  foreach(module IN LISTS ARGN)
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(dir MATCHES "/Qt${module}$")
        list(APPEND qt_dirs ${dir})
      endif()
    endforeach()
  endforeach()
  set(${out} ${qt_dirs} PARENT_SCOPE)
endfunction()

# Fails the build of `target` when one of its sources includes a header of a
# layer above it: a quoted include under one of `FORBIDDEN_DIRS` ("app/...")
# or a header of one of the Qt modules in `FORBIDDEN_QT` (Gui, Widgets, ...),
# in either spelling (<QWidget> or <QtWidgets/QWidget>). With `LAYER` (the
# layer's folder under src/, where the target's sources are), each source
# must sit in one of the feature folders `FOLDER_ORDER` names, lowest first,
# and may include from its own folder and those before it only.
function(tolvex_layer_check target)
  cmake_parse_arguments(ARG "" "LAYER" "FORBIDDEN_DIRS;FORBIDDEN_QT;FOLDER_ORDER" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(h|cpp)$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE file)
      list(APPEND files ${file})
    endif()
  endforeach()
  tolvex_qt_module_dirs(qt_dirs ${ARG_FORBIDDEN_QT})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer.stamp)
  string(REPLACE ";" "|" files_arg "${files}")
  string(REPLACE ";" "|" dirs_arg "${ARG_FORBIDDEN_DIRS}")
  string(REPLACE ";" "|" qt_arg "${qt_dirs}")
  set(order_args)
  if(ARG_LAYER)
    string(REPLACE ";" "|" order_arg "${ARG_FOLDER_ORDER}")
    set(order_args "-DLAYER=${ARG_LAYER}" "-DLAYER_DIR=${source_dir}" "-DFOLDER_ORDER=${order_arg}")
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files_arg}" "-DFORBIDDEN_DIRS=${dirs_arg}" "-DFORBIDDEN_QT_DIRS=${qt_arg}"
            ${order_args}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake
    COMMENT "Checking the includes of ${target} against its layer"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()
