# The layers' include rule, checked at every build (the top CMakeLists runs
# this before it compiles a layer). What each part may include:
#   cgi/<floor>/         its floor and the floors below it:
#                        base, request, access, link, page (lowest first)
#   cgi/                 the request flow: itself and the floors
#   cgi/modules/<area>/  its own area and the floors; cgi/modules/On<Area>.cpp
#                        is of the area <area> (lower case)
#   daemon/, update/     itself
# and each of them platform/, which includes only itself. A quoted include
# is resolved as the compiler does: the including file's folder first, then
# the include folders of its part; an include that none of them holds is
# refused too.
# An include inside a comment is none.
# Nor may includes go round in a circle: a file and its header (one name
# but for the extension) are one unit, and no unit reaches itself through
# the units it includes, so that each can be built and read on top of those
# below it.
#
#   cmake -DNVR_ROOT=<tree> "-DNVR_PLATFORM_DIRS=<folders>" [-DNVR_STAMP=<file>]
#         -P check_includes.cmake
# NVR_STAMP is touched when every include keeps the rule.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/code_text.cmake)

set(floors base request access link page)

foreach(v NVR_ROOT NVR_PLATFORM_DIRS)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "check_includes: ${v} is not given")
  endif()
endforeach()

# The part `path` (under NVR_ROOT) belongs to: floor:<floor>, flow,
# module:<area>, daemon, update or platform; empty for any other.
function(part_of out path)
  file(RELATIVE_PATH rel ${NVR_ROOT} ${path})
  set(part "")
  if(rel MATCHES "^cgi/modules/On([A-Za-z]+)\\.(cpp|h)$")
    string(TOLOWER ${CMAKE_MATCH_1} area)
    set(part module:${area})
  elseif(rel MATCHES "^cgi/modules/([^/]+)/")
    set(part module:${CMAKE_MATCH_1})
  elseif(rel MATCHES "^cgi/([^/]+)/")
    if(CMAKE_MATCH_1 IN_LIST floors)
      set(part floor:${CMAKE_MATCH_1})
    endif()
  elseif(rel MATCHES "^cgi/[^/]+$")
    set(part flow)
  elseif(rel MATCHES "^(daemon|update|platform)/")
    set(part ${CMAKE_MATCH_1})
  endif()
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

# The include folders of `part`, after the including file's own.
function(folders_of out part)
  set(cgi ${NVR_ROOT}/cgi)
  if(part MATCHES "^module:")
    set(dirs ${cgi} ${cgi}/modules)
  elseif(part MATCHES "^(floor:|flow)")
    set(dirs ${cgi})
  elseif(part MATCHES "^(daemon|update)$")
    set(dirs ${NVR_ROOT}/${part})
  else()
    set(dirs "")
  endif()
  set(${out} ${dirs} ${NVR_PLATFORM_DIRS} PARENT_SCOPE)
endfunction()

