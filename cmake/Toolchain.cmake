# Compiler settings that hold for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# The programs find each other and the card library by standing in one folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# -fPIC everywhere, programs included, so that they can share precompiled headers with the libraries.
add_compile_options(-fPIC -Wall -Wextra -Wno-missing-field-initializers)
add_compile_definitions(_FILE_OFFSET_BITS=64)

option(TARVEX_WERROR "Treat warnings as errors" ON)
if(TARVEX_WERROR)
    add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 raises false alarms inside its own library: for `"literal" + std::string`, and for copying an optional.
    add_compile_options(-Wno-restrict -Wno-maybe-uninitialized)
endif()

# Debian's hardening (fortified calls, stack protector, read-only relocations bound at start), as its own packages
# have it. Only the hardening is taken: optimisation and debug information stay the presets' own, and the folder
# that dpkg-buildflags maps would make each checkout's objects differ for the compiler cache. The sanitizers and
# -O0 do not mix with fortified calls, so only the release build has it.
option(TARVEX_HARDEN "Build with Debian's hardening flags from dpkg-buildflags" OFF)
if(TARVEX_HARDEN)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^-(g|O).*$|^-f[a-z]*-prefix-map=")
        if(kind STREQUAL LDFLAGS)
            add_link_options(${flags})
        else()
            add_compile_options(${flags})
        endif()
        string(REPLACE ";" " " flags "${flags}")
        message(STATUS "Hardening ${kind}: ${flags}")
    endforeach()
endif()

set(TARVEX_SANITIZE "" CACHE STRING "Sanitizers to build with, as for -fsanitize=")
if(TARVEX_SANITIZE)
    add_compile_options(-fsanitize=${TARVEX_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${TARVEX_SANITIZE})
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # These settings let precompiled headers be cached, and let two checkouts share their results.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_INODECACHE=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

find_program(LLD ld.lld)
if(LLD)
    # A linker that uses every core; the system's own is far slower on the sanitizers' large programs.
    add_link_options(-fuse-ld=lld)
endif()

find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network)

if(TARVEX_FUZZ)
    # The sanitizers' and libFuzzer's runtimes lie in the fuzz programs, so a shared library leaves them undefined
    # for the program to supply; this comes after any -z defs of the library's own.
    link_libraries(-Wl,-z,undefs)
endif()
