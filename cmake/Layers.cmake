# The layers of src/, one static library each, linked only downward:
#   package, setup -> install -> verify -> fs -> sys (the door to the operating system) -> common.
# Each layer is built twice: tavo_<layer>, the shipped one, and tavo_<layer>_test, the test build, whose door
# can fail, pause and bend every system call (TAVO_TEST_BUILD). The known driver DLL digests are in no layer:
# each program links one of two tiny object libraries, tavo_driver_digests (the configured digests) or
# tavo_driver_digests_fixture (those of the fixture DLLs), so that a plain ctest runs everything. A layer sees
# only its own headers and those of the layers below it: each layer's folder is reached through an include root
# of its own, so an include against the direction fails to build.

set(TAVO_FIXTURE_DRIVER_DIR ${PROJECT_SOURCE_DIR}/tests/fixtures/driver)
file(SHA256 ${TAVO_FIXTURE_DRIVER_DIR}/TavoDrv-original.dll TAVO_TEST_ORIGINAL_DRIVER_DLL_SHA256)
file(SHA256 ${TAVO_FIXTURE_DRIVER_DIR}/TavoDrv-patched.dll TAVO_TEST_PATCHED_DRIVER_DLL_SHA256)
# The tests' vendor key (its private half lies beside it, for the tests' signing only).
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/fixtures/signing/vendor-test-key.pub TAVO_TEST_PACKAGE_PUBLIC_KEY LIMIT_COUNT 1)

function(tavo_generate_build_config)
  set(generated ${CMAKE_BINARY_DIR}/generated)
  configure_file(${PROJECT_SOURCE_DIR}/src/build_config.hpp.in ${generated}/common/tavo/build_config.hpp @ONLY)
endfunction()

# The object libraries tavo_driver_digests, tavo_driver_digests_fixture (no package key) and
# tavo_driver_digests_signed (the fixtures and the tests' vendor key); they need the verify layer's headers.
function(tavo_driver_digest_libraries)
  foreach(kind IN ITEMS shipped fixture signed)
    if(kind STREQUAL "shipped")
      set(target tavo_driver_digests)
      set(original ${TAVO_ORIGINAL_DRIVER_DLL_SHA256})
      set(patched ${TAVO_PATCHED_DRIVER_DLL_SHA256})
      set(package_key "${TAVO_PACKAGE_PUBLIC_KEY}")
    else()
      set(target tavo_driver_digests_${kind})
      set(original ${TAVO_TEST_ORIGINAL_DRIVER_DLL_SHA256})
      set(patched ${TAVO_TEST_PATCHED_DRIVER_DLL_SHA256})
      set(package_key "")
      if(kind STREQUAL "signed")
        set(package_key "${TAVO_TEST_PACKAGE_PUBLIC_KEY}")
      endif()
    endif()
    set(source ${CMAKE_BINARY_DIR}/generated/${kind}/driver_digests.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/src/driver_digests.cpp.in ${source} @ONLY)
    add_library(${target} OBJECT ${source})
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/layers/verify)
    tavo_warnings(${target})
  endforeach()
  foreach(verifier IN ITEMS signature_verifier no_signature_verifier)
    add_library(tavo_${verifier} OBJECT ${PROJECT_SOURCE_DIR}/src/${verifier}.cpp)
    target_include_directories(tavo_${verifier} PRIVATE ${CMAKE_BINARY_DIR}/layers/verify
                               ${CMAKE_BINARY_DIR}/layers/fs ${CMAKE_BINARY_DIR}/layers/sys
                               ${CMAKE_BINARY_DIR}/layers/common ${CMAKE_BINARY_DIR}/generated/common)
    tavo_warnings(tavo_${verifier})
  endforeach()
endfunction()

# Links the known driver DLL digests and the package key into a program: `kind` is shipped, fixture or signed.
# An object library's objects go into the link itself, wherever the layers that read them stand on the command
# line. The signature verification comes with them, but for a setup (SETUP) whose kind has no key, which
# verifies nothing and is kept free of the curve's code.
function(tavo_link_driver_digests target kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SETUP" "" "")
  if(kind STREQUAL "shipped")
    target_link_libraries(${target} PRIVATE tavo_driver_digests)
    set(has_key "${TAVO_PACKAGE_PUBLIC_KEY}")
  else()
    target_link_libraries(${target} PRIVATE tavo_driver_digests_${kind})
    set(has_key "")
    if(kind STREQUAL "signed")
      set(has_key yes)
    endif()
  endif()
  if(arg_SETUP AND has_key STREQUAL "")
    target_link_libraries(${target} PRIVATE tavo_no_signature_verifier)
  else()
    target_link_libraries(${target} PRIVATE tavo_signature_verifier)
  endif()
endfunction()

# tavo_layer(<name> [DEPENDS <layer>...] [LINK <library>...] [PRIVATE_LINK <library>...])
function(tavo_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;LINK;PRIVATE_LINK")
  tavo_collect_sources(sources ${PROJECT_SOURCE_DIR}/src/${name})
  set(include_root ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${include_root}/${name} SYMBOLIC)
  foreach(build IN ITEMS shipped test)
    if(build STREQUAL "test")
      set(target tavo_${name}_test)
    else()
      set(target tavo_${name})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_root} ${CMAKE_BINARY_DIR}/generated/common)
    foreach(dependency IN LISTS arg_DEPENDS)
      if(build STREQUAL "test")
        target_link_libraries(${target} PUBLIC tavo_${dependency}_test)
      else()
        target_link_libraries(${target} PUBLIC tavo_${dependency})
      endif()
    endforeach()
    target_link_libraries(${target} PUBLIC ${arg_LINK} PRIVATE ${arg_PRIVATE_LINK})
    if(build STREQUAL "test")
      target_compile_definitions(${target} PUBLIC TAVO_TEST_BUILD)
    endif()
    if(WIN32)
      target_compile_definitions(${target} PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
    endif()
    tavo_warnings(${target})
  endforeach()
endfunction()
