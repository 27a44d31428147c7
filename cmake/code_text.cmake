# code_text(out path): the text of the file `path` as code, for the checks
# that read sources (check_includes.cmake, check_rules.cmake): comments
# (// and /* */) and the contents of raw strings left out, every line where
# it was, so that a line number of the text is the file's. What quotes hold
# is no comment: "http://x" and '/' are kept as written. Semicolons are
# hidden as @SEMI@, as CMake lists would split at them.
# code_text_of(out text): the same of a file's text, its semicolons hidden.

# What a line's code is made of up to a comment: a character, a slash that
# starts none, a string or character literal. Each one character long or a
# whole literal, so that a line is read one way only.
set(code_text_literal "\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'")
set(code_text_piece "[^\"'/\n]|/[^/*\"'\n]|/?(${code_text_literal})")
set(code_text_block "/\\*([^*\n]|\\*+[^*/\n])*\\*+/")
# A block comment that goes on to the next line, after the code before it
# (which may hold comments that end on the line).
set(code_text_opens "(\n)((${code_text_piece}|${code_text_block})*)/\\*([^*\n]|\\*+[^*/\n])*\\**\n")
set(code_text_closed "(\n)((${code_text_piece})*)${code_text_block}")
set(code_text_line "(\n)((${code_text_piece})*)//[^\n]*")

function(code_text out path)
  file(READ ${path} text)
  string(REPLACE ";" "@SEMI@" text "${text}")
  code_text_of(text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(code_text_of out text)
  set(text "\n${text}")
  # Raw strings, R"d(...)d": their contents go, their line breaks stay.
  if(text MATCHES "R\"[A-Za-z0-9_]*\\(")
    set(done "")
    while(text MATCHES "[^A-Za-z0-9_](u8|u|U|L)?R\"([A-Za-z0-9_]*)\\(")
      set(close ")${CMAKE_MATCH_2}\"")
      string(FIND "${text}" "${CMAKE_MATCH_0}" at)
      string(LENGTH "${CMAKE_MATCH_0}" n)
      math(EXPR at "${at} + ${n}")
      string(SUBSTRING "${text}" 0 ${at} head)
      string(SUBSTRING "${text}" ${at} -1 text)
      string(FIND "${text}" "${close}" end)
      if(end EQUAL -1)
        set(end 0)
      endif()
      string(SUBSTRING "${text}" 0 ${end} raw)
      string(REGEX REPLACE "[^\n]+" "" breaks "${raw}")
      string(APPEND done "${head}${breaks}")
      string(SUBSTRING "${text}" ${end} -1 text)
    endwhile()
    set(text "${done}${text}")
  endif()
  # A block comment over several lines loses a line a round (its line break
  # stays) until it fits on one; then those on one line go, one a round.
  if(text MATCHES "/\\*")
    foreach(pattern opens closed)
      if(pattern STREQUAL "opens")
        set(with "\\1\\2\n/*")
      else()
        set(with "\\1\\2 ")
      endif()
      while(TRUE)
        string(REGEX REPLACE "${code_text_${pattern}}" "${with}" next "${text}")
        if(next STREQUAL text)
          break()
        endif()
        set(text "${next}")
      endwhile()
    endforeach()
  endif()
  if(text MATCHES "//")
    string(REGEX REPLACE "${code_text_line}" "\\1\\2" text "${text}")
  endif()
  string(SUBSTRING "${text}" 1 -1 text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
