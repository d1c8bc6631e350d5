# Compiles go through ccache where it is installed. Paths under the repository are hashed relative to it and
# the working folder is left out, so a clone in another folder reuses the objects of an earlier build of the
# same sources. The compiler's own dependency list stands in for a second run of the preprocessor, and a
# precompiled header is hashed by the checksum written beside it (PrecompiledHeaders.cmake), not refused for
# being made moments earlier.
find_program(LANTU_CCACHE ccache)
if(LANTU_CCACHE)
    cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH _lantu_repository)
    # env(1) starts in a millisecond, "cmake -E env" in some fifty: the launcher runs once per compile.
    find_program(LANTU_ENV env REQUIRED)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        "${LANTU_ENV}"
        "CCACHE_BASEDIR=${_lantu_repository}"
        CCACHE_NOHASHDIR=1
        CCACHE_DEPEND=1
        CCACHE_PCH_EXTSUM=1
        CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        "${LANTU_CCACHE}")
endif()

# Qt's test library gives each test the absolute paths of its folders as definitions, for QFINDTESTDATA, which
# no test uses; as definitions they would make every test's compile differ from one clone to the next.
if(TARGET Qt6::Test)
    get_target_property(_lantu_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER _lantu_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_lantu_test_definitions}")
endif()
