# The names of the rules and of the programs made from them, known before any directory is added:
# the tests' directory comes before the programs' in the build files, so that Ninja, which starts
# ready edges in the order of the build files, starts the tests' long compiles beside the
# libraries' instead of after every program's.
#
# CHECKER_RULES: the rule names of core/rules.def; RULE_FAMILY_<rule>: each rule's family;
# CHECKER_TOKEN_RULES: the token rules, with their fixed settings in TOKEN_SETTINGS_<rule>.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/core/rules.def)
file(STRINGS ${PROJECT_SOURCE_DIR}/core/rules.def rule_lines REGEX "^CHECKER_RULE\\(")
set(CHECKER_RULES "")
set(CHECKER_TOKEN_RULES "")
foreach(line IN LISTS rule_lines)
  string(REGEX REPLACE "^CHECKER_RULE\\(([a-z0-9_]+),.*" "\\1" name "${line}")
  list(APPEND CHECKER_RULES ${name})
  string(REGEX REPLACE "^CHECKER_RULE\\([a-z0-9_]+, *([a-z]+),.*" "\\1" RULE_FAMILY_${name} "${line}")
  if(line MATCHES "token_comparison<\"([^\"]*)\">")
    list(APPEND CHECKER_TOKEN_RULES ${name})
    set(TOKEN_SETTINGS_${name} "${CMAKE_MATCH_1}")
  endif()
endforeach()

# One program for each rule and judge convention, chk_<rule><suffix>: CHECKERS are the record
# programs, JUDGE_CHECKERS the judges' front-ends.
set(CONVENTIONS record icpc testlib cms)
set(record_suffix "")
foreach(convention IN ITEMS icpc testlib cms)
  set(${convention}_suffix _${convention})
endforeach()
set(CHECKERS "")
set(JUDGE_CHECKERS "")
foreach(rule IN LISTS CHECKER_RULES)
  foreach(convention IN LISTS CONVENTIONS)
    if(convention STREQUAL "record")
      list(APPEND CHECKERS chk_${rule}${${convention}_suffix})
    else()
      list(APPEND JUDGE_CHECKERS chk_${rule}${${convention}_suffix})
    endif()
  endforeach()
endforeach()
# Each program also as one source file, <build>/single/chk_<rule><suffix>.cpp (checkers/).
set(SINGLE_SOURCE_DIR ${PROJECT_BINARY_DIR}/single)
