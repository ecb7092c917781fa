# Makes the single source file of one program: its generated main and every project header and
# source that it needs, each inlined once, so that a judge can compile the checker on its own with
# `g++ -O2 -std=c++20 <file>`. System includes stay where they are.
#
# cmake -DPROJECT_ROOT=<source tree> -DMAIN=<generated main> -DOUTPUT=<single file>
#       -DDEPFILE=<depfile> -DVERSION=<project version> -P single_source.cmake
#
# A project header dir/name.hpp is implemented by dir/name.cpp beside it when there is one, as the
# libraries are built. The sources come after the sources they need, the main last; each header is
# inlined where it is first included. A header without #pragma once (the rule list) is inlined at
# every include, as the preprocessor would.
cmake_minimum_required(VERSION 3.25)

foreach(required PROJECT_ROOT MAIN OUTPUT DEPFILE VERSION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "single_source.cmake needs -D${required}=...")
  endif()
endforeach()

set(include_directive "(^|\n)[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"[^\n]*")
set(pragma_once "(^|\n)[ \t]*#[ \t]*pragma[ \t]+once[^\n]*\n?")

# The project file that `#include "name"` in `including` names: looked up beside the including
# file first, then from the project root, as the compiler does with the build's include path.
function(resolve_include including name result)
  get_filename_component(directory "${including}" DIRECTORY)
  foreach(candidate IN ITEMS "${directory}/${name}" "${PROJECT_ROOT}/${name}")
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      get_filename_component(resolved "${candidate}" REALPATH)
      set(${result} "${resolved}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${including}: \"${name}\" is not a file of the project, and a single source file cannot "
                      "include anything but system headers")
endfunction()

# The project files that `file` includes, in their order.
function(included_files file result)
  file(READ "${file}" text)
  string(REGEX MATCHALL "${include_directive}" directives "${text}")
  set(files "")
  foreach(directive IN LISTS directives)
    string(REGEX MATCH "\"([^\"]+)\"" name "${directive}")
    resolve_include("${file}" "${CMAKE_MATCH_1}" included)
    list(APPEND files "${included}")
  endforeach()
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

# Appends to the global property SOURCES the sources that `file` needs, through the headers it
# includes, each after the sources that it needs in turn.
function(collect_sources file)
  included_files("${file}" headers)
  foreach(header IN LISTS headers)
    get_property(scanned GLOBAL PROPERTY SCANNED)
    if(header IN_LIST scanned)
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY SCANNED "${header}")
    collect_sources("${header}")
    string(REGEX REPLACE "\\.[^./]*$" ".cpp" source "${header}")
    get_property(scanned GLOBAL PROPERTY SCANNED)
    if(EXISTS "${source}" AND NOT source IN_LIST scanned)
      set_property(GLOBAL APPEND PROPERTY SCANNED "${source}")
      collect_sources("${source}")
      set_property(GLOBAL APPEND PROPERTY SOURCES "${source}")
    endif()
  endforeach()
endfunction()

function(write_banner file)
  file(RELATIVE_PATH shown "${PROJECT_ROOT}" "${file}")
  file(APPEND "${OUTPUT}" "\n// ---- ${shown} ----\n")
endfunction()

# Writes `file` to the output with each project include replaced by the file it names.
function(write_expanded file)
  set_property(GLOBAL APPEND PROPERTY READ_FILES "${file}")
  file(READ "${file}" text)
  string(REGEX REPLACE "${pragma_once}" "\\1" text "${text}")
  while(TRUE)
    string(REGEX MATCH "${include_directive}" directive "${text}")
    if(directive STREQUAL "")
      break()
    endif()
    set(line_start "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    string(FIND "${text}" "${directive}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    file(APPEND "${OUTPUT}" "${before}${line_start}")
    string(LENGTH "${directive}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${text}" ${after} -1 text)

    resolve_include("${file}" "${name}" included)
    file(READ "${included}" included_text)
    get_property(inlined GLOBAL PROPERTY INLINED)
    string(REGEX MATCH "${pragma_once}" once "${included_text}")
    if(once STREQUAL "" OR NOT included IN_LIST inlined)
      set_property(GLOBAL APPEND PROPERTY INLINED "${included}")
      write_banner("${included}")
      write_expanded("${included}")
    endif()
  endwhile()
  file(APPEND "${OUTPUT}" "${text}")
endfunction()

get_filename_component(main "${MAIN}" REALPATH)
get_filename_component(program "${OUTPUT}" NAME_WE)
set_property(GLOBAL PROPERTY SCANNED "${main}")
set_property(GLOBAL PROPERTY SOURCES "")
collect_sources("${main}")
get_property(sources GLOBAL PROPERTY SOURCES)

# The license line goes first, where it stays when a judge copies the file into a tree of its own.
# A compiler left at a default standard below C++20 stops at the #error, and the rest of the file,
# which would only add errors about what that standard lacks, is skipped.
file(WRITE "${OUTPUT}" "// SPDX-License-Identifier: MIT
// ${program} of quarn checkers ${VERSION}, as one source file that needs only the C++ standard
// library and the system's headers. Made by the build from the project's sources; compile it
// on its own: g++ -O2 -std=c++20 ${program}.cpp -o ${program}
#if __cplusplus < 202002L
#error \"${program} needs C++20: compile it with -std=c++20 or -std=gnu++20\"
#else
")
# A token rule's settings stand on one line at the top, where a judge changes them.
file(READ "${main}" main_text)
if(main_text MATCHES "(#define QUARN_TOKEN_SETTINGS [^\n]*\n)")
  file(APPEND "${OUTPUT}" "${CMAKE_MATCH_1}")
endif()
foreach(source IN LISTS sources)
  set_property(GLOBAL APPEND PROPERTY INLINED "${source}")
  write_banner("${source}")
  write_expanded("${source}")
endforeach()
file(APPEND "${OUTPUT}" "\n// ---- the program's main ----\n")
write_expanded("${main}")
file(APPEND "${OUTPUT}" "\n#endif\n")

get_property(read_files GLOBAL PROPERTY READ_FILES)
list(REMOVE_DUPLICATES read_files)
list(TRANSFORM read_files REPLACE " " "\\\\ ")
list(JOIN read_files " " dependencies)
file(WRITE "${DEPFILE}" "${OUTPUT}: ${dependencies}\n")
