# Installs the language component of the build into a fresh prefix and checks that the
# three language files arrive in the program folder, byte for byte as built.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component language
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()
foreach(name oxa1cz.txz oxa1an.txz tavracr.txz)
  set(installed ${PREFIX}/${PROGRAM_DIR}/${name})
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "${name} was not installed into ${PREFIX}/${PROGRAM_DIR}")
  endif()
  file(SHA256 ${installed} got)
  file(SHA256 ${BUILT_DIR}/${name} want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "the installed ${name} differs from the built one")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
