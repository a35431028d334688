# One place that decides how every target of the project is compiled and how
# every test is registered.

set(VEL_TEST_ENVIRONMENT
  "QTEST_FUNCTION_TIMEOUT=120000"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

function(vel_target_defaults target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
  # GCC 12 at -O2 reports std::string concatenation ("\"" + s + "\"") as
  # overlapping memcpy (GCC bug 105329, mended in 13): noise, not a fault.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vel_add_library(name [SHARED|INTERFACE] SOURCES ... PUBLIC_DEPS ... PRIVATE_DEPS ...)
# Headers are included from the repository root ("foundation/Log.h").
function(vel_add_library name)
  cmake_parse_arguments(ARG "SHARED;INTERFACE" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  vel_target_defaults(${name})
endfunction()

# vel_add_executable(name SOURCES ... DEPS ...)
function(vel_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vel_target_defaults(${name})
endfunction()

# vel_add_test(name [DISPLAY] [NO_GTEST_MAIN] SOURCES ... DEPS ... [LABELS ...])
# One ctest entry per test program: its cases run in order inside one
# process, and independent programs run in parallel under ctest -j.
# DISPLAY runs the program under its own Xvfb server.
function(vel_add_test name)
  cmake_parse_arguments(ARG "DISPLAY;NO_GTEST_MAIN" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest ${ARG_DEPS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main ${ARG_DEPS})
  endif()
  # Each test program gets a folder of its own, so that the files it writes
  # beside its executable (the log among them) never meet another's.
  set(dir ${PROJECT_BINARY_DIR}/tests/${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "${PROJECT_BINARY_DIR}/bin")
  vel_target_defaults(${name})
  # Window tests run on a virtual X server, the others without any display.
  set(platform "QT_QPA_PLATFORM=offscreen")
  if(ARG_DISPLAY)
    set(platform "QT_QPA_PLATFORM=xcb")
    add_test(NAME ${name}
      COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>
      WORKING_DIRECTORY ${dir})
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${dir})
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "${VEL_TEST_ENVIRONMENT};XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/xdg-runtime;${platform}")
endfunction()

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/xdg-runtime)
file(CHMOD ${PROJECT_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
