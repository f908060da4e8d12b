# Build settings shared by every module, and the helpers that modules use to declare libraries and tests.

option(SUITE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()

find_program(SUITE_CCACHE ccache)
if(SUITE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${SUITE_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${SUITE_CCACHE})
endif()

# Results the files and renders depend on must not change with the machine: no fast-math,
# no fused multiply-add contraction, baseline x86-64.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    add_compile_options(-march=x86-64)
endif()

if(SUITE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Every test file includes GoogleTest, which with the standard headers it pulls in is most of what the
# compiler reads for a test file. One precompiled header, built once by a small executable (so it is
# compiled as position-independent executable code like the tests), serves every test target.
option(SUITE_TEST_PCH "Share one precompiled header among the test executables" ON)
if(SUITE_TEST_PCH)
    file(WRITE "${CMAKE_BINARY_DIR}/suite_test_pch.cpp" "int main() { return 0; }\n")
    add_executable(suite_test_pch EXCLUDE_FROM_ALL "${CMAKE_BINARY_DIR}/suite_test_pch.cpp")
    target_link_libraries(suite_test_pch PRIVATE GTest::gtest Threads::Threads)
    target_precompile_headers(suite_test_pch PRIVATE
        <gtest/gtest.h> <algorithm> <array> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional>
        <map> <memory> <set> <sstream> <string> <thread> <vector>)
    if(SUITE_CCACHE)
        # ccache caches precompiled-header builds only when told that their time stamps do not matter.
        set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${SUITE_CCACHE})
    endif()
endif()

# Test files compile in batches: most of a test file's compile time goes to the test framework's macros and
# the suite headers it shares with the other files of its executable, so a batch pays for them once.
option(SUITE_TEST_UNITY "Compile the files of each test executable in batches" ON)
set(SUITE_TEST_UNITY_BATCH 6 CACHE STRING "Test files per batch")

# suite_test(<name> SOURCES <files...> LIBS <libs...> [SEPARATE <files...>])
# SEPARATE files (also listed in SOURCES) are compiled on their own, outside the batches (for files whose file-local names clash with
# another file's of the same executable).
# One GoogleTest executable, run by CTest as one test (starting a sanitized process per test case
# would cost more than the cases themselves).
function(suite_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SEPARATE" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_SEPARATE)
        set_source_files_properties(${ARG_SEPARATE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    if(SUITE_TEST_PCH)
        target_precompile_headers(${name} REUSE_FROM suite_test_pch)
    endif()
    if(SUITE_TEST_UNITY)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SUITE_TEST_UNITY_BATCH})
        # In a batch a test file is no longer the main file, so fixtures in anonymous namespaces would each
        # warn that the test classes derived from them have internal linkage, which is what they should have.
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR};SUITE_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# suite_library(<name> [SHARED] SOURCES <files...> [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# Headers are included by their path from the top of the tree: #include "framework/util/FWString.h".
function(suite_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()
