# Checks the tables of a built kiv.dll with the cross binutils' objdump:
#   cmake -DOBJDUMP=<objdump> -DDLL=<kiv.dll> -DWINDOWS_VERSION=<major.minor>
#         [-DBUILD_TYPE=Release] -P CheckDll.cmake
# - exports: exactly the six functions, by their plain names (no "_" prefix,
#   no "@n" suffix), with the ordinals 1 to 6 that hosts may bind by;
# - imports: Windows' own system DLLs only (the C and C++ runtimes and the
#   threads library are linked in);
# - the header: the operating system and subsystem versions are
#   WINDOWS_VERSION, the oldest Windows the DLL runs on;
# - in a Release build: no debug information inside, a debug link to
#   kiv.dll.debug beside it, which holds it.
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${DLL}")
endif()

set(failures "")

# Imports.
set(system_dlls kernel32.dll msvcrt.dll shell32.dll user32.dll advapi32.dll ntdll.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(line ${imports})
  string(REGEX REPLACE "DLL Name: *" "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  if(lower IN_LIST system_dlls)
    message(STATUS "import: ${name}")
  else()
    list(APPEND failures "imports ${name}, which is not a system DLL")
  endif()
endforeach()

# Header.
foreach(field OSystem Subsystem)
  if(dump MATCHES "Major${field}Version[ \t]+([0-9]+)\nMinor${field}Version[ \t]+([0-9]+)")
    set(version "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
    if(version STREQUAL WINDOWS_VERSION)
      message(STATUS "header: ${field} version ${version}")
    else()
      list(APPEND failures "the header's ${field} version is ${version}, not ${WINDOWS_VERSION}")
    endif()
  else()
    list(APPEND failures "no ${field} version in the header")
  endif()
endforeach()

# Debug information.
if(BUILD_TYPE STREQUAL "Release")
  execute_process(COMMAND ${OBJDUMP} -h ${DLL} OUTPUT_VARIABLE sections)
  if(sections MATCHES "\\.debug_")
    list(APPEND failures "debug sections inside the DLL")
  endif()
  if(NOT sections MATCHES "\\.gnu_debuglink")
    list(APPEND failures "no debug link")
  endif()
  execute_process(COMMAND ${OBJDUMP} -h ${DLL}.debug OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT sections MATCHES "\\.debug_info")
    list(APPEND failures "no debug information in ${DLL}.debug")
  endif()
endif()

# Exports: "[Ordinal/Name Pointer] Table" lists "[index] name", the ordinal
# being the index plus the ordinal base.
if(NOT dump MATCHES "Export Address Table -- Ordinal Base ([0-9]+)")
  message(FATAL_ERROR "no export table in ${DLL}")
endif()
set(base ${CMAKE_MATCH_1})
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)+" table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
list(LENGTH entries count)
if(NOT count EQUAL 6)
  list(APPEND failures "${count} exports instead of 6")
endif()
set(expected SetProperty GetProperty ExpandTags Think UnloadCharacter LoadCharacter)
foreach(entry ${entries})
  string(REGEX MATCH "\\[ *([0-9]+)\\] (.+)" _ "${entry}")
  math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
  set(name "${CMAKE_MATCH_2}")
  string(STRIP "${name}" name)
  list(FIND expected "${name}" index)
  math(EXPR wanted "${index} + 1")
  if(index LESS 0)
    list(APPEND failures "exports '${name}', not one of the six names")
  elseif(NOT ordinal EQUAL wanted)
    list(APPEND failures "exports ${name} with ordinal ${ordinal} instead of ${wanted}")
  else()
    message(STATUS "export: ${name} @${ordinal}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
