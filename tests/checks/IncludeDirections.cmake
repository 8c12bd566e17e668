# Checks that every folder includes only the folders below it, so that no
# arrow between the layers runs back up. Run as a script:
#   cmake -DSOURCE_DIR=<tree> -DLAYER_FILES=<file> -P IncludeDirections.cmake
#
# Each rule names a folder (the longest matching prefix of a file's path wins)
# and the folders its files may include (separated by commas), besides their
# own folder and the common ground directly in platform/ (Error.h,
# ScopeGuard.h). "*" allows anything.

cmake_minimum_required(VERSION 3.25)

set(rules
  "platform/report:"
  "platform/report/widgets:platform/report"
  "platform/data:"
  "platform/server:platform/data"
  "session:platform/data"
  "forms:platform/report,platform/report/widgets,platform/data"
  "search:forms,session,platform/data"
  "reports:session,platform/data,platform/report"
  "reports/window:forms,search,session,platform/data,platform/report,platform/report/widgets,reports"
  "module:forms,search,session,reports,reports/window,platform/report,platform/report/widgets,platform/data,platform/server"
  "tools:module,reports,platform/server,platform/data"
  "host:module/r08.h,module/Version.h"
  "tests:*"
  "bench:*"
)

if(NOT SOURCE_DIR OR NOT LAYER_FILES)
  message(FATAL_ERROR "SOURCE_DIR and LAYER_FILES must be set")
endif()

# A layer that shares its folder with the layer below it (the widget side of
# the report engine, the request windows of reports/) is the files of its
# target: LAYER_FILES holds one "layer:file" a line, written by the build from
# the targets' source lists (tests/checks/CMakeLists.txt).
file(STRINGS "${LAYER_FILES}" layer_lines)
set(target_layers "")
foreach(line IN LISTS layer_lines)
  string(FIND "${line}" ":" colon)
  string(SUBSTRING "${line}" 0 ${colon} layer)
  math(EXPR start "${colon} + 1")
  string(SUBSTRING "${line}" ${start} -1 file)
  string(MAKE_C_IDENTIFIER "${file}" id)
  set(layer_of_${id} "${layer}")
  list(APPEND target_layers "${layer}")
endforeach()
# A layer without a folder of its own must have files there: else its files
# would pass for the layer below, under rules that are not theirs.
foreach(rule IN LISTS rules)
  string(REGEX REPLACE ":.*" "" layer "${rule}")
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${layer}" AND NOT layer IN_LIST target_layers)
    message(FATAL_ERROR "No files of the layer ${layer} in ${LAYER_FILES}")
  endif()
endforeach()

function(folder_of file out)
  string(MAKE_C_IDENTIFIER "${file}" id)
  if(DEFINED layer_of_${id})
    set(${out} "${layer_of_${id}}" PARENT_SCOPE)
    return()
  endif()
  set(best "")
  foreach(rule IN LISTS rules)
    string(REPLACE ":" ";" parts "${rule}")
    list(GET parts 0 folder)
    string(LENGTH "${folder}" n)
    string(SUBSTRING "${file}/" 0 ${n} head)
    if(head STREQUAL folder)
      string(SUBSTRING "${file}" ${n} 1 next)
      string(LENGTH "${best}" bn)
      if(next STREQUAL "/" AND n GREATER bn)
        set(best "${folder}")
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(allowed_of folder out)
  foreach(rule IN LISTS rules)
    string(FIND "${rule}" ":" colon)
    string(SUBSTRING "${rule}" 0 ${colon} name)
    if(name STREQUAL folder)
      math(EXPR start "${colon} + 1")
      string(SUBSTRING "${rule}" ${start} -1 list)
      string(REPLACE "," ";" list "${list}")
      set(${out} "${list}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp"
  "${SOURCE_DIR}/session/*.h" "${SOURCE_DIR}/session/*.cpp"
  "${SOURCE_DIR}/forms/*.h" "${SOURCE_DIR}/forms/*.cpp"
  "${SOURCE_DIR}/search/*.h" "${SOURCE_DIR}/search/*.cpp"
  "${SOURCE_DIR}/reports/*.h" "${SOURCE_DIR}/reports/*.cpp"
  "${SOURCE_DIR}/module/*.h" "${SOURCE_DIR}/module/*.cpp"
  "${SOURCE_DIR}/tools/*.h" "${SOURCE_DIR}/tools/*.cpp"
  "${SOURCE_DIR}/host/*.h" "${SOURCE_DIR}/host/*.cpp")

set(violations "")
foreach(file IN LISTS sources)
  folder_of("${file}" folder)
  if(folder STREQUAL "" OR file MATCHES "^platform/[^/]*$")
    continue()
  endif()
  allowed_of("${folder}" allowed)
  if(allowed STREQUAL "*")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
    if(NOT target MATCHES "/" OR target MATCHES "^platform/[^/]*$")
      continue()
    endif()
    folder_of("${target}" target_folder)
    if(target_folder STREQUAL folder)
      continue()
    endif()
    set(ok FALSE)
    foreach(a IN LISTS allowed)
      if(target STREQUAL a OR target_folder STREQUAL a)
        set(ok TRUE)
      endif()
    endforeach()
    if(NOT ok)
      string(APPEND violations "  ${file} (${folder}) includes ${target} (${target_folder})\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the direction of the layers:\n${violations}")
endif()
message(STATUS "Every include follows the direction of the layers.")
