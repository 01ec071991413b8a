# Shared build helpers.

# velmora_subsystem(NAME [DEPS lib...] [PRIVATE_DEPS lib...] [EXCLUDE folder...])
# One static library per src/ folder, built from every .cpp below it, so that
# adding a file to a subsystem needs no edit of a shared list. EXCLUDE names
# subfolders another build takes instead (the desktop and browser backends).
function(velmora_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  if(sources)
    add_library(velmora_${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(velmora_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(velmora_${name} ${scope} ${PROJECT_SOURCE_DIR}/src)
  if(ARG_DEPS)
    target_link_libraries(velmora_${name} ${scope} ${ARG_DEPS})
  endif()
  if(ARG_PRIVATE_DEPS AND sources)
    target_link_libraries(velmora_${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# velmora_add_subdirectories(): add every direct subfolder holding a CMakeLists.txt.
function(velmora_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Where the external test files live; tests skip when the folder is absent.
set(VELMORA_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/../shared/testdata" CACHE PATH "External test data folder")
