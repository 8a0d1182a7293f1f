# Runs in cpack after the files are staged and before they are packed: makes
# the package the same bytes on every build of one commit, whatever the
# build's time, time zone and umask.
include(${CMAKE_CURRENT_LIST_DIR}/execute.cmake)

# Read by the strip of a Windows program for its time stamp, by CPack's deb
# for its archive headers, and by the zip's writer, whose DOS times are local.
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_ZORWOL_SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC0)
# Read by dpkg-shlibdeps: the architecture that a cross-built program is for.
if(CPACK_ZORWOL_MULTIARCH)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  set(ENV{DEB_HOST_MULTIARCH} ${CPACK_ZORWOL_MULTIARCH})
endif()

set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
# At any depth: a package of components stages each in a folder of its own.
file(GLOB_RECURSE programs "${root}/*zorwol" "${root}/*zorwol.exe")
list(FILTER programs INCLUDE REGEX "/zorwol(\\.exe)?$")
list(FILTER programs EXCLUDE REGEX "/lintian/overrides/")
foreach(program IN LISTS programs)
  # The compilers' version notes go with the symbols: nothing the program needs.
  zorwol_execute(COMMAND ${CPACK_ZORWOL_STRIP} --strip-all --remove-section=.comment ${program})
endforeach()

# zorwol.exe is signed where a certificate is given: a PKCS#12 file and a
# file holding its password, and a time-stamping service (RFC 3161) if one
# is named. Without them the program stays unsigned, the same bytes on every
# build.
if(DEFINED ENV{ZORWOL_SIGN_PKCS12} AND DEFINED ENV{ZORWOL_SIGN_PASSWORD_FILE}
   AND EXISTS "${root}/zorwol.exe")
  set(timestamp)
  if(DEFINED ENV{ZORWOL_SIGN_TIMESTAMP_URL})
    set(timestamp -ts "$ENV{ZORWOL_SIGN_TIMESTAMP_URL}")
  endif()
  zorwol_execute(
    COMMAND osslsigncode sign -pkcs12 "$ENV{ZORWOL_SIGN_PKCS12}"
            -readpass "$ENV{ZORWOL_SIGN_PASSWORD_FILE}" -h sha256 -n zorwol
            -time ${CPACK_ZORWOL_SOURCE_DATE_EPOCH} ${timestamp}
            -in "${root}/zorwol.exe" -out "${root}/zorwol.exe.signed"
    OUTPUT_QUIET)
  file(RENAME "${root}/zorwol.exe.signed" "${root}/zorwol.exe")
endif()

# Folders and programs 0755, other files 0644, all at the one time.
zorwol_execute(COMMAND chmod -R u+rw,go=rX ${root})
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${root}/*")
zorwol_execute(COMMAND touch --no-dereference --date=@${CPACK_ZORWOL_SOURCE_DATE_EPOCH}
                        ${root} ${staged})
