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
#   local function a function local to its file (in an anonymous namespace,
#                  or static) has its name in no other file that its target
#                  compiles in batches: any two of them may share a batch,
#                  where the two would overload each other without a word
#                  (every other name defined twice, and a macro defined with
#                  two values, the compiler refuses: cmake/one_batch.cmake)
# Comments (// and /* */) are not read, nor raw strings. Each fault names its
# file, its line and the rule, or for a family table what it lacks; a
# function defined twice, both places.
#
#   cmake -DNVR_ROOT=<tree> [-DNVR_UNITY=<file> [-DNVR_NAMES_ONLY=ON]] [-DNVR_STAMP=<file>]
#         -P check_rules.cmake
# NVR_UNITY (written by CMakeLists.txt) lists the groups of files compiled in
# batches: nvr_unity_groups, and for each group G the files nvr_unity_G,
# relative to NVR_ROOT; without it the local functions are not checked, with
# NVR_NAMES_ONLY only they are. NVR_STAMP is touched when every rule checked
# is kept.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/code_text.cmake)

if(NOT DEFINED NVR_ROOT)
  message(FATAL_ERROR "check_rules: NVR_ROOT is not given")
endif()

set(faults "")

# The lines of `text` (code_text's) that match `regex`, each as
# "<line number>|<line>" in `out`.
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
    list(APPEND result "${n}|${line}")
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

