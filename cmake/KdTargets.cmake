# Helpers that give every target of the suite the same build rules and lay
# each deliverable out twice: build/retail links Windows' import libraries,
# build/sim links the simulated platform's import library first so its
# exports replace the Windows functions Wine lacks.

set(KD_RETAIL_DIR ${CMAKE_BINARY_DIR}/retail)
set(KD_SIM_DIR ${CMAKE_BINARY_DIR}/sim)
set(KD_TEST_DIR ${CMAKE_BINARY_DIR}/tests)

function(kd_target_defaults target)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                             _WIN32_WINNT=0x0601 WINVER=0x0601)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Werror>)
endfunction()

function(kd_place target dir)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    ARCHIVE_OUTPUT_DIRECTORY ${dir}/lib)
  kd_split_debug(${target})
endfunction()

# Moves a linked image's debug information into <image>.debug beside it,
# linked by .gnu_debuglink. The image stays as lean as one that ships: the
# loader (Wine copies images whose sections are not page-aligned in the file)
# would otherwise bring megabytes of DWARF into every process's memory.
function(kd_split_debug target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# Links the simulated platform's import library so that it stands before
# every Windows import library on the link line: ld binds each import to the
# first library that defines it. Targets among libs (object sets, our own
# DLLs) go first; CMake places simplatform after the DLLs that depend on it.
function(kd_link_seam_then target)
  set(targets)
  set(windows)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      list(APPEND targets ${lib})
    else()
      list(APPEND windows ${lib})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${targets} simplatform ${windows})
endfunction()

# kd_add_deliverable(NAME <EXE|WINEXE|DLL|RESOURCE_DLL> SOURCES ...
#                    [DEF file.def] [SUBDIR folder under the flavour folder]
#                    [LIBS windows libs...] [DELIVERABLES other deliverables...]
#                    [OBJECTS object libraries...])
# Compiles SOURCES once (NAME_objects) and links NAME_retail and NAME_sim,
# both with the output name NAME.
function(kd_add_deliverable name kind)
  cmake_parse_arguments(KD "" "DEF;SUBDIR" "SOURCES;LIBS;DELIVERABLES;OBJECTS" ${ARGN})
  add_library(${name}_objects OBJECT ${KD_SOURCES})
  kd_target_defaults(${name}_objects)
  target_link_libraries(${name}_objects PUBLIC ${KD_OBJECTS})
  if(kind MATCHES "DLL$")
    set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()

  # The sim image's own files, for the test that checks their imports.
  set(image_dir "")
  if(KD_SUBDIR)
    set(image_dir "${KD_SUBDIR}/")
  endif()
  if(kind STREQUAL "DLL")
    set_property(GLOBAL APPEND PROPERTY KD_SIM_IMAGE_FILES "${image_dir}${name}.dll")
  elseif(NOT kind STREQUAL "RESOURCE_DLL")
    set_property(GLOBAL APPEND PROPERTY KD_SIM_IMAGE_FILES "${image_dir}${name}.exe")
  endif()

  foreach(flavour retail sim)
    set(t ${name}_${flavour})
    if(kind MATCHES "DLL$")
      add_library(${t} SHARED $<TARGET_OBJECTS:${name}_objects>)
      set_target_properties(${t} PROPERTIES PREFIX "" IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a")
      if(KD_DEF)
        target_sources(${t} PRIVATE ${KD_DEF})
      endif()
      if(kind STREQUAL "RESOURCE_DLL")
        # Resources only: no entry point, no runtime.
        target_link_options(${t} PRIVATE -nostartfiles -nodefaultlibs -Wl,--entry=0)
        set_target_properties(${t} PROPERTIES LINKER_LANGUAGE C)
      endif()
    else()
      add_executable(${t} $<TARGET_OBJECTS:${name}_objects>)
      target_link_options(${t} PRIVATE -municode)
      if(kind STREQUAL "WINEXE")
        set_target_properties(${t} PROPERTIES WIN32_EXECUTABLE ON)
      endif()
    endif()
    set_target_properties(${t} PROPERTIES OUTPUT_NAME ${name})
    kd_target_defaults(${t})
    if(flavour STREQUAL "sim")
      kd_place(${t} ${KD_SIM_DIR}/${KD_SUBDIR})
    else()
      kd_place(${t} ${KD_RETAIL_DIR}/${KD_SUBDIR})
    endif()
    target_link_libraries(${t} PRIVATE ${KD_OBJECTS})
    foreach(d ${KD_DELIVERABLES})
      target_link_libraries(${t} PRIVATE ${d}_${flavour})
    endforeach()
    if(flavour STREQUAL "sim" AND NOT kind STREQUAL "RESOURCE_DLL")
      kd_link_seam_then(${t} ${KD_LIBS})
    else()
      target_link_libraries(${t} PRIVATE ${KD_LIBS})
    endif()
  endforeach()
endfunction()

# kd_add_test(NAME SOURCES ... [LIBS ...] [LOCKS resource locks...] [TIMEOUT s])
# A GoogleTest program in the sim flavour, run through Wine by CTest.
function(kd_add_test name)
  cmake_parse_arguments(KD "" "TIMEOUT" "SOURCES;LIBS;LOCKS" ${ARGN})
  add_executable(${name} ${KD_SOURCES})
  kd_target_defaults(${name})
  kd_place(${name} ${KD_TEST_DIR})
  kd_link_seam_then(${name} ${KD_LIBS})
  target_link_libraries(${name} PRIVATE kd_gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT KD_TIMEOUT)
    set(KD_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${KD_TIMEOUT})
  if(KD_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${KD_LOCKS}")
  endif()
endfunction()
