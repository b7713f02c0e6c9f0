# Helpers that make every target of the project the same way.
#
# kivo_add_library(NAME LEVEL <n> SOURCES ... [DEPS ...] [NO_QT] [CORE])
#   A static library at a layer level. kivo_check_layers() (called once at the end of the
#   top-level CMakeLists) fails the configure step when a library links a kivo library of
#   its own or a higher level, when a library below level 5 links QtWidgets or QtGui-based
#   widgets, or when a NO_QT library links Qt at all. It reads the targets' real link
#   lists, so a target_link_libraries() call made by hand is checked as well. CORE marks a
#   library at level 5 or above that is still behaviour only (app_core, which composes the
#   level-4 libraries): it is checked and compiled as the core libraries are.
#
# kivo_add_test(NAME SOURCES ... [DEPS ...] LABEL unit|integration|widgets)
#   A GoogleTest executable registered with ctest under its label. Widget tests run on
#   the offscreen platform.
#
# kivo_add_folders(FOLDERS ... [OPTIONAL])
#   add_subdirectory() for each folder (relative to the current source folder). A folder
#   without a CMakeLists.txt fails the configure step, so a misspelt name never leaves a
#   library out; OPTIONAL skips it instead (test folders of libraries without tests yet).
#
# kivo_check_folders(ROOTS <dir> ... [EXCLUDE <dir> ...])
#   Fails the configure step when a CMakeLists.txt below one of the ROOTS (outside the
#   EXCLUDE folders) is not part of the build: a library folder that nobody listed.
#
# kivo_add_bench(NAME SOURCES ... [DEPS ...])   Google Benchmark program (never run by ctest)
# kivo_add_fuzz(NAME SOURCES ... [DEPS ...] [SEEDS <dir> ...])
#   libFuzzer target (only with KIVO_FUZZ=ON). SEEDS are its seed corpus folders (relative to
#   the calling folder); fuzz/run-all.sh finds every target with its seeds in the build
#   folder's fuzz-targets.txt.

set_property(GLOBAL PROPERTY KIVO_LIBRARIES "")

# Compile definitions for code below the widget layers: every text conversion written out.
set(KIVO_CORE_DEFINITIONS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)

function(kivo_add_library name)
  cmake_parse_arguments(ARG "NO_QT;CORE" "LEVEL" "SOURCES;DEPS" ${ARGN})
  if(NOT DEFINED ARG_LEVEL)
    message(FATAL_ERROR "kivo_add_library(${name}): LEVEL is required")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set(core ${ARG_CORE})
  if(ARG_LEVEL LESS 5)
    set(core ON)
  endif()
  if(core)
    target_compile_definitions(${name} PRIVATE ${KIVO_CORE_DEFINITIONS})
  endif()
  set_target_properties(${name} PROPERTIES KIVO_LEVEL ${ARG_LEVEL} KIVO_NO_QT "${ARG_NO_QT}" KIVO_CORE "${core}")
  set_property(GLOBAL APPEND PROPERTY KIVO_LIBRARIES ${name})
endfunction()

function(kivo_check_layers)
  get_property(libs GLOBAL PROPERTY KIVO_LIBRARIES)
  set(errors "")
  foreach(lib IN LISTS libs)
    get_target_property(level ${lib} KIVO_LEVEL)
    get_target_property(noqt ${lib} KIVO_NO_QT)
    get_target_property(core ${lib} KIVO_CORE)
    get_target_property(links ${lib} LINK_LIBRARIES)
    get_target_property(ilinks ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS links ilinks)
      if(NOT dep OR dep MATCHES "NOTFOUND$")
        continue()
      endif()
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      if(dep IN_LIST libs)
        get_target_property(deplevel ${dep} KIVO_LEVEL)
        if(NOT deplevel LESS level)
          list(APPEND errors "${lib} (level ${level}) links ${dep} (level ${deplevel}): a library may use only lower levels")
        endif()
      elseif(dep MATCHES "^Qt6?::")
        if(noqt)
          list(APPEND errors "${lib} is a plain C++ library but links ${dep}")
        elseif(core AND dep MATCHES "^Qt6?::(Widgets|OpenGLWidgets|PrintSupport)$")
          list(APPEND errors "${lib} (level ${level}) is a core library but links ${dep}")
        endif()
      endif()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Layering violations:\n  ${text}")
  endif()
