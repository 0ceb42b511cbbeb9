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
    if(EXISTS ${CMAKE_SOURCE_DIR}/${d})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*)
      set(outs)
      foreach(f ${files})
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${f})
        set(out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${rel})
        add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${out}
                           DEPENDS ${f} VERBATIM)
        list(APPEND outs ${out})
      endforeach()
      add_custom_target(vel_data_${d} ALL DEPENDS ${outs})
    endif()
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

# The fuzzer's coverage and sanitizer flags on a library of ours and on every library of ours it
# links, each once: a fuzz target only sees the branches of code built with them.
function(vel_fuzz_instrument lib)
  get_property(done GLOBAL PROPERTY VEL_FUZZ_INSTRUMENTED)
  if(NOT TARGET ${lib} OR ${lib} IN_LIST done)
    return()
  endif()
  get_target_property(type ${lib} TYPE)
  if(NOT type STREQUAL "STATIC_LIBRARY" OR NOT lib MATCHES "^vel_")
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VEL_FUZZ_INSTRUMENTED ${lib})
  target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -g)
  get_target_property(deps ${lib} LINK_LIBRARIES)
  if(deps)
    foreach(dep ${deps})
      vel_fuzz_instrument(${dep})
    endforeach()
  endif()
endfunction()

# vel_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target with ASan and UBSan, its libraries
# of ours instrumented as well.
function(vel_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -g)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  foreach(lib ${A_LIBS})
    vel_fuzz_instrument(${lib})
  endforeach()
endfunction()
