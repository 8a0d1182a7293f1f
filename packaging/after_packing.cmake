# Runs in cpack after the packages are made: each is remade by the script of
# its format's folder, so that its bytes owe nothing to who packed it, or
# when.
include(${CMAKE_CURRENT_LIST_DIR}/execute.cmake)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "/([^/]+)\\.tar\\.gz$")
    include(${CPACK_ZORWOL_SOURCE_DIR}/packaging/tarball/remake.cmake)
  elseif(package MATCHES "\\.deb$")
    include(${CPACK_ZORWOL_SOURCE_DIR}/packaging/deb/remake.cmake)
  endif()
endforeach()
