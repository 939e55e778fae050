# The packages of the tests and the benchmarks, looked for as BUILD_TESTS and
# BUILD_BENCH ask. Sets WITH_TESTS and WITH_BENCH. The Debian packages that
# AUTO did not find are listed in missing-packages in the build directory:
# `make` names them, and while the file is there every `make` looks again, so
# the targets appear once `make deps` has installed what they need.

# The find mode for a choice: REQUIRED for ON, QUIET for AUTO, "" for OFF.
function(find_mode choice result)
  if(choice STREQUAL "AUTO")
    set(${result} QUIET PARENT_SCOPE)
  elseif(choice)
    set(${result} REQUIRED PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

find_mode("${BUILD_TESTS}" tests_mode)
find_mode("${BUILD_BENCH}" bench_mode)
set(missing_packages "")

# Finds a CMake package in the mode held by the variable mode, noting its
# Debian name when it is absent.
macro(find_optional mode package debian)
  if(${mode})
    find_package(${package} ${${mode}})
    if(NOT ${package}_FOUND)
      list(APPEND missing_packages ${debian})
    endif()
  endif()
endmacro()
find_optional(tests_mode GTest libgtest-dev)
find_optional(bench_mode benchmark libbenchmark-dev)
# The screen tests and termbench both read the screen through libvterm.
if(tests_mode STREQUAL "REQUIRED" OR bench_mode STREQUAL "REQUIRED")
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
elseif(tests_mode OR bench_mode)
  pkg_check_modules(VTERM QUIET IMPORTED_TARGET GLOBAL vterm)
endif()
if((tests_mode OR bench_mode) AND NOT VTERM_FOUND)
  list(APPEND missing_packages libvterm-dev)
endif()

set(WITH_TESTS OFF)
set(WITH_BENCH OFF)
if(tests_mode AND GTest_FOUND AND VTERM_FOUND)
  set(WITH_TESTS ON)
endif()
if(bench_mode AND benchmark_FOUND AND VTERM_FOUND)
  set(WITH_BENCH ON)
endif()

if(missing_packages)
  list(JOIN missing_packages " " missing_names)
  message(STATUS "Not found, so not built: the targets that need ${missing_names}")
  file(WRITE ${CMAKE_BINARY_DIR}/missing-packages "${missing_names}\n")
else()
  file(REMOVE ${CMAKE_BINARY_DIR}/missing-packages)
endif()
