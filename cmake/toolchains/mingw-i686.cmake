# kiv.dll for 32-bit Windows hosts (the exports in the C calling convention,
# cdecl): cmake -DCMAKE_TOOLCHAIN_FILE=<this file>
set(KIV_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
