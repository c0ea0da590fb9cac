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
  # Programs that load the drivers (the command line) are built with them.
  set_property(GLOBAL APPEND PROPERTY QY_DRIVER_TARGETS ${name})
endfunction()

# A program that loads the drivers, the image decoder and the other plug-ins
# named after it at run time is built after them.
function(qy_depends_on_plugins target)
  get_property(drivers GLOBAL PROPERTY QY_DRIVER_TARGETS)
  foreach(plugin ${drivers} imgdecmp ${ARGN})
    if(TARGET ${plugin})
      add_dependencies(${target} ${plugin})
    endif()
  endforeach()
endfunction()

# A GoogleTest program registered with CTest. Tests run with their own
# device root (see tests/support) so they never touch a user's files.
function(qy_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quillory-test-support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # GoogleTest's headers are half the compile time of a test file: every test
  # program reads them from one precompiled copy (tests/CMakeLists.txt).
  # A C source among them (a C client of a plain C interface) goes without;
  # a program whose flags differ from the copy's reads the headers itself.
  if(TARGET quillory-test-headers)
    target_precompile_headers(${name} REUSE_FROM quillory-test-headers)
    foreach(source ${ARG_SOURCES})
      if(source MATCHES "\\.c$")
        set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    target_compile_options(${name} PRIVATE -Wno-error=invalid-pch)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  # The sanitizer build's leak checker skips the leaks listed there, in the
  # test and in every program it starts.
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
endfunction()

# A libFuzzer target, built only with -DQY_BUILD_FUZZERS=ON (clang). The whole
# fuzzing build is compiled with coverage instrumentation, so a fuzzer may link
# our libraries as well as compile sources in. CI runs every fuzzer listed in
# fuzz/fuzzers.txt for RUNS inputs of at most MAX_LEN bytes
# (tools/scripts/run-fuzzers.sh). The seed corpus comes from SEED_WRITER, a
# program target that writes its files into the folder it is given, and/or
# from SEED_DIR, a folder of files in the source tree.
function(qy_add_fuzzer name)
  if(NOT QY_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "RUNS;MAX_LEN;SEED_WRITER;SEED_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/${name}_corpus)
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${corpus})
  set(depends "")
  if(ARG_SEED_WRITER)
    list(APPEND commands COMMAND ${ARG_SEED_WRITER} ${corpus})
    list(APPEND depends ${ARG_SEED_WRITER})
  endif()
  if(ARG_SEED_DIR)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_SEED_DIR} ${corpus})
    file(GLOB_RECURSE seed_files ${ARG_SEED_DIR}/*)
    list(APPEND depends ${seed_files})
  endif()
  add_custom_command(OUTPUT ${corpus}/.written ${commands}
    COMMAND ${CMAKE_COMMAND} -E touch ${corpus}/.written
    DEPENDS ${depends}
    COMMENT "Writing the seed corpus of ${name}")
  add_custom_target(${name}_corpus DEPENDS ${corpus}/.written)
  add_dependencies(${name} ${name}_corpus)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
  set_property(GLOBAL APPEND PROPERTY QY_FUZZER_LIST "${name} ${ARG_RUNS} ${ARG_MAX_LEN}")
endfunction()

# Writes fuzz/fuzzers.txt: one line per fuzzer, "name runs max_len".
function(qy_write_fuzzer_list)
  if(NOT QY_BUILD_FUZZERS)
    return()
  endif()
  get_property(list GLOBAL PROPERTY QY_FUZZER_LIST)
  list(JOIN list "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/fuzzers.txt "${text}\n")
endfunction()

# In the fuzzing build the sanitizer runtime is linked into the programs
# only, so a shared library cannot resolve its hooks by itself: drop the
# "no undefined symbols" check from every library there.
function(qy_allow_undefined_in_fuzzing)
  if(NOT QY_BUILD_FUZZERS)
    return()
  endif()
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(options ${target} LINK_OPTIONS)
      if(options)
        list(REMOVE_ITEM options -Wl,--no-undefined)
        set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
      endif()
    endforeach()
  endwhile()
endfunction()

# The sanitizer runtime a host program that is not built with the sanitizers
# (the Python interpreter) must load first to run this build's libraries,
# with the C++ runtime so that exceptions thrown inside them are seen: gcc's
# shared runtime, or clang's dynamic one (clang links its runtime into
# programs statically, so a library built with it needs the dynamic one in
# such a host). Empty when the build has no sanitizers.
function(qy_sanitizer_preload out)
  set(preload "")
  if(QY_SANITIZE OR QY_BUILD_FUZZERS)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      set(runtime_name libclang_rt.asan-x86_64.so)
    else()
      set(runtime_name libasan.so)
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_name}
                    OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                    OUTPUT_VARIABLE cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(preload "${runtime}:${cxx_runtime}")
  endif()
  set(${out} "${preload}" PARENT_SCOPE)
endfunction()
