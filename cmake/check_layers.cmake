# Checks that the source tree keeps its levels (run with cmake -P):
#   cmake -DSRC=<folder holding base/, workspace/, ...> -P check_layers.cmake
#
# Portable code, from the bottom up:
#   base        what every level shares: notices, texts, the "State" block,
#               colour values, little-endian helpers
#   workspace   the document model
#   editor, palette, formats, selection
#               the subsystems; palette may use editor (its operations
#               rewrite pixels under undo), selection may use editor and
#               palette (it moves pixels under undo and matches colours),
#               and no other way between them
#   app         the application on top
# A portable file (any file outside a win32/ folder) includes only its own
# folder and the levels below it (and the one subsystem edge above), and no
# Windows header. Windows code of a subsystem, or of the shared shell
# services (shell/win32), never reaches into the frame's code (app/win32).
# Fails, listing every violation, when anything else is found.

cmake_minimum_required(VERSION 3.20)

if(NOT SRC)
  message(FATAL_ERROR "check_layers: give -DSRC=<source folder>")
endif()

set(level_base 0)
set(level_resources 0)
set(level_workspace 1)
set(level_editor 2)
set(level_palette 2)
set(level_formats 2)
set(level_selection 2)
set(level_app 3)
# Includes between subsystems that are allowed, as "from>to".
set(allowed_edges "palette>editor;selection>editor;selection>palette")
set(windows_headers windows winuser wingdi commctrl commdlg ddeml dde shellapi shlobj wincodec objbase
    mmsystem windowsx)

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(violations "")
foreach(file ${sources})
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT DEFINED level_${folder} AND NOT folder STREQUAL "shell")
    continue()
  endif()
  string(FIND "${file}" "/win32/" win32_at)
  file(STRINGS ${SRC}/${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${includes})
    if(line MATCHES "#[ \t]*include[ \t]*[<\"]([A-Za-z0-9_]+)\\.h[>\"]")
      set(header ${CMAKE_MATCH_1})
      string(TOLOWER "${header}" header)
      if(win32_at EQUAL -1 AND header IN_LIST windows_headers)
        list(APPEND violations "${file}: portable code includes <${header}.h>")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/([^\"]+)\"")
      continue()
    endif()
    set(target ${CMAKE_MATCH_1})
    set(rest ${CMAKE_MATCH_2})
    if(win32_at EQUAL -1)
      # Portable code.
      if(target STREQUAL folder OR NOT DEFINED level_${target})
        if(target STREQUAL "shell")
          list(APPEND violations "${file}: portable code includes shell/${rest}")
        endif()
        continue()
      endif()
      if(rest MATCHES "^win32/")
        list(APPEND violations "${file}: portable code includes ${target}/${rest}")
        continue()
      endif()
      set(from ${level_${folder}})
      set(to ${level_${target}})
      if(to LESS from)
        continue()
      endif()
      if(to EQUAL from AND "${folder}>${target}" IN_LIST allowed_edges)
        continue()
      endif()
      list(APPEND violations "${file}: ${folder} (level ${from}) includes ${target}/${rest} (level ${to})")
    elseif(NOT folder STREQUAL "app" AND target STREQUAL "app" AND rest MATCHES "^win32/")
      list(APPEND violations "${file}: Windows code below the frame includes app/${rest}")
    endif()
  endforeach()
endforeach()

list(LENGTH violations count)
if(count GREATER 0)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "check_layers: ${count} violation(s) of the levels:\n  ${text}")
endif()
message(STATUS "check_layers: the levels hold (${SRC})")
