# The CMake package of an installed kiv: find_package(kiv) gives the
# imported target kiv::kiv (the shared library and the directory of kiv.h).
include("${CMAKE_CURRENT_LIST_DIR}/kivTargets.cmake")
