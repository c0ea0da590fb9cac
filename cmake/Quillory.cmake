# Helpers shared by every folder of the build.

find_package(PkgConfig REQUIRED)

# Adds every listed sub-folder that has a CMakeLists.txt, so a new driver or
# tool folder joins the build without touching its parent.
function(qy_add_existing_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A printer-driver plug-in: drv-<name>.so without a "lib" prefix, linked
# against the port library, the configuration reader and the shared driver code.
function(qy_add_driver name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_link_libraries(${name} PRIVATE quillory-driver-common ${ARG_LIBS})
  if(ARG_DEFINES)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  endif()
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# A GoogleTest program registered with CTest. Tests run with their own
# device root (see tests/support) so they never touch a user's files.
function(qy_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quillory-test-support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  # The sanitizer build's leak checker skips the leaks listed there, in the
  # test and in every program it starts.
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
endfunction()
