# kiv.dll for 64-bit Windows hosts: cmake -DCMAKE_TOOLCHAIN_FILE=<this file>
set(KIV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
