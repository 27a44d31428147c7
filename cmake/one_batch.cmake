# nvr_one_batch(target lang files...): the check that `files`, the sources
# of `target` in language `lang` (C or CXX) that it compiles in batches, in
# its order, compile as one batch: the target <target>_one_batch compiles
# them in one unit with the target's own flags and -Werror, front end only
# (cmake/front_end_only.sh), so that every two of them meet, whatever batch
# each falls in now. A name that two of them define (a variable, a type, an
# enumerator, a function of the same parameters) fails it, and so does a
# macro that they define with two values, the compiler naming the places.
# Only two functions of one name and other parameters pass, as overloads:
# the house rules check finds those (cmake/check_rules.cmake).
function(nvr_one_batch target lang)
  set(check ${target}_one_batch)
  add_library(${check} OBJECT ${ARGN})
  set_target_properties(${check} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0
                        ${lang}_COMPILER_LAUNCHER ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/front_end_only.sh)
  # The target's own flags, and through its libraries theirs.
  foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(value ${target} ${property})
    if(NOT value)
      set(value "")
    endif()
    set_target_properties(${check} PROPERTIES ${property} "${value}")
  endforeach()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries)
    target_link_libraries(${check} PRIVATE ${libraries})
  endif()
  target_compile_options(${check} PRIVATE -Werror)
endfunction()
