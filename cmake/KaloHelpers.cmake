# The test programs are most of what a build compiles, and each is built three times by the test
# command. Their sources are compiled a few at a time as one unit, so the test framework's templates
# are instantiated once per unit rather than once per file; and where the engine is optimised, the
# test code itself is compiled at -O1, which tests the same optimised engine for half the compile time.
function(kalo_test_compile_options name)
  get_target_property(sources ${name} SOURCES)
  list(LENGTH sources count)
  if(count GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  endif()
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
endfunction()

# kalo_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, registered with CTest test by test.
function(kalo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kalo_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  kalo_test_compile_options(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KALO_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_QPA_PLATFORM=offscreen")
endfunction()

# kalo_add_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(kalo_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in the engine's module order.
macro(kalo_add_module_folders)
  foreach(module base squares ole2 resources xls export cli tools/kalo-xls app)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/CMakeLists.txt)
      if(module STREQUAL "app" AND NOT KALO_BUILD_APP)
        continue()
      endif()
      add_subdirectory(${module})
    endif()
  endforeach()
endmacro()

# The command-line programs carry the C++ runtime inside them (libstdc++ and libgcc, as they carry the
# engine's archive): starting one then maps and relocates two shared libraries fewer. The linker also
# leaves out the sections nothing calls, so that the code a run goes through lies on fewer pages, and
# packs the relative relocations (which C library 2.36 reads). The C library stays shared, as Debian
# requires; the window links Qt, which brings the shared C++ runtime, and keeps it too. The sanitizer
# builds leave all this alone: their runtimes expect the shared C++ runtime.
function(kalo_program_runtime name)
  if(NOT KALO_SANITIZE AND NOT KALO_FUZZ)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections
      LINKER:-z,pack-relative-relocs)
  endif()
endfunction()