endfunction()

function(kivo_add_folders)
  cmake_parse_arguments(_kivo "OPTIONAL" "" "FOLDERS" ${ARGN})
  foreach(_kivo_folder IN LISTS _kivo_FOLDERS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_kivo_folder}/CMakeLists.txt)
      add_subdirectory(${_kivo_folder})
    elseif(NOT _kivo_OPTIONAL)
      file(RELATIVE_PATH _kivo_where ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${_kivo_folder})
      message(FATAL_ERROR "Folder missing:\n  ${_kivo_where} is on the folder list but has no CMakeLists.txt")
    endif()
  endforeach()
endfunction()

function(kivo_check_folders)
  cmake_parse_arguments(ARG "" "" "ROOTS;EXCLUDE" ${ARGN})
  # Every source folder the build went into, from the top down.
  set(seen "")
  set(queue ${PROJECT_SOURCE_DIR})
  while(queue)
    list(POP_FRONT queue dir)
    list(APPEND seen ${dir})
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND queue ${children})
  endwhile()
  set(errors "")
  foreach(root IN LISTS ARG_ROOTS)
    file(GLOB_RECURSE lists ${root}/CMakeLists.txt)
    foreach(list IN LISTS lists)
      get_filename_component(dir ${list} DIRECTORY)
      set(excluded OFF)
      foreach(exclude IN LISTS ARG_EXCLUDE)
        string(FIND "${dir}/" "${exclude}/" at)
        if(at EQUAL 0)
          set(excluded ON)
        endif()
      endforeach()
      if(NOT excluded AND NOT dir IN_LIST seen)
        file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${dir})
        list(APPEND errors "${where} has a CMakeLists.txt but is not part of the build (not on the folder list)")
      endif()
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Folders left out:\n  ${text}")
  endif()
endfunction()

function(kivo_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_LABEL MATCHES "^(unit|integration|widgets)$")
    message(FATAL_ERROR "kivo_add_test(${name}): LABEL must be unit, integration or widgets")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_LABEL STREQUAL "widgets")
    target_link_libraries(${name} PRIVATE kivo_test_main_widgets)
  else()
    target_link_libraries(${name} PRIVATE kivo_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  # KIVO_DCC_LISTEN: a client a test starts keeps its DCC server on loopback.
  set(env "KIVO_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "KIVO_DCC_LISTEN=127.0.0.1"
          "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
          "ASAN_OPTIONS=detect_stack_use_after_return=0:strict_string_checks=1"
          "UBSAN_OPTIONS=print_stacktrace=1")
  if(ARG_LABEL STREQUAL "widgets")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set(timeout 300)
  if(ARG_LABEL STREQUAL "unit")
    set(timeout 120)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${env}" TIMEOUT ${timeout})
endfunction()

function(kivo_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY KIVO_BENCHES ${name})
endfunction()

function(kivo_add_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  if(NOT KIVO_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(line "${name} $<TARGET_FILE:${name}>")
  foreach(seed IN LISTS ARG_SEEDS)
    get_filename_component(seed ${seed} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT IS_DIRECTORY ${seed})
      message(FATAL_ERROR "${name}: no seed folder ${seed}")
    endif()
    string(APPEND line " ${seed}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KIVO_FUZZ_TARGETS "${line}")
endfunction()

# Writes <build>/fuzz-targets.txt: one line per fuzz target, its name, program and seed folders.
function(kivo_write_fuzz_list)
  get_property(lines GLOBAL PROPERTY KIVO_FUZZ_TARGETS)
  list(JOIN lines "\n" content)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${content}\n")
endfunction()
