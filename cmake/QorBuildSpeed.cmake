# What keeps the sanitized build of `make test` within minutes on a two-core machine: a compiler cache
# and the fastest linker when they are installed (scripts/install-deps.sh installs both). Neither
# changes what is built; a machine without them builds the same, only slower.

find_program(QOR_CCACHE ccache)
if(QOR_CCACHE)
    # Precompiled headers are hashed by content, not by their time stamps or the macros that made them,
    # so a fresh clone in the same folder reuses the cache; -fpch-preprocess keeps the header's use
    # visible to the cache.
    # Paths stay absolute: tests find their data through __FILE__. A header's time stamps stay checked:
    # a file saved while it compiles must not leave an object that later builds reuse as its own.
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${QOR_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
    add_compile_options(-fpch-preprocess)
endif()

find_program(QOR_MOLD mold)
if(QOR_MOLD)
    add_link_options(-fuse-ld=mold)
endif()
