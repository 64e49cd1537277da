# Read by cpack as it makes a package. A Debian package's dependencies come
# from its binaries, through dpkg-shlibdeps; without it there is no package
# rather than one with a guessed list.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT DPKG_SHLIBDEPS)
    message(FATAL_ERROR "cpack -G DEB needs dpkg-shlibdeps (Debian package dpkg-dev) to find the dependencies")
  endif()
endif()
