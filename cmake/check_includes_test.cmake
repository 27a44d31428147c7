# The include rule's own test: each case is one file of a small tree with
# one include, and whether cmake/check_includes.cmake lets the build go on;
# then files whose include is in a comment or a string, which is none; then
# a few files whose includes go round a circle or not, and that a circle is
# refused naming each include of it.
#
#   cmake -DNVR_CHECKER=<check_includes.cmake> -DNVR_WORK=<empty folder> -P check_includes_test.cmake

cmake_minimum_required(VERSION 3.25)

set(root ${NVR_WORK}/tree)
file(REMOVE_RECURSE ${root})
foreach(header cgi/cgi_upload.h cgi/base/text.h cgi/page/page.h cgi/modules/video/video.h
               cgi/modules/network/network.h daemon/keep.h update/flow.h platform/kxdb/kxdb.h)
  file(WRITE ${root}/${header} "#pragma once\n")
endforeach()

# file | include | pass or refuse
set(cases
  "cgi/modules/video/motion.cpp|video/video.h|pass"
  "cgi/modules/video/motion.cpp|video.h|pass"
  "cgi/modules/video/motion.cpp|page/page.h|pass"
  "cgi/modules/video/motion.cpp|kxdb.h|pass"
  "cgi/modules/video/motion.cpp|network/network.h|refuse"
  "cgi/modules/video/motion.cpp|../network/network.h|refuse"
  "cgi/modules/video/motion.cpp|cgi_upload.h|refuse"
  "cgi/modules/video/motion.cpp|absent.h|refuse"
  "cgi/modules/OnVideo.cpp|video/video.h|pass"
  "cgi/modules/OnVideo.cpp|network/network.h|refuse"
  "cgi/page/page.cpp|base/text.h|pass"
  "cgi/base/text.cpp|page/page.h|refuse"
  "cgi/base/text.cpp|video/video.h|refuse"
  "cgi/cgi_entry.cpp|page/page.h|pass"
  "daemon/keep.cpp|kxdb.h|pass"
  "daemon/keep.cpp|../update/flow.h|refuse"
  "update/flow.cpp|../daemon/keep.h|refuse"
  "update/flow.cpp|../cgi/page/page.h|refuse"
  "platform/kxdb/kxdb.cpp|../../cgi/base/text.h|refuse"
  "platform/kxdb/kxdb.cpp|kxdb.h|pass")

set(wrong "")
foreach(c ${cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 file)
  list(GET fields 1 inc)
  list(GET fields 2 want)
  file(WRITE ${root}/${file} "#include \"${inc}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DNVR_ROOT=${root} -DNVR_PLATFORM_DIRS=${root}/platform/kxdb
                          -P ${NVR_CHECKER}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  file(REMOVE ${root}/${file})
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got refuse)
  endif()
  if(NOT got STREQUAL want)
    list(APPEND wrong "${file} including \"${inc}\": ${got}, not ${want}\n${err}")
  endif()
endforeach()

# A module file's text around an include of another module | pass or refuse
set(other "#include \"network/network.h\"")
set(comment_cases
  "/*\n${other}\n*/\n|pass"
  "// ${other}\n|pass"
  "/* ${other} */\n|pass"
  "/* one */ ${other}\n|refuse"
  "${other} // a comment\n|refuse"
  "const char *kGlob = \"/tmp/*\"@SEMI@\n${other}\n// */\n|refuse"
  "const char *kSource = R\"(\n${other}\n)\"@SEMI@\n|pass")
string(ASCII 59 semicolon)
set(file cgi/modules/video/motion.cpp)
foreach(c ${comment_cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 text)
  list(GET fields 1 want)
  string(REPLACE "@SEMI@" "${semicolon}" text "${text}")
  file(WRITE ${root}/${file} "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DNVR_ROOT=${root} -DNVR_PLATFORM_DIRS=${root}/platform/kxdb
                          -P ${NVR_CHECKER}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  file(REMOVE ${root}/${file})
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got refuse)
  endif()
  if(NOT got STREQUAL want)
    string(REPLACE "\n" " " shown "${text}")
    list(APPEND wrong "${file} with \"${shown}\": ${got}, not ${want}\n${err}")
  endif()
endforeach()

# files with their include (file>include, several joined by ","; file>>include
# for one that leads off the circle, which the message need not name) | pass
# or refuse
set(circles
  "cgi/link/ipc.cpp>link/unit.h,cgi/link/unit.cpp>link/ipc.h|refuse"
  "cgi/link/ipc.cpp>link/unit.h,cgi/link/unit.cpp>>base/text.h,cgi/link/unit.cpp>link/ipc.h|refuse"
  "cgi/link/ipc.cpp>link/unit.h,cgi/link/unit.cpp>base/text.h|pass"
  "cgi/link/ipc.cpp>link/unit.h,cgi/link/unit.h>queue.h,cgi/link/queue.cpp>ipc.h|refuse"
  "cgi/page/a.h>page/b.h,cgi/page/b.h>page/c.h,cgi/page/c.cpp>page/a.h|refuse"
  "cgi/page/a.h>page/b.h,cgi/page/b.h>page/c.h,cgi/page/a.cpp>page/c.h|pass"
  "cgi/page/a.h>page/b.h,cgi/page/b.cpp>page/a.h|refuse"
  "cgi/page/a.cpp>page/a.h,cgi/page/a.h>page/b.h|pass")
foreach(c ${circles})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 pairs)
  list(GET fields 1 want)
  string(REPLACE "," ";" pairs "${pairs}")
  set(written "")
  set(named "")
  foreach(p ${pairs})
    set(aside FALSE)
    if(p MATCHES ">>")
      set(aside TRUE)
    endif()
    string(REGEX REPLACE ">+" ";" p "${p}")
    list(GET p 0 file)
    list(GET p 1 inc)
    get_filename_component(dir ${file} DIRECTORY)
    get_filename_component(header ${root}/cgi/${inc} ABSOLUTE)
    if(NOT inc MATCHES "/")
      get_filename_component(header ${root}/${dir}/${inc} ABSOLUTE)
    endif()
    foreach(f ${root}/${file} ${header})
      if(NOT EXISTS ${f})
        file(WRITE ${f} "#pragma once\n")
        list(APPEND written ${f})
      endif()
    endforeach()
    file(APPEND ${root}/${file} "#include \"${inc}\"\n")
    file(RELATIVE_PATH target ${root} ${header})
    if(NOT aside)
      list(APPEND named "${file} includes ${target}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DNVR_ROOT=${root} -DNVR_PLATFORM_DIRS=${root}/platform/kxdb
                          -P ${NVR_CHECKER}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  file(REMOVE ${written})
  string(REPLACE "\n" " " flat "${err}")
  string(REGEX REPLACE "[ \t]+" " " flat "${flat}")
  if(rc EQUAL 0)
    set(got pass)
  else()
    set(got refuse)
  endif()
  if(NOT got STREQUAL want)
    list(APPEND wrong "${c}: ${got}, not ${want}\n${err}")
  elseif(want STREQUAL "refuse")
    foreach(n ${named})
      string(FIND "${flat}" "${n}" at)
      if(at EQUAL -1)
        list(APPEND wrong "${c}: refused without naming \"${n}\"\n${err}")
      endif()
    endforeach()
  endif()
endforeach()

if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "${text}")
endif()
