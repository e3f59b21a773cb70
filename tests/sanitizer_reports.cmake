# cmake -DREPORTS=DIR [-DCLEAR=ON] -P sanitizer_reports.cmake
# With CLEAR, empties the folder the sanitized processes write their reports to, before the
# tests. Without, fails when any process of the tests wrote a report there, and prints them.
if(CLEAR)
  file(REMOVE_RECURSE "${REPORTS}")
  file(MAKE_DIRECTORY "${REPORTS}")
  return()
endif()
file(GLOB reports "${REPORTS}/*")
if(NOT reports)
  return()
endif()
list(LENGTH reports count)
foreach(report IN LISTS reports)
  file(READ "${report}" content)
  message("==== ${report}\n${content}")
endforeach()
message(FATAL_ERROR "${count} sanitizer report(s) in ${REPORTS}")
