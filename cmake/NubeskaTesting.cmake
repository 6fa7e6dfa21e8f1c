# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Options of the sanitizers for every test program: a test fails on the first finding, with a
# stack, and leaks count. The suppressions name leaks inside system libraries only.
set(NUBESKA_LSAN_SUPPRESSIONS "${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
set(NUBESKA_TEST_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${NUBESKA_LSAN_SUPPRESSIONS}:print_suppressions=0")

# nubeska_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [ENVIRONMENT <k=v>...]
#                  [TIMEOUT <seconds>] [LAUNCHER <program> <arguments...>])
#
# One QtTest executable registered with CTest. Every test runs offscreen with a fixed DPI and its
# own empty preference folder, so no test sees another's settings or the user's own. A LAUNCHER
# runs it (the program's path comes as its last argument).
function(nubeska_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT;LAUNCHER" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES MACOSX_BUNDLE OFF WIN32_EXECUTABLE OFF)
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
    set(home "${CMAKE_CURRENT_BINARY_DIR}/${name}.home")
    file(MAKE_DIRECTORY "${home}/config")
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=96;QT_SCALE_FACTOR=1;XDG_CONFIG_HOME=${home}/config;HOME=${home};${NUBESKA_TEST_ENVIRONMENT};${ARG_ENVIRONMENT}")
endfunction()
