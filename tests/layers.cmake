# The layers of the tree, checked over the include lines of every source:
#   cmake -DTREE=<source folder> -P tests/layers.cmake
# Each `#include "..."` line names a file of the tree (beside the including file, or from the
# tree's top); the part holding that file must be the including file's own part or one of those
# its layer may include. Fails naming every file and line that breaks the table below. The
# libraries' include folders (sonorelo_export_folder in CMakeLists.txt) make such an include
# fail to compile as well; this table is the one statement of what may include what.

# The parts of the tree and their layers. A part is a folder, or a file's name without its
# extension (it covers the .h, the .cpp and the .ui); a file belongs to the longest part that
# holds it. Every folder of sources needs a row.
set(parts
  platform/files        files
  platform/tables       tables
  platform/controls     controls
  platform/reporting    reporting
  platform/help         help
  platform/audio        audio
  platform/disc         disc
  platform/phone        phone
  resources             resources
  common                common
  data                  data
  data/indexaform       maintenance
  data/barraform2       maintenance
  data/progresswindow   maintenance
  collection            collection
  registers             registers
  loans                 loans
  search                search
  find                  find
  overdue               overdue
  backups               backups
  musicimport           musicimport
  musicimport/importarmusicasform importing
  musicimport/lercdform importing
  musicimport/proposalgrid importing
  reports               reports
  reports/listings      listings
  about                 about
  app                   app
  tools                 tools
  launcher              launcher
  bench                 outside
  tests                 outside
)

# What each layer may include besides its own part; `*` is anything. platform/ stands on Qt,
# SQLite and ICU alone (and, each in its own piece, TagLib, libcdio and libdiscid, and
# libphonenumber in phone, which includes nothing of the tree); the windows reach what is below them but not one another; the frame in
# app/ alone knows every window. The listing designs are the one part of reports/ that the
# command-line tool may use.
set(platform "files tables controls reporting help audio disc phone")
set(below_windows "${platform} resources common data collection")
set(windows
    "maintenance registers loans search find overdue backups importing reports listings about")
set(may_include
  "files:"
  "tables: files"
  "controls: tables files"
  "reporting: tables files"
  "help:"
  "audio:"
  "disc:"
  "phone:"
  "resources:"
  "common: ${platform} resources"
  "data: ${platform} resources common"
  "collection: files tables data"
  "maintenance: ${below_windows}"
  "registers: ${below_windows}"
  "loans: ${below_windows}"
  "search: ${below_windows}"
  "find: ${below_windows}"
  "overdue: ${below_windows}"
  "backups: ${below_windows}"
  "musicimport: ${below_windows}"
  "importing: ${below_windows} musicimport"
  "reports: ${below_windows} listings"
  "listings: ${below_windows}"
  "about: ${below_windows}"
  "app: ${below_windows} ${windows}"
  "tools: ${below_windows} listings musicimport"
  "launcher: ${below_windows}"
  "outside: *"
)

cmake_minimum_required(VERSION 3.25)

if(NOT TREE)
  message(FATAL_ERROR "usage: cmake -DTREE=<source folder> -P layers.cmake")
endif()

# The layer of a file of the tree (a path from its top), or "" when no part holds it.
function(layer_of path out)
  set(best_length -1)
  set(best "")
  set(rows ${parts})
  while(rows)
    list(POP_FRONT rows part layer)
    string(FIND "${path}/" "${part}/" in_folder)
    string(FIND "${path}" "${part}." as_file)
    string(LENGTH "${part}" length)
    if((in_folder EQUAL 0 OR as_file EQUAL 0) AND length GREATER best_length)
      set(best_length ${length})
      set(best ${layer})
    endif()
  endwhile()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The sources: every folder at the top of the tree but hidden ones and build trees.
file(GLOB tops RELATIVE ${TREE} ${TREE}/*)
set(sources "")
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY ${TREE}/${top} OR top MATCHES "^\\." OR EXISTS ${TREE}/${top}/CMakeCache.txt)
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE ${TREE} ${TREE}/${top}/*.h ${TREE}/${top}/*.cpp ${TREE}/${top}/*.c)
  list(APPEND sources ${found})
endforeach()
list(SORT sources)

set(faults "")
foreach(source IN LISTS sources)
  layer_of(${source} own)
  if(own STREQUAL "")
    list(APPEND faults "${source}: in no part of the layers table (tests/layers.cmake)")
    continue()
  endif()
  set(allowed "")
  foreach(row IN LISTS may_include)
    if(row MATCHES "^${own}:(.*)$")
      separate_arguments(allowed UNIX_COMMAND "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if("*" IN_LIST allowed)
    continue()
  endif()
  cmake_path(GET source PARENT_PATH folder)
  file(STRINGS ${TREE}/${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    if(EXISTS ${TREE}/${folder}/${name})
      set(included ${folder}/${name})
      cmake_path(NORMAL_PATH included)
    elseif(EXISTS ${TREE}/${name})
      set(included ${name})
    elseif(name MATCHES "^(ui_[^/]*\\.h|[^/]*\\.moc|moc_[^/]*\\.cpp)$")
      continue()  # made by uic or moc beside the file's own objects
    else()
      list(APPEND faults "${source}:${number}: includes \"${name}\", which is no file of the tree")
      continue()
    endif()
    layer_of(${included} theirs)
    if(theirs STREQUAL own OR theirs IN_LIST allowed)
      continue()
    endif()
    if(theirs STREQUAL "")
      set(theirs "no part")
    endif()
    list(APPEND faults
         "${source}:${number}: includes \"${name}\" (${theirs}), which ${own} may not include")
  endforeach()
endforeach()

list(LENGTH sources count)
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the layers:\n${text}")
endif()
message(STATUS "${count} sources, every include within its layers")
