# Shared build helpers.

# Warnings for our own code, kept quiet enough for Qt headers, and errors on our own sources
# (VEL_WERROR, on by default): not on the files moc and the other generators write.
option(VEL_WERROR "Treat warnings in the project's own sources as errors" ON)
function(vel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(VEL_WERROR)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
  endif()
endfunction()

# vel_library(NAME SOURCES ... LIBS ...): one static library per folder.
function(vel_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  vel_warnings(${name})
endfunction()

# Precompiled Qt headers pay off for the widget-heavy folders.
function(vel_pch_widgets target)
  target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QObject> <QtWidgets/QWidget>)
endfunction()
function(vel_pch_core target)
  target_precompile_headers(${target} PRIVATE <QtCore/QString> <QtCore/QObject> <QtCore/QList>)
endfunction()

# Copies the data folders into the binary folder so the program finds them beside itself.
function(vel_copy_data_folders)
  foreach(d ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*)
    if(NOT files)
      message(FATAL_ERROR "the data folder ${d} is missing or empty")
    endif()
    set(outs)
    foreach(f ${files})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
      set(out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${rel})
      add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out}
                         DEPENDS ${f} VERBATIM)
      list(APPEND outs ${out})
    endforeach()
    add_custom_target(vel_data_${d} ALL DEPENDS ${outs})
  endforeach()
endfunction()

# vel_test(NAME SOURCES ... LIBS ... [GUI]): a GoogleTest executable registered with CTest.
# GUI tests get a QApplication on the offscreen platform, the others a QCoreApplication.
function(vel_test name)
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE vel_test_main_gui ${A_LIBS})
  else()
    target_link_libraries(${name} PRIVATE vel_test_main_core ${A_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE VEL_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
                                             VEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vel_warnings(${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(VEL_SANITIZE)
    math(EXPR A_TIMEOUT "${A_TIMEOUT} * 4")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${A_TIMEOUT})
endfunction()

# The libraries of ours that the named libraries link, themselves included, each once.
function(vel_our_libraries out)
  set(found)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo lib)
    if(NOT TARGET ${lib} OR NOT lib MATCHES "^vel_" OR lib IN_LIST found)
      continue()
    endif()
    get_target_property(type ${lib} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    list(APPEND found ${lib})
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The fuzzer's coverage and sanitizer flags on every library of ours a fuzz target links, each
# once: a fuzz target only sees the branches of code built with them.
function(vel_fuzz_instrument)
  vel_our_libraries(libs ${ARGN})
  get_property(done GLOBAL PROPERTY VEL_FUZZ_INSTRUMENTED)
  foreach(lib ${libs})
    if(NOT lib IN_LIST done)
      set_property(GLOBAL APPEND PROPERTY VEL_FUZZ_INSTRUMENTED ${lib})
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -g)
    endif()
  endforeach()
endfunction()

# vel_fuzzer(NAME SOURCES ... LIBS ...): with VEL_BUILD_FUZZ a libFuzzer target with ASan and
# UBSan, its libraries of ours instrumented as well; in the ordinary build the same sources with
# a driver that replays the target's seeds (fuzz/FuzzReplay.cpp), run as a test, so that a
# target that stops building or crashes on its seeds fails the suite.
function(vel_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  vel_warnings(${name})
  if(VEL_BUILD_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -g)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    vel_fuzz_instrument(${A_LIBS})
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/FuzzReplay.cpp)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(timeout 300)
    if(VEL_SANITIZE)
      math(EXPR timeout "${timeout} * 4")
    endif()
    add_test(NAME ${name}.Seeds COMMAND ${CMAKE_SOURCE_DIR}/fuzz/replay.sh $<TARGET_FILE:${name}> ${name})
    set_tests_properties(${name}.Seeds PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${timeout})
  endif()
  # What clang is to compile as well (.ci/clang-check.py): the target and the libraries it links.
  vel_our_libraries(libs ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY VEL_FUZZ_TARGETS ${name} ${libs})
endfunction()
