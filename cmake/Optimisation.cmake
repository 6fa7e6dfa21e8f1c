# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Release builds compile the application's own code for size. It is glue around Qt that runs once
# or on a click, and all of it is resident from the start: the kernel maps a program's pages in
# runs around each page touched. Optimising it for size takes about 450 KiB off the resident
# memory of a start. The few loops over pixels keep the speed optimisation.

# The application's code in `target`, optimised for size in Release builds.
function(nubeska_optimise_for_size target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Os>)
endfunction()

# Sources of the current directory that loop over pixels, optimised for speed in Release builds
# (a source's own options come after its target's, so this wins).
function(nubeska_optimise_for_speed)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Release>:-O3>)
endfunction()
