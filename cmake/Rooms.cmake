# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The user interface is built in rooms that stack one way. Each room is a library whose headers
# are reachable as "<room>/x.h" only from the rooms that link it: its include root is a folder of
# the build holding one link, named after the room, to the room's sources. A lower room that
# includes a header of a higher one does not compile ("No such file or directory").

# Makes `target`'s include root publish the source folder `folder` as "<name>/...".
function(nubeska_room_include_root target folder name)
    set(root "${CMAKE_BINARY_DIR}/rooms/${target}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${folder}" "${root}/${name}" SYMBOLIC)
    target_include_directories(${target} PUBLIC "${root}")
endfunction()

# A room of the user interface: a static library of the sources in folder `room` (relative to
# the calling CMakeLists), over the rooms and libraries it is given.
#
#   nubeska_ui_room(<target> <room> SOURCES <files...> BELOW <targets...>)
function(nubeska_ui_room target room)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "SOURCES;BELOW")
    list(TRANSFORM ARG_SOURCES PREPEND "${room}/")
    qt_add_library(${target} STATIC ${ARG_SOURCES})
    nubeska_room_include_root(${target} "${CMAKE_CURRENT_SOURCE_DIR}/${room}" ${room})
    target_link_libraries(${target} PUBLIC ${ARG_BELOW})
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
    nubeska_optimise_for_size(${target})
endfunction()
