# Shared compile settings for every target of the project.
add_library(norvo_settings INTERFACE)
target_compile_definitions(norvo_settings INTERFACE
    QT_NO_KEYWORDS
    QT_USE_QSTRINGBUILDER
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
target_compile_options(norvo_settings INTERFACE
    -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual)
if(NORVO_SANITIZE)
    list(JOIN NORVO_SANITIZE "," _norvo_san)
    # The function check emits data clang 14 cannot place beside inline
    # coroutine code ("Cannot represent a difference across sections").
    target_compile_options(norvo_settings INTERFACE -fsanitize=${_norvo_san} -fno-sanitize=function -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(norvo_settings INTERFACE -fsanitize=${_norvo_san} -fno-sanitize=function)
endif()

# norvo_add_library(name SOURCES ... DEPS ...)
# A package of the application code: a static, position-independent library
# that `app` links whole and that tests link directly.
function(norvo_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC norvo_settings ${ARG_DEPS})
    norvo_precompile(${name})
endfunction()

# norvo_precompile(target [TESTS])
# Compiles the common headers of cmake/pch/norvo_pch.h once for the target.
# Worth it from three C++ files on; a smaller target compiles them no faster.
# TESTS adds the test framework's headers. -DNORVO_PRECOMPILE=OFF builds
# without, which shows a file that leans on the common headers instead of
# including what it uses.
option(NORVO_PRECOMPILE "Precompile the common headers of each larger target" ON)
function(norvo_precompile name)
    if(NOT NORVO_PRECOMPILE)
        return()
    endif()
    get_target_property(_sources ${name} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH _sources _count)
    if(_count LESS 3)
        return()
    endif()
    if(ARGN STREQUAL "TESTS")
        target_compile_definitions(${name} PRIVATE NORVO_PCH_TESTS)
    endif()
    target_precompile_headers(${name} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/norvo_pch.h>")
endfunction()
