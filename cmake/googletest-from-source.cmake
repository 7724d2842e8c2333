# GoogleTest built from Debian's sources (package googletest) with the
# compiler of this build, for a cross build that has no GoogleTest of its own.
set(STAVIX_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build when none is installed")
if(EXISTS ${STAVIX_GTEST_SOURCE_DIR}/CMakeLists.txt AND NOT TARGET GTest::gtest)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${STAVIX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own code is not held to this project's warnings.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(GTest_FOUND TRUE)
endif()
