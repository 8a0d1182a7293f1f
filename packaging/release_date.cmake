# zorwol_release_date(DATE): DATE, YYYY-MM-DD and a day of the calendar, as
# seconds since 1970 (release_epoch) and as Debian's and RPM's changelogs
# write it (ZORWOL_CHANGELOG_DATE, ZORWOL_RPM_CHANGELOG_DATE), in the
# caller's scope. Any other text is a fatal error. Run as a script,
#   cmake -DZORWOL_RELEASE_DATE=DATE -P release_date.cmake
# it prints the three.
function(zorwol_release_date date)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "ZORWOL_RELEASE_DATE must be YYYY-MM-DD: '${date}'")
  endif()
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  # A day of the calendar, leap years included: never 2026-02-31.
  set(lengths 31 28 31 30 31 30 31 31 30 31 30 31)
  if(month LESS 1 OR month GREATER 12)
    message(FATAL_ERROR "ZORWOL_RELEASE_DATE has no month ${CMAKE_MATCH_2}: '${date}'")
  endif()
  math(EXPR index "${month} - 1")
  list(GET lengths ${index} length)
  math(EXPR by4 "${year} % 4")
  math(EXPR by100 "${year} % 100")
  math(EXPR by400 "${year} % 400")
  if(month EQUAL 2 AND ((by4 EQUAL 0 AND NOT by100 EQUAL 0) OR by400 EQUAL 0))
    set(length 29)
  endif()
  if(day LESS 1 OR day GREATER length)
    message(FATAL_ERROR "ZORWOL_RELEASE_DATE is no day of the calendar: '${date}'")
  endif()
  # Days from the civil date.
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400
                 + (153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1 - 719468")
  math(EXPR epoch "${days} * 86400")
  set(weekdays Thu Fri Sat Sun Mon Tue Wed)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  math(EXPR weekday "${days} % 7")
  list(GET weekdays ${weekday} weekday)
  list(GET months ${index} name)
  set(release_epoch ${epoch} PARENT_SCOPE)
  set(ZORWOL_CHANGELOG_DATE "${weekday}, ${CMAKE_MATCH_3} ${name} ${CMAKE_MATCH_1} 00:00:00 +0000"
      PARENT_SCOPE)
  set(ZORWOL_RPM_CHANGELOG_DATE "${weekday} ${name} ${CMAKE_MATCH_3} ${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  zorwol_release_date("${ZORWOL_RELEASE_DATE}")
  message("${release_epoch}\n${ZORWOL_CHANGELOG_DATE}\n${ZORWOL_RPM_CHANGELOG_DATE}")
endif()
