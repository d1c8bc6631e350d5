# Parsing the Qt and standard headers is most of a file's compile time, so every target of the project
# reuses a precompiled header instead of parsing them again. One header is precompiled per combination of
# the Qt modules a target can include (Core, plus Network, Gui, Widgets where the target links them), by a
# small library of its own; every target with the same combination reuses it. A target's other Qt
# modules and its own definitions are left out, since the precompiled headers never test them.

set(_lantu_pch_core
    <algorithm> <cmath> <functional> <limits> <memory> <optional> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QHash> <QJsonArray>
    <QJsonDocument> <QJsonObject> <QList> <QLoggingCategory> <QObject> <QPointer> <QRegularExpression>
    <QSet> <QString> <QStringList> <QUrl> <QVariant> <QVariantList> <QVariantMap>)
set(_lantu_pch_network <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>)
set(_lantu_pch_gui <QColor> <QFont> <QFontMetricsF> <QImage> <QMouseEvent> <QPainter> <QPainterPath>)
set(_lantu_pch_widgets <QApplication> <QLabel> <QLineEdit> <QListView> <QPushButton> <QWidget>)

set(_lantu_pch_checksum_script "${CMAKE_CURRENT_LIST_DIR}/PchChecksum.cmake")

# Every target defined under a folder, its subfolders included.
function(_lantu_targets_under dir out_var)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        _lantu_targets_under("${subdir}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out_var} "${targets}" PARENT_SCOPE)
endfunction()

# The object library whose precompiled header the targets linking these Qt modules reuse, made once.
function(_lantu_pch_donor modules out_var)
    string(REPLACE ";" "_" name "lantu_pch_${modules}")
    if(NOT TARGET ${name})
        set(source "${CMAKE_BINARY_DIR}/${name}.cpp")
        file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the precompiled header matters here.\n")
        add_library(${name} STATIC "${source}")
        set(headers ${_lantu_pch_core})
        foreach(module IN LISTS modules)
            string(TOLOWER "${module}" group)
            list(APPEND headers ${_lantu_pch_${group}})
            target_link_libraries(${name} PRIVATE Qt6::${module})
        endforeach()
        target_precompile_headers(${name} PRIVATE ${headers})
        # The targets reusing the header wait for this one to be built, this step included. The compiler
        # names its output: g++ cmake_pch.hxx.gch, clang cmake_pch.hxx.pch.
        if(LANTU_CCACHE)
            add_custom_command(TARGET ${name} POST_BUILD
                COMMAND "${CMAKE_COMMAND}"
                    "-DPCH=${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx${CMAKE_PCH_EXTENSION}"
                    -P "${_lantu_pch_checksum_script}"
                VERBATIM)
        endif()
    endif()
    set(${out_var} ${name} PARENT_SCOPE)
endfunction()

# A program includes the moc output of its own file, so the one Qt generates beside it compiles nothing;
# loading a precompiled header for it would cost more than the file.
function(_lantu_skip_pch_for_empty_moc target)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
        DIRECTORY "${source_dir}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

function(lantu_precompile_headers)
    _lantu_targets_under("${CMAKE_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        _lantu_collect_links(${target} links)
        if(NOT "Qt6::Core" IN_LIST links)
            continue()
        endif()
        set(modules Core)
        foreach(module Network Gui Widgets)
            if("Qt6::${module}" IN_LIST links)
                list(APPEND modules ${module})
            endif()
        endforeach()
        _lantu_pch_donor("${modules}" donor)
        target_precompile_headers(${target} REUSE_FROM ${donor})
        if(type STREQUAL "EXECUTABLE")
            _lantu_skip_pch_for_empty_moc(${target})
        endif()
    endforeach()
endfunction()