# The rules of the modules and of the factory database; a build runs the rule
# of local names apart (NVR_NAMES_ONLY), as every source's change concerns it.
if(NOT NVR_NAMES_ONLY)
  set(log_calls "(page_log|page_log_mask|cgi_send_log_batch|cgi_init_log_mask_info|cgi_init_log_info)[ \t]*\\(")
  set(compare "(==|!=|<=|>=|<|>)")

  file(GLOB_RECURSE modules LIST_DIRECTORIES false ${NVR_ROOT}/cgi/modules/*.cpp ${NVR_ROOT}/cgi/modules/*.h)
  foreach(file ${modules})
    file(RELATIVE_PATH name ${NVR_ROOT} ${file})
    code_text(text ${file})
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
  code_text(text ${def})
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
endif()

# The functions local to the file `rel` (under NVR_ROOT), set as the list
# local_<id> (<id> the file's name as an identifier), with each one's first
# definition in local_<id>_<name> and the file's code in code_<id>. What is
# read: the lines that start in the first column (a file-scope definition
# does, what is inside it is indented) in an anonymous namespace, and those
# that start with `static`, after any attributes; a line without `(`, `=`,
# `{` or `;` goes on with the next when that starts with a name (a return
# type on a line of its own). Of each the name before its first `(`,
# unqualified (a member defined outside its class is no file's name), where
# no `=`, `[` or `{` comes before it: what is not a function is the
# compiler's.
function(local_functions rel id)
  file(READ ${NVR_ROOT}/${rel} text)
  string(REPLACE ";" "@SEMI@" text "${text}")
  # An anonymous namespace ends at its line `} // namespace`, which the
  # comment tells from a function's end.
  string(REGEX REPLACE "\n}[ \t]*//[ \t]*namespace[ \t]*(\n|$)" "\n}@NAMESPACE_END@\\1" text "${text}")
  code_text_of(text "${text}")
  set(code_${id} "${text}" PARENT_SCOPE)
  string(REGEX REPLACE "\nnamespace[ \t]*{" "\nnamespace {" rest "\n${text}")
  set(goes_on "[^\n(={@]*([(={@][^\n]*|\n[A-Za-z_][^\n]*)?")
  string(REGEX MATCHALL "\n(\\[\\[[^\n]*\\]\\][ \t\n]*)*static[ \t]${goes_on}" heads "${rest}")
  # Each anonymous namespace up to its closing line.
  while(TRUE)
    string(FIND "${rest}" "\nnamespace {" open)
    if(open EQUAL -1)
      break()
    endif()
    math(EXPR open "${open} + 12")
    string(SUBSTRING "${rest}" ${open} -1 rest)
    set(close -1)
    string(FIND "${rest}" "\n}@NAMESPACE_END@" close)
    string(SUBSTRING "${rest}" 0 ${close} region)
    # A macro's line (a test's TEST) defines no name of the file's own.
    string(REGEX REPLACE "\n([A-Z][A-Z0-9_]*[ \t]*\\()" "\n \\1" region "${region}")
    string(REGEX MATCHALL "\n[^ \t\n}{)#/@]${goes_on}" found "${region}")
    list(APPEND heads ${found})
    if(close EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${rest}" ${close} -1 rest)
  endwhile()
  set(found "")
  foreach(h IN LISTS heads)
    string(SUBSTRING "${h}" 1 -1 h)
    string(REPLACE "\n" " " code "${h}")
    string(REGEX REPLACE "^(\\[\\[[^]]*\\]\\][ \t]*)+" "" code "${code}")
    if(code MATCHES "^(extern|friend|namespace|static_assert|using|typedef|struct|class|union|enum)([^A-Za-z0-9_]|$)")
      continue()
    endif()
    string(REGEX REPLACE "^template[ \t]*<.*>[ \t]*" "" code "${code}")
    string(REGEX REPLACE "^(\\[\\[[^]]*\\]\\][ \t]*|(static|inline|constexpr|const|thread_local|volatile)[ \t]+)+" ""
           code "${code}")
    # Template arguments hold no name defined here, nor a delimiter.
    if(code MATCHES "<")
      foreach(round 1 2 3)
        string(REGEX REPLACE "<[^<>]*>" "" code "${code}")
      endforeach()
    endif()
    set(name "")
    if(code MATCHES "^[^=({[]*[ \t*&]([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
      set(name ${CMAKE_MATCH_1})
    endif()
    if(name AND NOT name STREQUAL "operator" AND NOT DEFINED local_${id}_${name})
      list(APPEND found ${name})
      set(local_${id}_${name} "${h}" PARENT_SCOPE)
      set(local_${id}_${name} "${h}")
    endif()
  endforeach()
  set(local_${id} "${found}" PARENT_SCOPE)
endfunction()

# The line of `head` (a definition as local_functions keeps it) in the file
# of `id`.
function(line_of out id head)
  string(FIND "\n${code_${id}}" "\n${head}" pos)
  string(SUBSTRING "${code_${id}}" 0 ${pos} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks n)
  math(EXPR n "${n} + 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# Each group's local functions, each file read once.
if(DEFINED NVR_UNITY)
  include(${NVR_UNITY})
  foreach(group ${nvr_unity_groups})
    string(MAKE_C_IDENTIFIER "${group}" gid)
    foreach(rel ${nvr_unity_${group}})
      string(MAKE_C_IDENTIFIER "${rel}" id)
      if(NOT DEFINED local_${id})
        local_functions(${rel} ${id})
      endif()
      foreach(name ${local_${id}})
        if(NOT DEFINED first_${gid}_${name})
          set(first_${gid}_${name} ${rel})
          continue()
        endif()
        set(other ${first_${gid}_${name}})
        string(MAKE_C_IDENTIFIER "${other}" other_id)
        line_of(at ${id} "${local_${id}_${name}}")
        line_of(other_at ${other_id} "${local_${other_id}_${name}}")
        string(REGEX REPLACE "\\.(C|CXX)$" "" target "${group}")
        list(APPEND faults "${rel}:${at}: the function ${name} is local to this file and to ${other}:${other_at}, which ${target} compiles in batches too: in one batch a call of either may reach the other, rename one")
      endforeach()
    endforeach()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n  " text)
  string(REPLACE "@SEMI@" ";" text "${text}")
  message(FATAL_ERROR "against the house rules (cmake/check_rules.cmake):\n  ${text}")
endif()
if(NVR_STAMP)
  file(TOUCH ${NVR_STAMP})
endif()
