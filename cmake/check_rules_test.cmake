# The house rules' own test: each case is one file of a small tree with one
# line, and whether cmake/check_rules.cmake lets the build go on (and, when
# it refuses, that its message names the file, the line and the rule); then
# two files of one target, or of two, that define functions local to each.
# What a comment or a raw string holds is no code. (Every other name that
# two files define, and macros, are the compiler's: OneBatch.CasesOfEachClash.)
#
#   cmake -DNVR_CHECKER=<check_rules.cmake> -DNVR_WORK=<empty folder> -P check_rules_test.cmake

cmake_minimum_required(VERSION 3.25)

set(root ${NVR_WORK}/tree)
file(REMOVE_RECURSE ${root})
set(def_head "// Families\nKXDB_SINGLE(display, display)\n")
file(WRITE ${root}/tools/kxdbtool/factory_tables "# seeded\ndisplay\n")
file(WRITE ${root}/tools/kxdbtool/factory_empty "# left empty\nuser\n")

# file | line | pass, or the rule's word that the message holds
set(cases
  "cgi/modules/video/motion.cpp|JsonPtr body(json_tokener_parse(arg))@SEMI@|reads its body"
  "cgi/modules/OnVideo.cpp|json_object *o = json_tokener_parse_ex(tok, arg, n)@SEMI@|reads its body"
  "cgi/modules/video/motion.cpp|// json_tokener_parse is not for modules|pass"
  "cgi/modules/video/motion.cpp|/* JsonPtr body(json_tokener_parse(arg))@SEMI@ */|pass"
  "cgi/modules/video/motion.cpp|const char *kUrl = \"http://x\"@SEMI@ JsonPtr body(json_tokener_parse(arg))@SEMI@|reads its body"
  "cgi/modules/video/motion.cpp|const char *kBody = R\"({\"a\": json_tokener_parse})\"@SEMI@|pass"
  "cgi/modules/video/motion.cpp|if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR))|pass"
  "cgi/modules/video/motion.cpp|page_log(on_video_ipc_callback, 204, 913, 0)@SEMI@|log code"
  "cgi/modules/video/motion.cpp|page_log(on_video_ipc_callback, OP_LOG_SETTINGS, 909, id + 1)@SEMI@|log code"
  "cgi/modules/video/motion.cpp|cgi_send_log_batch(cb, 4, OP_LOG_SETTINGS, OP_LOG_PARAM_MOTION, mask)@SEMI@|log code"
  "cgi/modules/video/motion.cpp|page_log(on_video_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_MOTION, id + 1)@SEMI@|pass"
  "cgi/modules/video/motion.cpp|page_log(on_video_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_MOTION, 0)@SEMI@|pass"
  "cgi/modules/system/logs.cpp|if (req.mainType == 4 && req.subType[0] != 10)|log code"
  "cgi/modules/system/logs.cpp|record.subType = 204@SEMI@|log code"
  "cgi/modules/system/logs.cpp|req.subType[i] = 0@SEMI@|pass"
  "cgi/modules/system/logs.cpp|if (req.mainType == OP_LOG_MAIN_OPERATION)|pass"
  "cgi/modules/video/motion.cpp|static constexpr int MAX_CHANNELS = 64@SEMI@|channel count"
  "cgi/modules/video/motion.h|#define VIDEO_CHN_COUNT 64|channel count"
  "cgi/modules/network/ports.cpp|const uint64_t mask = n == 64 ? ~uint64_t(0) : 0@SEMI@|channel count"
  "cgi/modules/video/motion.cpp|for (int i = 0@SEMI@ i < 64 && text[i]@SEMI@ ++i)|channel count"
  "cgi/modules/video/motion.cpp|if (64 <= id)|channel count"
  "cgi/modules/video/motion.cpp|char name[64]@SEMI@|pass"
  "cgi/modules/video/motion.cpp|std::bitset<64> bits@SEMI@|pass"
  "cgi/modules/video/motion.cpp|#define HTTP_OPTION_FIELD_LEN 64|pass"
  "cgi/modules/video/motion.cpp|if (id < NVR_MAX_CHANNELS)|pass"
  "cgi/modules/video/motion.cpp|// writes reach all 64 channels, n == 64 included|pass"
  "cgi/modules/video/motion.cpp|uint64_t mask = uint64_t(1) << 63@SEMI@|pass"
  "platform/kxdb/kxdb_families.def|KXDB_BY_ID(user, users, user, 100)|pass"
  "platform/kxdb/kxdb_families.def|KXDB_KEYED(camera, cameras, camera, 64, id)|the table camera is in neither tools/kxdbtool/factory_tables nor factory_empty"
  "platform/kxdb/kxdb_families.def|KXDB_KEYED_TABLE(video_lost, video_losts, video_loss, 64, id, video_loss)|the table video_loss is in neither"
  "platform/kxdb/kxdb_families.def|KXDB_TABLE_NAME(whiteled_esche, lpr_black_whiteled_esche)|pass")

