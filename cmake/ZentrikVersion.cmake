# The tree's one version (project(VERSION) in the top CMakeLists.txt) for
# everything that names it: --version of the command-line tools, the version
# resources of the .exe files, and the packages (packaging/ reads
# zentrik-version.txt of the build it packs, so a package always carries the
# version its programs were built with).
set(ZENTRIK_VERSION ${PROJECT_VERSION})
set(ZENTRIK_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(ZENTRIK_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(ZENTRIK_VERSION_PATCH ${PROJECT_VERSION_PATCH})
set(zentrik_version_dir ${CMAKE_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zentrik_version.h.in
    ${zentrik_version_dir}/zentrik_version.h @ONLY)
file(WRITE ${CMAKE_BINARY_DIR}/zentrik-version.txt "${ZENTRIK_VERSION}\n")

# Link it to reach zentrik_version.h (C++ and resource scripts alike).
add_library(zentrik_version INTERFACE)
target_include_directories(zentrik_version INTERFACE ${zentrik_version_dir})
