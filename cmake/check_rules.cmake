# The house rules that the compiler cannot see, checked at every build (the
# top CMakeLists runs this before it compiles a layer):
#   reader         a module reads its request body only through the readers
#                  of page/page_read.h, never with json_tokener_*
#   log code       a module names the operation log's kinds and codes from
#                  their one list (link/cgi_oplog.h), never as numbers
#   channel count  a module counts channels with NVR_MAX_CHANNELS, never with
#                  a 64 of its own (a buffer of 64 bytes is no count)
#   factory table  every table of platform/kxdb/kxdb_families.def is in
#                  tools/kxdbtool/factory_tables (seeded) or factory_empty
#                  (left empty on purpose)
# Comments are not read. Each fault names its file, its line and the rule, or
# for a family table what it lacks.
#
#   cmake -DNVR_ROOT=<tree> [-DNVR_STAMP=<file>] -P check_rules.cmake
# NVR_STAMP is touched when every rule is kept.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED NVR_ROOT)
  message(FATAL_ERROR "check_rules: NVR_ROOT is not given")
endif()

set(faults "")

# The lines of `text` (semicolons hidden as @SEMI@) that match `regex`, each
# as "<line number>|<line>" in `out`; comments are left out.
function(lines_matching out text regex)
  set(${out} "" PARENT_SCOPE)
  if(NOT text MATCHES "${regex}")
    return()
  endif()
  string(REGEX MATCHALL "[^\n]*${regex}[^\n]*" found "${text}")
  set(result "")
  set(from 0)
  foreach(line ${found})
    string(FIND "${text}" "${line}" pos)
    string(SUBSTRING "${text}" 0 ${pos} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks n)
    math(EXPR n "${n} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "${regex}")
      list(APPEND result "${n}|${code}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Adds the fault "<file>:<line>: <rule>" for each entry of `entries`.
macro(add_faults name entries rule)
  foreach(e ${entries})
    string(REGEX REPLACE "\\|.*$" "" n "${e}")
    list(APPEND faults "${name}:${n}: ${rule}")
  endforeach()
endmacro()

set(log_calls "(page_log|page_log_mask|cgi_send_log_batch|cgi_init_log_mask_info|cgi_init_log_info)[ \t]*\\(")
set(compare "(==|!=|<=|>=|<|>)")

file(GLOB_RECURSE modules LIST_DIRECTORIES false ${NVR_ROOT}/cgi/modules/*.cpp ${NVR_ROOT}/cgi/modules/*.h)
foreach(file ${modules})
  file(RELATIVE_PATH name ${NVR_ROOT} ${file})
  file(READ ${file} text)
  string(REPLACE ";" "@SEMI@" text "${text}")
  if(NOT text MATCHES "json_tokener_|page_log|cgi_send_log|cgi_init_log|mainType|subType|parameter|64")
    continue()
  endif()

  lines_matching(hits "${text}" "json_tokener_[a-z_]*")
  add_faults(${name} "${hits}"
             "a module reads its body only through the readers of page/page_read.h, not json_tokener_*")

  # A log call's bare number: an argument that is a literal other than 0.
  lines_matching(hits "${text}" "${log_calls}")
  set(bare "")
  foreach(e ${hits})
    if(e MATCHES "[(,][ \t]*[1-9][0-9]*[ \t]*(,|\\)|@SEMI@|$)")
      list(APPEND bare "${e}")
    endif()
  endforeach()
  lines_matching(fields "${text}" "(\\.|->)(mainType|subType|parameter)(\\[[A-Za-z0-9_ +]*\\])?[ \t]*(=|==|!=)[ \t]*[1-9]")
  add_faults(${name} "${bare};${fields}"
             "a log code is named from link/cgi_oplog.h (OP_LOG_*), not spelt as a number")

  lines_matching(counts "${text}" "[ \t]${compare}[ \t]+64([^0-9]|$)")
  lines_matching(counts_left "${text}" "[^0-9.]64[ \t]+${compare}[ \t]")
  string(TOUPPER "${text}" upper)
  lines_matching(named "${upper}" "(CONSTEXPR|#[ \t]*DEFINE|CONST|ENUM)[^=\n]*(CHANNEL|CHN|CAM)[A-Z_0-9]*([ \t]*=[ \t]*|[ \t]+)64([^0-9]|$)")
  add_faults(${name} "${counts};${counts_left};${named}"
             "the channel count is NVR_MAX_CHANNELS (nvr_limits.h), not 64")
endforeach()

# Every table of a family is seeded or left empty on purpose.
set(def ${NVR_ROOT}/platform/kxdb/kxdb_families.def)
set(listed "")
foreach(list_file factory_tables factory_empty)
  file(STRINGS ${NVR_ROOT}/tools/kxdbtool/${list_file} names REGEX "^[ \t]*[^# \t]")
  foreach(n ${names})
    string(STRIP "${n}" n)
    list(APPEND listed ${n})
  endforeach()
endforeach()
file(READ ${def} text)
string(REPLACE ";" "@SEMI@" text "${text}")
lines_matching(lines "${text}" "KXDB_[A-Z_]+\\(")
foreach(e ${lines})
  string(REGEX REPLACE "\\|.*$" "" n "${e}")
  if(e MATCHES "^[0-9]+\\|KXDB_KEYED_TABLE\\(([^,]*,)+[ \t]*([A-Za-z0-9_]+)[ \t]*\\)")
    set(table ${CMAKE_MATCH_2})
  elseif(e MATCHES "^[0-9]+\\|KXDB_(SINGLE|BY_ID|KEYED|BLOCK|TYPED_BLOCK|PAIRED|PAIRED_CHN|PAIRED_KEYED)\\(([A-Za-z0-9_]+)")
    set(table ${CMAKE_MATCH_2})
  else()
    continue()
  endif()
  if(NOT table IN_LIST listed)
    list(APPEND faults "platform/kxdb/kxdb_families.def:${n}: the table ${table} is in neither tools/kxdbtool/factory_tables nor factory_empty: list it in factory_tables when a page reads its rows from the factory database, else in factory_empty")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  string(REPLACE "@SEMI@" ";" text "${text}")
  message(FATAL_ERROR "against the house rules (cmake/check_rules.cmake):\n  ${text}")
endif()
if(NVR_STAMP)
  file(TOUCH ${NVR_STAMP})
endif()
