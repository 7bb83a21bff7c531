# links_library(NAME STATIC|OBJECT|INTERFACE [FOLDER DIR] [SOURCES FILE...] [USES LIB...]
#               [PRIVATE_USES LIB...])
#
# A library of the calling folder (or of its subfolder DIR): its sources, listed, and the
# libraries it uses, whose headers its users see too (USES) or only its own files (PRIVATE_USES).
# Headers are included by their path from the project root ("htmldoc/dom/tree.h"), but no target
# sees a folder's headers without a library of that folder among those it links: each library's
# include root is a folder of the build tree that holds links to its own folder's headers and to
# nothing else (a subfolder is a library of its own). The declared edges are written to
# ${CMAKE_BINARY_DIR}/libraries.txt, one line a library, "NAME FOLDER USED...", for the test
# that holds the includes against them and against the README.
include_guard(GLOBAL)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH LINKS_SOURCE_ROOT)
file(WRITE ${CMAKE_BINARY_DIR}/libraries.txt "")

function(links_library name kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "FOLDER" "SOURCES;USES;PRIVATE_USES")
  if(NOT kind MATCHES "^(STATIC|OBJECT|INTERFACE)$")
    message(FATAL_ERROR "links_library(${name}): STATIC, OBJECT or INTERFACE, not ${kind}")
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(arg_FOLDER)
    set(dir ${dir}/${arg_FOLDER})
  endif()
  cmake_path(RELATIVE_PATH dir BASE_DIRECTORY ${LINKS_SOURCE_ROOT} OUTPUT_VARIABLE folder)
  string(REGEX REPLACE "/$" "" folder "${folder}")

  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.inc)
  foreach(header IN LISTS headers)
    cmake_path(GET header FILENAME file_name)
    file(CREATE_LINK ${header} ${root}/${folder}/${file_name} SYMBOLIC)
  endforeach()

  list(TRANSFORM arg_SOURCES PREPEND ${dir}/)
  if(kind STREQUAL "INTERFACE")
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${arg_USES})
  else()
    add_library(${name} ${kind} ${arg_SOURCES})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE_USES})
  endif()
  string(JOIN " " used ${arg_USES} ${arg_PRIVATE_USES})
  file(APPEND ${CMAKE_BINARY_DIR}/libraries.txt "${name} ${folder} ${used}\n")
endfunction()

# links_program(NAME [SOURCES FILE...] [USES LIB...]): a program of the calling folder, its
# sources listed, and the libraries it links (written to libraries.txt as a library's are).
function(links_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
  cmake_path(RELATIVE_PATH CMAKE_CURRENT_SOURCE_DIR BASE_DIRECTORY ${LINKS_SOURCE_ROOT}
             OUTPUT_VARIABLE folder)
  string(REGEX REPLACE "/$" "" folder "${folder}")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_USES})
  string(JOIN " " used ${arg_USES})
  file(APPEND ${CMAKE_BINARY_DIR}/libraries.txt "${name} ${folder} ${used}\n")
endfunction()
