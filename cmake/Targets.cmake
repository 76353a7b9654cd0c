# The kinds of target that the project has. CONTRIBUTING.md shows how a folder uses them.

# Adds each folder below `parent` that has a CMakeLists.txt.
function(tarvex_add_folders parent)
    cmake_path(ABSOLUTE_PATH parent NORMALIZE)
    file(GLOB lists CONFIGURE_DEPENDS ${parent}/*/CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# A precompiled header is big, so each is built once and shared by all targets of its kind.
function(tarvex_shared_header kind)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;LINKS")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch_${kind}.cpp CONTENT "")
    add_library(pch_${kind} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/pch_${kind}.cpp)
    target_link_libraries(pch_${kind} PRIVATE ${arg_LINKS})
    list(TRANSFORM arg_HEADERS REPLACE "(.+)" "<\\1>")
    target_precompile_headers(pch_${kind} PRIVATE ${arg_HEADERS})
endfunction()

set(TARVEX_CORE_HEADERS algorithm array chrono cmath filesystem functional map memory mutex optional span string thread
    vector QCoreApplication QObject QString QStringList QTimer)
set(TARVEX_WIDGET_HEADERS ${TARVEX_CORE_HEADERS} QAction QApplication QBoxLayout QCheckBox QComboBox QDialog QGroupBox
    QLabel QLineEdit QMouseEvent QPainter QPushButton QWidget)
set(TARVEX_WIDGET_LINKS Qt6::Widgets Qt6::PrintSupport)
tarvex_shared_header(core HEADERS ${TARVEX_CORE_HEADERS} LINKS Qt6::Core)
tarvex_shared_header(widgets HEADERS ${TARVEX_WIDGET_HEADERS} LINKS ${TARVEX_WIDGET_LINKS})

# tarvex_library(name [CORE | WIDGETS] SOURCES ... LINKS ...)
function(tarvex_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "CORE;WIDGETS" "" "SOURCES;LINKS")
    add_library(${name} STATIC ${arg_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_LINKS})
    if(arg_WIDGETS)
        target_link_libraries(${name} PUBLIC ${TARVEX_WIDGET_LINKS})
        target_precompile_headers(${name} REUSE_FROM pch_widgets)
    elseif(arg_CORE)
        target_link_libraries(${name} PUBLIC Qt6::Core)
        target_precompile_headers(${name} REUSE_FROM pch_core)
    endif()
    if(arg_WIDGETS OR arg_CORE)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# tarvex_program(name SOURCES ... LINKS ...)
function(tarvex_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${arg_LINKS})
endfunction()

# tarvex_symbol_map(target) writes <program>.map beside the program after each link: the crash tracer names the
# functions of a fault from it, since the package's programs are stripped.
function(tarvex_symbol_map target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${PROJECT_SOURCE_DIR}/cmake/symbol-map.sh ${CMAKE_NM} $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()

# tarvex_tests(name [THREADED] SOURCES ... LINKS ...) makes <name>_tests, whose tests carry the label <name>.
function(tarvex_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "THREADED" "" "SOURCES;LINKS")
    tarvex_program(${name}_tests SOURCES ${arg_SOURCES} LINKS ${arg_LINKS} test_main)
    target_precompile_headers(${name}_tests REUSE_FROM pch_tests)
    set(label ${name})
    if(arg_THREADED)
        string(APPEND label -threaded)
        add_dependencies(threaded_tests ${name}_tests)
    endif()
    # Tests that drive real windows each bring up a desktop of their own; a loaded machine starts them slowly, so they
    # take turns rather than pile up.
    set(lock)
    if(name STREQUAL "e2e")
        set(lock RESOURCE_LOCK desktop)
    endif()
    gtest_discover_tests(${name}_tests TEST_PREFIX ${name}. NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120 PROPERTIES LABELS ${label} ${lock})
endfunction()

# tarvex_benchmark(name SOURCES ... LINKS ...) makes <name>_bench. Sanitized builds have nothing to measure.
function(tarvex_benchmark name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
    if(NOT TARVEX_SANITIZE)
        tarvex_program(${name}_bench SOURCES ${arg_SOURCES} LINKS ${arg_LINKS} bench_main)
        target_precompile_headers(${name}_bench REUSE_FROM pch_tests)
        add_dependencies(benchmarks ${name}_bench)
    endif()
endfunction()
