# Fails when a file includes a project header from a layer above its own
cmake_minimum_required(VERSION 3.25)
# (run by the build: cmake -DSOURCE_DIR=... -P check_layers.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# What each layer may include besides itself.
set(below_base)
set(below_models base)
set(below_ui base)
set(below_operations base models)
set(below_views base models ui operations)
set(below_start base models operations)
set(below_programs base models ui operations views start)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/base/* ${SOURCE_DIR}/ui/* ${SOURCE_DIR}/app/* ${SOURCE_DIR}/start/*
     ${SOURCE_DIR}/lists/* ${SOURCE_DIR}/serial/* ${SOURCE_DIR}/protocol/* ${SOURCE_DIR}/run/*
     ${SOURCE_DIR}/settings/* ${SOURCE_DIR}/chart/* ${SOURCE_DIR}/cli/* ${SOURCE_DIR}/sim/*)
set(faults "")
foreach(file ${files})
  if(NOT file MATCHES "\\.(cpp|h)$")
    continue()
  endif()
  pk_layer_of(${file} from)
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include \"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
    if(NOT EXISTS ${SOURCE_DIR}/${target} OR target MATCHES "^(tests|bench|generated)/")
      continue()
    endif()
    pk_layer_of(${target} to)
    if(NOT "${to}" STREQUAL "${from}" AND NOT "${to}" IN_LIST below_${from})
      string(APPEND faults "  ${file} (${from}) includes ${target} (${to})\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that run against the layers (cmake/layers.cmake):\n${faults}")
endif()
