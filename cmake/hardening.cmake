# The hardening a Debian package is built with, for every program, test and benchmark alike
# (the benchmarks' floors too, so that a program and its floor pay the same): the flags
# dpkg-buildflags gives with all hardening features on, that is fortified C library calls,
# the stack protector, format checks, full RELRO and immediate binding. Position-independent
# executables are the compiler's default here; a fully static program (the interpreter) is
# not one, which `-static` decides.
#
# The build type keeps its own optimisation and debug flags, so -g and -O are dropped, and so
# are the path maps of reproducible builds (the debugger and the tests' messages keep the
# source tree's real paths). Off in the sanitizer and fuzz builds: their run time checks the
# same calls, and the fortified ones would bypass it.
option(TOOLKIT_HARDENING "Build with the hardening flags dpkg-buildflags gives" ON)
if(NOT TOOLKIT_HARDENING OR TOOLKIT_SANITIZE OR TOOLKIT_FUZZ)
  return()
endif()

find_program(TOOLKIT_DPKG_BUILDFLAGS dpkg-buildflags)
# The same flags where dpkg-buildflags is not installed.
set(hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
    -Werror=format-security)
set(hardening_link -Wl,-z,relro -Wl,-z,now)
if(TOOLKIT_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${TOOLKIT_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags_${kind} UNIX_COMMAND "${flags}")
    list(FILTER flags_${kind} EXCLUDE REGEX "^-g|^-O|prefix-map=")
  endforeach()
  set(hardening_compile ${flags_CPPFLAGS} ${flags_CXXFLAGS})
  set(hardening_link ${flags_LDFLAGS})
endif()
# The fortified calls need the optimiser (glibc warns without it, which -Werror stops).
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(FILTER hardening_compile EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()
add_compile_options(${hardening_compile})
add_link_options(${hardening_link})
message(STATUS "Hardening: ${hardening_compile} ${hardening_link}")
