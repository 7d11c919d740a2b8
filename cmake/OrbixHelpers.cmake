# One-call helpers for the libraries, plug-ins and tests of the tree.

set(ORBIX_BUNDLE_DIR ${CMAKE_BINARY_DIR}/orbix.bundle)
set(ORBIX_LIB_DIR ${ORBIX_BUNDLE_DIR}/Contents/Linux)
set(ORBIX_PLUGIN_DIR ${ORBIX_BUNDLE_DIR}/Resources/Plugins)
set(ORBIX_TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/test-plugins)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The editor bundle's identifier: the platform finds the bundle by it, and the editor
# asks for its own bundle with it (generated header orbixbundle.h).
set(ORBIX_BUNDLE_IDENTIFIER "org.orbix.editor")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Info.plist.in ${ORBIX_BUNDLE_DIR}/Contents/Info.plist @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/orbixbundle.h.in ${CMAKE_BINARY_DIR}/generated/orbixbundle.h @ONLY)

# Warnings and sanitizers for our own code. Build-time tools do not link this.
add_library(orbix_build_flags INTERFACE)
target_compile_options(orbix_build_flags INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(ORBIX_SANITIZE STREQUAL "address")
    set(_orbix_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(ORBIX_SANITIZE STREQUAL "thread")
    set(_orbix_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(ORBIX_SANITIZE STREQUAL "fuzzer")
    # Coverage for libFuzzer in every library (clang); only the fuzz programs link the
    # fuzzer itself (fuzz/CMakeLists.txt).
    set(_orbix_san -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
else()
    set(_orbix_san)
endif()
if(_orbix_san)
    target_compile_options(orbix_build_flags INTERFACE ${_orbix_san})
    target_link_options(orbix_build_flags INTERFACE ${_orbix_san})
endif()
# Less work for the dynamic loader at every start: no library recorded that a binary does
# not use, optimised hash tables, and relative relocations packed where the tools can.
# The sanitizer runtimes stay: the compiler links them outside --as-needed. A target
# with ORBIX_KEEP_LINKED_LIBRARIES set keeps every library it links (the editor loads
# the plug-ins' libraries for them).
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" ORBIX_LINKER_PACKS_RELOCS)
target_link_options(orbix_build_flags INTERFACE
                    $<IF:$<BOOL:$<TARGET_PROPERTY:ORBIX_KEEP_LINKED_LIBRARIES>>,-Wl$<COMMA>--no-as-needed,-Wl$<COMMA>--as-needed>
                    -Wl,-O1 $<$<BOOL:${ORBIX_LINKER_PACKS_RELOCS}>:-Wl,-z,pack-relative-relocs>)

# Hidden visibility and no GNU unique symbols: a library carrying a unique symbol can
# never be unloaded, which would pin every plug-in in memory. Only g++ makes them.
set(ORBIX_NO_GNU_UNIQUE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
function(_orbix_library_properties target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE ${ORBIX_NO_GNU_UNIQUE})
    # clang's sanitizer runtimes live in the program, not in the libraries.
    if(NOT ORBIX_SANITIZE STREQUAL "fuzzer")
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()

# Code compiled into plug-ins (a static or object library): position independent, hidden,
# without GNU unique symbols, as the plug-in itself.
function(orbix_plugin_code_properties target)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_compile_options(${target} PRIVATE ${ORBIX_NO_GNU_UNIQUE})
endfunction()

# orbix_add_plugin_objects(<target> SOURCES ... [LIBS ...])
# A plug-in's sources as one object library, compiled once for the plug-in and for its
# tests: plug-in code properties, its folder on the include path, LIBS linked publicly.
function(orbix_add_plugin_objects target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${target} OBJECT ${ARG_SOURCES})
    orbix_plugin_code_properties(${target})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE orbix_build_flags)
endfunction()

# orbix_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...]
#                   [EXPORT_DEFINE <macro>] [OUTPUT_NAME <name>])
# A support or outside library in orbix.bundle/Contents/Linux. Its headers are found
# from the folder it is declared in.
function(orbix_add_library target)
    cmake_parse_arguments(ARG "" "EXPORT_DEFINE;OUTPUT_NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${target} SHARED ${ARG_SOURCES})
    _orbix_library_properties(${target})
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${ORBIX_LIB_DIR}
        BUILD_RPATH "\$ORIGIN"
        INSTALL_RPATH "\$ORIGIN")
    if(ARG_OUTPUT_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
    endif()
    if(ARG_EXPORT_DEFINE)
        target_compile_definitions(${target} PRIVATE ${ARG_EXPORT_DEFINE})
    endif()
    # A library's calls of its own exported functions bind inside it at link time, not
    # through a lookup by the loader at every start. Nothing of ours replaces them.
    target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC orbix_interfaces ${ARG_PUBLIC_LIBS}
                                    PRIVATE orbix_build_flags ${ARG_PRIVATE_LIBS})
endfunction()

# orbix_add_plugin(<target> SOURCES ... [LIBS ...] [OUTPUT_DIR <dir>])
# A run-time plug-in, lib<target>.dylib, in orbix.bundle/Resources/Plugins unless
# OUTPUT_DIR says otherwise (test plug-ins never go into the bundle). The plug-in frame
# is compiled in; the shared plug-in libraries of plugins/common a plug-in uses are in its LIBS. Support libraries are
# found by soname once the editor has loaded them, so a plug-in loads from any depth of
# the plug-in folder; the RPATH covers a plug-in loaded on its own from the top of the
# folder.
function(orbix_add_plugin target)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_OUTPUT_DIR)
        set(ARG_OUTPUT_DIR ${ORBIX_PLUGIN_DIR})
        set_property(GLOBAL APPEND PROPERTY ORBIX_BUNDLE_PLUGINS ${target})
    endif()
    add_library(${target} MODULE ${ARG_SOURCES})
    _orbix_library_properties(${target})
    set_target_properties(${target} PROPERTIES
        PREFIX "lib"
        SUFFIX ".dylib"
        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
        BUILD_RPATH "${ORBIX_LIB_DIR}"
        INSTALL_RPATH "\$ORIGIN/../../Contents/Linux")
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    if(TARGET orbix_plugin_frame)
        target_link_libraries(${target} PRIVATE orbix_plugin_frame)
    endif()
    target_link_libraries(${target} PRIVATE orbix_build_flags ${ARG_LIBS})
endfunction()

# orbix_add_qt_test(<name> [SOURCES ...] [LIBS ...] [LABELS ...] [PARTS <n>])
# A Qt Test program run by CTest offscreen, each process with its own HOME and XDG
# folders. SOURCES defaults to <name>.cpp. Tests labelled "threaded" also run under TSan.
function(orbix_add_qt_test name)
    cmake_parse_arguments(ARG "" "PARTS" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES ${name}.cpp)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE orbix_test_env Qt6::Test orbix_build_flags ${ARG_LIBS})
    # A long program (one running many host processes) is run as PARTS tests, <name>-1
    # to <name>-<PARTS>, each taking its share of the rows (cmake/run-test-part.sh).
    set(entries)
    if(ARG_PARTS GREATER 1)
        foreach(part RANGE 1 ${ARG_PARTS})
            add_test(NAME ${name}-${part}
                     COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/run-test-part.sh $<TARGET_FILE:${name}> ${part} ${ARG_PARTS})
            list(APPEND entries ${name}-${part})
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name})
        set(entries ${name})
    endif()
    set(env
        "QT_QPA_PLATFORM=offscreen"
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_init_order=1:detect_stack_use_after_return=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/testlib/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/testlib/tsan.supp"
        "ORBIX_TEST_PLUGIN_DIR=${ORBIX_TEST_PLUGIN_DIR}"
        "ORBIX_BUNDLE_DIR=${ORBIX_BUNDLE_DIR}")
    set_tests_properties(${entries} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
    if(ARG_LABELS)
        set_tests_properties(${entries} PROPERTIES LABELS "${ARG_LABELS}")
        if("threaded" IN_LIST ARG_LABELS)
            set_property(GLOBAL APPEND PROPERTY ORBIX_THREADED_TESTS ${name})
        endif()
    endif()
endfunction()

# The TSan build makes only what the threaded tests need.
function(orbix_finish_threaded_tests)
    get_property(tests GLOBAL PROPERTY ORBIX_THREADED_TESTS)
    add_custom_target(orbix_threaded_tests)
    if(tests)
        add_dependencies(orbix_threaded_tests ${tests})
    endif()
endfunction()

# orbix_add_plugin_pictures(<target> FOLDER <name> FILES ...)
# Compiles the pictures into the plug-in as Qt resources in ":/orbix/<name>/pictures",
# each by its file name: the folder that the plug-in's definition names for its pictures.
function(orbix_add_plugin_pictures target)
    cmake_parse_arguments(ARG "" "FOLDER" "FILES" ${ARGN})
    foreach(file ${ARG_FILES})
        get_filename_component(name ${file} NAME)
        set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
    endforeach()
    qt_add_resources(${target} ${target}_${ARG_FOLDER}_pictures PREFIX "/orbix/${ARG_FOLDER}/pictures" FILES ${ARG_FILES})
endfunction()

# The files a picture manifest makes (tools/picturegen), read from the manifest here so
# that the build knows every file before it is drawn: pictures and films alike.
function(orbix_manifest_files manifest out_dir out_var)
    set(kinds "button|panel|dial|ball|strip|thumb|meter|segments|needle|heart|film")
    file(STRINGS ${manifest} lines REGEX "^[ \t]*(${kinds})[ \t]")
    set(files)
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*(${kinds})[ \t]+([^ \t]+).*$" "\\2" name "${line}")
        if(name MATCHES "^(.*)\\{([0-9]+)\\.\\.([0-9]+)\\}(.*)$")
            set(prefix ${CMAKE_MATCH_1})
            set(suffix ${CMAKE_MATCH_4})
            foreach(n RANGE ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
                list(APPEND files ${out_dir}/${prefix}${n}${suffix})
            endforeach()
        else()
            list(APPEND files ${out_dir}/${name})
        endif()
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

function(orbix_draw_manifest manifest out_dir files comment)
    add_custom_command(OUTPUT ${files}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:orbix_picturegen> ${manifest} ${out_dir}
        DEPENDS orbix_picturegen ${manifest}
        COMMENT "${comment}"
        VERBATIM)
endfunction()

# orbix_add_generated_pictures(<target> FOLDER <name> MANIFEST <file>)
# Draws the pictures that the manifest lists (tools/picturegen) at build time and
# compiles them into the target like orbix_add_plugin_pictures.
function(orbix_add_generated_pictures target)
    cmake_parse_arguments(ARG "" "FOLDER;MANIFEST" "" ${ARGN})
    get_filename_component(manifest ${ARG_MANIFEST} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_${ARG_FOLDER}_pictures)
    orbix_manifest_files(${manifest} ${out_dir} files)
    orbix_draw_manifest(${manifest} ${out_dir} "${files}" "Drawing the pictures of ${ARG_FOLDER}")
    orbix_add_plugin_pictures(${target} FOLDER ${ARG_FOLDER} FILES ${files})
endfunction()

# orbix_add_generated_files(<target> MANIFEST <file> DESTINATION <folder>)
# Draws what the manifest lists into a folder of files, beside a plug-in or a test (the
# tape deck's films), before the target is built.
function(orbix_add_generated_files target)
    cmake_parse_arguments(ARG "" "MANIFEST;DESTINATION" "" ${ARGN})
    get_filename_component(manifest ${ARG_MANIFEST} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
    orbix_manifest_files(${manifest} ${ARG_DESTINATION} files)
    orbix_draw_manifest(${manifest} ${ARG_DESTINATION} "${files}" "Drawing the files of ${target}")
    add_custom_target(${target}_generated_files DEPENDS ${files})
    add_dependencies(${target} ${target}_generated_files)
endfunction()

# Precompiled headers of the Qt and standard headers nearly every file includes. A
# precompiled header only serves compilations with the same code-generation flags, so
# two donors build them: one for libraries, plug-ins and the code compiled into them
# (position independent, hidden symbols), one for the test and benchmark programs. Every
# other target of ours (those that link orbix_build_flags) reuses the donor that fits.
# Build-time tools do not link the flags and keep compiling without. With or without a
# compiler launcher, an unusable header falls back to the plain includes.
set(ORBIX_PCH_HEADERS
    <algorithm> <atomic> <functional> <map> <memory> <mutex> <vector>
    <QtCore/QByteArray> <QtCore/QDataStream> <QtCore/QHash> <QtCore/QList> <QtCore/QMap>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
    <QtCore/QVariant>)
# Qt Core's alone: every user of the flags links it, while a header of another module
# could leave a user that does not link that module with references it cannot resolve
# (the undefined-behaviour checks refer to the classes' type information). Qt Test's
# headers read macros of the test's own folder and stay out too.
option(ORBIX_PRECOMPILED_HEADERS "Precompile the common Qt headers" ON)

function(_orbix_pch_donor name)
    cmake_parse_arguments(ARG "PIC" "" "" ${ARGN})
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/orbix_pch_donor.cpp)
    # Qt Core's usage: its flags, and the one macro every Qt user has (a macro the donor
    # defines must be defined alike in every user).
    target_link_libraries(${name} PRIVATE orbix_build_flags Qt6::Core)
    target_precompile_headers(${name} PRIVATE ${ORBIX_PCH_HEADERS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    if(ARG_PIC)
        set_target_properties(${name} PROPERTIES
            POSITION_INDEPENDENT_CODE ON
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
        target_compile_options(${name} PRIVATE ${ORBIX_NO_GNU_UNIQUE})
    endif()
endfunction()

# The targets of this directory and those below it.
function(_orbix_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        _orbix_targets_below(${sub} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(orbix_finish_precompiled_headers)
    if(NOT ORBIX_PRECOMPILED_HEADERS)
        return()
    endif()
    _orbix_pch_donor(orbix_pch_library PIC)
    _orbix_pch_donor(orbix_pch_program)
    _orbix_targets_below(${PROJECT_SOURCE_DIR} targets)
    set(ORBIX_TESTS_SOURCE_DIR "${PROJECT_SOURCE_DIR}/tests")
    foreach(target ${targets})
        if(target MATCHES "^orbix_pch_")
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        get_target_property(libs ${target} LINK_LIBRARIES)
        if(NOT libs OR NOT "orbix_build_flags" IN_LIST libs)
            continue()
        endif()
        get_target_property(no_pch ${target} DISABLE_PRECOMPILE_HEADERS)
        if(no_pch)
            continue()
        endif()
        get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
        if(type STREQUAL "EXECUTABLE")
            set(donor orbix_pch_program)
        elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY" OR pic)
            set(donor orbix_pch_library)
        else()
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM ${donor})
        # Qt's include folders, so that the headers are found should the precompiled
        # one not fit a compilation.
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Qt6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
        # A test includes its own moc output, which leaves the moc collection of the
        # target empty: loading the precompiled header would be nearly all of its cost.
        get_target_property(source_dir ${target} SOURCE_DIR)
        get_target_property(automoc ${target} AUTOMOC)
        cmake_path(IS_PREFIX ORBIX_TESTS_SOURCE_DIR "${source_dir}" under_tests)
        if(automoc AND under_tests)
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()