# TRUE in `out` when a file of part `from` may include one of part `to`.
function(may_include out from to)
  set(ok FALSE)
  if(to STREQUAL "platform" OR (to AND to STREQUAL from))
    set(ok TRUE)
  elseif(to MATCHES "^floor:(.*)$")
    list(FIND floors ${CMAKE_MATCH_1} to_rank)
    if(from STREQUAL "flow" OR from MATCHES "^module:")
      set(ok TRUE)
    elseif(from MATCHES "^floor:(.*)$")
      list(FIND floors ${CMAKE_MATCH_1} from_rank)
      if(NOT to_rank GREATER from_rank)
        set(ok TRUE)
      endif()
    endif()
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE checked LIST_DIRECTORIES false
     ${NVR_ROOT}/cgi/*.cpp ${NVR_ROOT}/cgi/*.h ${NVR_ROOT}/daemon/*.cpp ${NVR_ROOT}/daemon/*.h
     ${NVR_ROOT}/update/*.cpp ${NVR_ROOT}/update/*.h ${NVR_ROOT}/platform/*.cpp ${NVR_ROOT}/platform/*.h
     ${NVR_ROOT}/platform/*.c)
# The unit of the file `rel` (relative to NVR_ROOT), as a variable's name.
function(unit_of out rel)
  string(REGEX REPLACE "\\.[^./]*$" "" unit "${rel}")
  string(MAKE_C_IDENTIFIER "${unit}" unit)
  set(${out} ${unit} PARENT_SCOPE)
endfunction()

set(faults "")
set(units "")
foreach(file ${checked})
  part_of(from ${file})
  if(NOT from)
    continue()
  endif()
  folders_of(dirs ${from})
  get_filename_component(here ${file} DIRECTORY)
  file(RELATIVE_PATH name ${NVR_ROOT} ${file})
  unit_of(from_unit ${name})
  list(APPEND units ${from_unit})
  # What a comment holds is no include.
  code_text(text ${file})
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*\"[^\"\n]*\"" lines "\n${text}")
  foreach(line ${lines})
    string(REGEX REPLACE "^\n[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" inc "${line}")
    set(found "")
    foreach(dir ${here} ${dirs})
      if(EXISTS ${dir}/${inc} AND NOT IS_DIRECTORY ${dir}/${inc})
        get_filename_component(found ${dir}/${inc} ABSOLUTE)
        break()
      endif()
    endforeach()
    if(NOT found)
      list(APPEND faults "${name} includes \"${inc}\", which no include folder of ${from} holds")
      continue()
    endif()
    file(RELATIVE_PATH target ${NVR_ROOT} ${found})
    unit_of(to_unit ${target})
    if(NOT from_unit STREQUAL to_unit)
      list(APPEND reaches_${from_unit} ${to_unit})
      list(APPEND units ${to_unit})
      set(via_${from_unit}_to_${to_unit} "${name} includes ${target}")
    endif()
    part_of(to ${found})
    may_include(ok "${from}" "${to}")
    if(NOT ok)
      if(NOT to)
        set(to "no checked part")
      endif()
      list(APPEND faults "${name} (${from}) includes ${target}, of ${to}")
    endif()
  endforeach()
endforeach()

# The circles: units are taken off from the bottom, each once every unit it
# includes has been taken off; those left reach a circle. From each of them
# the walk along includes of units left ends in one, named by its includes.
list(REMOVE_DUPLICATES units)
set(ready "")
foreach(u ${units})
  if(DEFINED reaches_${u})
    list(REMOVE_DUPLICATES reaches_${u})
    list(LENGTH reaches_${u} left_${u})
    foreach(t ${reaches_${u}})
      list(APPEND reached_by_${t} ${u})
    endforeach()
  else()
    list(APPEND ready ${u})
  endif()
endforeach()
while(ready)
  list(POP_FRONT ready u)
  foreach(s ${reached_by_${u}})
    math(EXPR left_${s} "${left_${s}} - 1")
    if(left_${s} EQUAL 0)
      list(APPEND ready ${s})
    endif()
  endforeach()
endwhile()
foreach(start ${units})
  if(NOT left_${start} OR walked_${start})
    continue()
  endif()
  set(path "")
  set(u ${start})
  while(NOT walked_${u})
    set(walked_${u} TRUE)
    list(APPEND path ${u})
    foreach(t ${reaches_${u}})
      if(left_${t})
        set(next ${t})
        break()
      endif()
    endforeach()
    set(u ${next})
  endwhile()
  # A walk that met an earlier walk's path found no new circle.
  list(FIND path ${u} at)
  if(at EQUAL -1)
    continue()
  endif()
  list(SUBLIST path ${at} -1 circle)
  list(APPEND circle ${u})
  set(steps "")
  set(prev "")
  foreach(c ${circle})
    if(prev)
      list(APPEND steps "${via_${prev}_to_${c}}")
    endif()
    set(prev ${c})
  endforeach()
  list(JOIN steps ", " text)
  list(APPEND faults "includes in a circle: ${text}")
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the layers' rule (cmake/check_includes.cmake):\n  ${text}")
endif()
if(NVR_STAMP)
  file(TOUCH ${NVR_STAMP})
endif()