string(ASCII 59 semicolon)
set(wrong "")
foreach(c ${cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(GET fields 2 want)
  string(REPLACE "@SEMI@" "${semicolon}" line "${line}")
  set(text "${line}\n")
  if(file MATCHES "kxdb_families.def$")
    set(text "${def_head}${line}\n")
    set(at 3)
  else()
    set(at 1)
  endif()
  file(WRITE ${root}/platform/kxdb/kxdb_families.def "${def_head}")
  file(WRITE ${root}/${file} "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DNVR_ROOT=${root} -P ${NVR_CHECKER}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  file(REMOVE ${root}/${file})
  if(want STREQUAL "pass")
    if(NOT rc EQUAL 0)
      list(APPEND wrong "${file} with \"${line}\": refused, not passed\n${err}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND wrong "${file} with \"${line}\": passed, not refused for the ${want}")
  else()
    string(REPLACE "\n" " " flat "${err}")
    string(REGEX REPLACE "[ \t]+" " " flat "${flat}")
    string(FIND "${flat}" "${file}:${at}: " named)
    string(FIND "${flat}" "${want}" ruled)
    if(named EQUAL -1 OR ruled EQUAL -1)
      list(APPEND wrong "${file} with \"${line}\": refused without naming ${file}:${at} and the ${want}\n${err}")
    endif()
  endif()
endforeach()

# The first file's text | the second's | one target or two | pass, or the
# name and the lines of its two definitions. open_ns and close_ns open and
# close a file's anonymous namespace.
set(open_ns "namespace {\n")
set(close_ns "} // namespace\n")
set(local_cases
  "#include <string>\n\nstatic int helper(int v)\n{\n    return v@SEMI@\n}\n|${open_ns}\nint helper(const char *s)\n{\n    return s[0]@SEMI@\n}\n${close_ns}|one|helper 3 3"
  "static int helper(int v)\n{\n    return v@SEMI@\n}\n|static int helper(const char *s)\n{\n    return s[0]@SEMI@\n}\n|two|pass"
  "static int\nhelper(int v)\n{\n    return v@SEMI@\n}\n|static long helper(long v)\n{\n    return v@SEMI@\n}\n|one|helper 1 1"
  "${open_ns}int\nhelper(int v)\n{\n    return v@SEMI@\n}\n${close_ns}|static long helper(long v)@SEMI@\n|one|helper 2 1"
  "[[maybe_unused]] static int helper(int v)\n{\n    return v@SEMI@\n}\n|${open_ns}[[nodiscard]] long helper(long v)\n{\n    return v@SEMI@\n}\n${close_ns}|one|helper 1 2"
  "[[maybe_unused]]\nstatic int helper(int v)\n{\n    return v@SEMI@\n}\n|static long helper(long v)@SEMI@\n|one|helper 1 1"
  "${open_ns}template <typename T>\nT pick(T v)\n{\n    return v@SEMI@\n}\n${close_ns}|static std::vector<std::pair<int, int>> pick(int a, int b)@SEMI@\n|one|pick 2 1"
  "static std::function<void(int)> g_sink@SEMI@\nstatic int\nsink_rounds(int n)@SEMI@\n|static int sink_rounds(long n)@SEMI@\n|one|sink_rounds 2 1"
  "int helper(int v)@SEMI@\n|int helper(int v)@SEMI@\n|one|pass"
  "namespace kxdb {\nbool store_row()@SEMI@\n} // namespace kxdb\n|namespace kxdb {\nbool store_row()@SEMI@\n} // namespace kxdb\n|one|pass"
  "${open_ns}void Fixture::SetUp()\n{\n}\n${close_ns}|${open_ns}void Fixture::SetUp()\n{\n}\n${close_ns}|one|pass"
  "${open_ns}TEST(Suite, Name)\n{\n}\n${close_ns}|${open_ns}TEST(Suite, Name)\n{\n}\n${close_ns}|one|pass"
  "static_assert(sizeof(int) == 4, \"int\")@SEMI@\n|static_assert(sizeof(int) == 4, \"int\")@SEMI@\n|one|pass"
  "${open_ns}void run()\n{\n    int local = 0@SEMI@\n}\n${close_ns}|${open_ns}void go()\n{\n    int local = 1@SEMI@\n}\n${close_ns}|one|pass"
  "${open_ns}void run()\n{\n}\nint later(int v)@SEMI@\n${close_ns}|static int later(long v)@SEMI@\n|one|later 5 1"
  "${open_ns}const std::string kOk = \"a\"@SEMI@\n${close_ns}|${open_ns}const std::string kOk = \"b\"@SEMI@\n${close_ns}|one|pass"
  "// static int helper(int v)@SEMI@\n|static int helper(int v)@SEMI@\n|one|pass"
  "/*\nstatic int helper(int v)\n{\n    return v@SEMI@\n}\n*/\n|static long helper(long v)@SEMI@\n|one|pass"
  "/* static int helper(int v)@SEMI@ */\n|static long helper(long v)@SEMI@\n|one|pass"
  "${open_ns}/*\nint helper(int v)@SEMI@\n*/\n${close_ns}|static long helper(long v)@SEMI@\n|one|pass"
  "static const char *kUrl = \"http://x/*\"@SEMI@\nstatic int helper(int v)@SEMI@\n|static long helper(long v)@SEMI@ // */\n|one|helper 2 1"
  "static const char *kSource = R\"(\nstatic int helper(int v)@SEMI@\n)\"@SEMI@\n|static long helper(long v)@SEMI@\n|one|pass")

file(REMOVE_RECURSE ${root})
set(a tests/area/a_test.cpp)
set(b tests/area/b_test.cpp)
foreach(c ${local_cases})
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 text_a)
  list(GET fields 1 text_b)
  list(GET fields 2 targets)
  list(GET fields 3 want)
  string(REPLACE "\n" " " shown "${text_a} | ${text_b}")
  string(REPLACE "@SEMI@" "${semicolon}" text_a "${text_a}")
  string(REPLACE "@SEMI@" "${semicolon}" text_b "${text_b}")
  file(WRITE ${root}/${a} "${text_a}")
  file(WRITE ${root}/${b} "${text_b}")
  if(targets STREQUAL "one")
    file(WRITE ${root}/unity.cmake "set(nvr_unity_groups area_tests.CXX)\nset(nvr_unity_area_tests.CXX \"${a}${semicolon}${b}\")\n")
  else()
    file(WRITE ${root}/unity.cmake "set(nvr_unity_groups \"a_tests.CXX${semicolon}b_tests.CXX\")\n"
                                   "set(nvr_unity_a_tests.CXX ${a})\nset(nvr_unity_b_tests.CXX ${b})\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DNVR_ROOT=${root} -DNVR_UNITY=${root}/unity.cmake -DNVR_NAMES_ONLY=ON
                          -P ${NVR_CHECKER}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(want STREQUAL "pass")
    if(NOT rc EQUAL 0)
      list(APPEND wrong "${shown} (${targets} target): refused, not passed\n${err}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND wrong "${shown} (${targets} target): passed, not refused for the function ${want}")
  else()
    string(REPLACE " " ";" want "${want}")
    list(GET want 0 name)
    list(GET want 1 at_a)
    list(GET want 2 at_b)
    string(REPLACE "\n" " " flat "${err}")
    string(REGEX REPLACE "[ \t]+" " " flat "${flat}")
    foreach(part "the function ${name} " "${a}:${at_a}" "${b}:${at_b}")
      string(FIND "${flat}" "${part}" named)
      if(named EQUAL -1)
        list(APPEND wrong "${shown}: refused without naming ${part}\n${err}")
      endif()
    endforeach()
  endif()
endforeach()

if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "${text}")
endif()
