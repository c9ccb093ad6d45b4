# SPDX-License-Identifier: GPL-3.0-or-later
# Part of Tolvex, licensed under the GNU GPL version 3 or later (see COPYING).

# The version is set once, by project() in CMakeLists.txt. The files that must
# state it too (the Debian changelog's newest entry, the manual page's .TH
# line, the AppStream metadata's newest release) are checked against it here,
# so that a build, the package's included, stops when one of them differs.
# Editing one of them runs this again on the next build.

function(tolvex_check_version file regex)
  set(path ${PROJECT_SOURCE_DIR}/${file})
  if(NOT EXISTS ${path})
    return()
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(STRINGS ${path} lines REGEX "${regex}" LIMIT_COUNT 1)
  string(REGEX MATCH "${regex}" found "${lines}")
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${file} gives the version as \"${CMAKE_MATCH_1}\" where project() in "
                        "CMakeLists.txt says ${PROJECT_VERSION}: make them agree.")
  endif()
endfunction()

# The first line: "tolvex (1.0) unstable; urgency=medium" (a native package's version).
tolvex_check_version(debian/changelog "^tolvex \\(([^)]*)\\)")
tolvex_check_version(resources/tolvex.1 "^\\.TH TOLVEX 1 \"[^\"]*\" \"Tolvex ([^\"]*)\"")
# The newest release comes first.
tolvex_check_version(resources/org.tolvex.Tolvex.metainfo.xml "<release version=\"([^\"]*)\"")
