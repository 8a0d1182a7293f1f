# Hardens the program as distributions build theirs, around the flags that
# the caller gives (CXXFLAGS, LDFLAGS, CMAKE_CXX_FLAGS...): a flag that they
# hold already, in any form, is left as they give it, so a distribution's
# flags are neither repeated nor overridden. Any _FORTIFY_SOURCE of theirs
# (-D, -Wp,-D, -U) keeps its level.

string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(caller_compile " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ")
set(caller_link " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${build_type}} ")

# zorwol_harden(COMPILE|LINK PATTERN FLAG...): adds the flags unless the
# caller's flags match the pattern.
function(zorwol_harden kind pattern)
  if(kind STREQUAL "COMPILE")
    set(given "${caller_compile}")
  else()
    set(given "${caller_link} ${caller_compile}")
  endif()
  if(given MATCHES "${pattern}")
    return()
  endif()
  if(kind STREQUAL "COMPILE")
    add_compile_options(${ARGN})
  else()
    add_link_options(${ARGN})
  endif()
endfunction()

zorwol_harden(COMPILE " -f(no-)?stack-protector" -fstack-protector-strong)
zorwol_harden(COMPILE " -W(no-)?format[ =]" -Wformat)
zorwol_harden(COMPILE "format-security" -Werror=format-security)
if(MINGW)
  # Links mingw's stack-protector library, statically like the rest.
  zorwol_harden(LINK " -f(no-)?stack-protector" -fstack-protector-strong)
else()
  zorwol_harden(COMPILE " -f(no-)?stack-clash-protection" -fstack-clash-protection)
  zorwol_harden(COMPILE "_FORTIFY_SOURCE" $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  zorwol_harden(LINK "-z,?relro" -Wl,-z,relro)
  zorwol_harden(LINK "-z,?now" -Wl,-z,now)
  if(NOT caller_compile MATCHES " -f(no-)?(pie|PIE) ")
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
  endif()
endif()
