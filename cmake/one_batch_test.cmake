# The one-batch check's own test (cmake/one_batch.cmake): a small project
# with a library for each case, two files that it compiles each in a batch
# of its own (as the two may fall in two batches of a real target), and its
# check; each case is the text of the two files and whether the check lets
# the build go on (and, when it refuses, that the compiler's message names
# the line of each file). The libraries themselves are not built.
#
#   cmake -DNVR_ONE_BATCH=<one_batch.cmake> -DNVR_CXX=<compiler> -DNVR_GENERATOR=<generator>
#         -DNVR_WORK=<empty folder> -P one_batch_test.cmake

cmake_minimum_required(VERSION 3.25)

# The first file's text | the second's | pass, or the lines of the two
# places the message names ("-" for a place it need not name: where a name
# hides the other file's type, the compiler names only the use that fails).
# open_ns and close_ns open and close a file's anonymous namespace.
set(open_ns "namespace {\n")
set(close_ns "} // namespace\n")
set(cases
  "static int a = 1, b = 2@SEMI@\n|static int b = 3@SEMI@\n|1 1"
  "${open_ns}const char *const kOk = \"a\"@SEMI@\n${close_ns}|${open_ns}const char *const kOk = \"b\"@SEMI@\n${close_ns}|2 2"
  "static const char *const kNames[] = {\"a\"}@SEMI@\n|static const int kNames[] = {1}@SEMI@\n|1 1"
  "${open_ns}enum Mode { FAST, SLOW }@SEMI@\n${close_ns}|${open_ns}enum Speed { FAST }@SEMI@\n${close_ns}|2 2"
  "${open_ns}struct Fixture {\n    int a@SEMI@\n}@SEMI@\n${close_ns}|${open_ns}class Fixture {\n}@SEMI@\n${close_ns}|2 2"
  "${open_ns}using Args = int@SEMI@\n${close_ns}|${open_ns}template <typename T>\nusing Args = T *@SEMI@\n${close_ns}|2 3"
  "${open_ns}const struct {\n    int a@SEMI@\n} kRights[] = {{1}}@SEMI@\n${close_ns}|${open_ns}enum kRights { A }@SEMI@\nconst kRights kFirst = A@SEMI@\n${close_ns}|- 3"
  "${open_ns}void (*g_sink)(int) = nullptr@SEMI@\n${close_ns}|static long g_sink@SEMI@\nlong sink()\n{\n    return g_sink@SEMI@\n}\n|2 4"
  "[[maybe_unused]] static int count = 1@SEMI@\n|[[maybe_unused]] static int count = 2@SEMI@\n|1 1"
  "static int\nhelper(int v)\n{\n    return v@SEMI@\n}\n|static int helper(int w)\n{\n    return w + 1@SEMI@\n}\n|2 1"
  "#define REVIEW_LIMIT 8\n|#define REVIEW_LIMIT 16\n|1 1"
  "#define LIMIT 8\n|static const int LIMIT = 16@SEMI@\n|1 1"
  "static const int table = 1@SEMI@\n|int size(int table)\n{\n    return table@SEMI@\n}\n|1 1"
  "#define REVIEW_LIMIT 8\n|#define REVIEW_LIMIT 8\n|pass"
  "static int helper(int v)\n{\n    return v@SEMI@\n}\n|static long helper(long v)\n{\n    return v@SEMI@\n}\n|pass"
  "// static int b = 1@SEMI@\n/* static int c = 1@SEMI@ */\n|static int b = 2@SEMI@\nstatic int c = 2@SEMI@\n|pass"
  "${open_ns}const char *const kOk = \"a\"@SEMI@\n${close_ns}|${open_ns}const char *const kPosOk = \"b\"@SEMI@\n${close_ns}|pass")

string(ASCII 59 semicolon)
set(project ${NVR_WORK}/project)
set(build ${NVR_WORK}/build)
file(REMOVE_RECURSE ${NVR_WORK})
set(lists "cmake_minimum_required(VERSION 3.25)\nproject(one_batch_cases CXX)\n"
          "set(CMAKE_CXX_STANDARD 17)\nset(CMAKE_UNITY_BUILD ON)\nset(CMAKE_UNITY_BUILD_BATCH_SIZE 1)\n"
          "include(${NVR_ONE_BATCH})\n")
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 text_a)
  list(GET fields 1 text_b)
  string(REPLACE "@SEMI@" "${semicolon}" text_a "${text_a}")
  string(REPLACE "@SEMI@" "${semicolon}" text_b "${text_b}")
  file(WRITE ${project}/case_${n}/a.cpp "${text_a}")
  file(WRITE ${project}/case_${n}/b.cpp "${text_b}")
  string(APPEND lists "add_library(case_${n} STATIC case_${n}/a.cpp case_${n}/b.cpp)\n"
                      "target_compile_options(case_${n} PRIVATE -Wall -Wshadow)\n"
                      "nvr_one_batch(case_${n} CXX \${CMAKE_CURRENT_SOURCE_DIR}/case_${n}/a.cpp "
                      "\${CMAKE_CURRENT_SOURCE_DIR}/case_${n}/b.cpp)\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${project}/CMakeLists.txt ${lists})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${build} -G ${NVR_GENERATOR}
                        -DCMAKE_CXX_COMPILER=${NVR_CXX}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the cases' project does not configure:\n${err}")
endif()
# Every case's check in one build, which goes on past a refused one; a
# check's object is there when it passed.
set(checks "")
foreach(i RANGE 1 ${n})
  math(EXPR i "${i} - 1")
  list(APPEND checks case_${i}_one_batch)
endforeach()
if(NVR_GENERATOR MATCHES "Ninja")
  set(keep_going -k 0)
else()
  set(keep_going -k)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} -j 1 --target ${checks} -- ${keep_going}
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(out "${out}${err}")

set(wrong "")
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 text_a)
  list(GET fields 1 text_b)
  list(GET fields 2 want)
  string(REPLACE "\n" " " shown "case_${n}: ${text_a} | ${text_b}")
  file(GLOB passed ${build}/CMakeFiles/case_${n}_one_batch.dir/Unity/*.o)
  if(want STREQUAL "pass")
    if(NOT passed)
      list(APPEND wrong "${shown}: refused, not passed")
    endif()
  elseif(passed)
    list(APPEND wrong "${shown}: passed, not refused")
  else()
    string(REPLACE " " ";" want "${want}")
    list(GET want 0 at_a)
    list(GET want 1 at_b)
    foreach(part "case_${n}/a.cpp:${at_a}:" "case_${n}/b.cpp:${at_b}:")
      string(FIND "${out}" "${part}" named)
      if(named EQUAL -1 AND NOT part MATCHES ":-:$")
        list(APPEND wrong "${shown}: refused without naming ${part}")
      endif()
    endforeach()
  endif()
  math(EXPR n "${n} + 1")
endforeach()

if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "${text}\n\nthe build:\n${out}")
endif()
