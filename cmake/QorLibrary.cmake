# qor_library(NAME [DEPS target...] [FOLDERS folder...])
# One static library per source folder, made of every .cpp in it; headers are included as
# "folder/file.h" from the project root. A folder's main.cpp is its program's entry, not library code.
# A library compiles as a unity build, eight files a translation unit, which parses their common
# headers once and more than halves the build; so names private to a file (anonymous namespace,
# static) must not repeat a name of another file of the same library.

function(qor_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;FOLDERS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(folder IN LISTS ARG_FOLDERS)  # FOLDERS: more folders, from the project root, of one library
        file(GLOB more CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND sources ${more})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(NOT sources)
        return()  # a folder whose code has not been written yet
    endif()
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY QOR_LIBRARIES ${name})
endfunction()
