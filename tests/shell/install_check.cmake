# Installs the build into a fresh prefix and checks that the program folder holds the
# program and kronlib, and that the installed program finds its library there: started
# with an empty program folder it ends with its own exit code for a missing language
# file (a program that cannot load kronlib would not start at all).
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()
set(folder ${PREFIX}/${PROGRAM_DIR})
foreach(name OXAWIN1 libkronlib.so oxa1cz.txz oxa1an.txz tavracr.txz)
  if(NOT EXISTS ${folder}/${name})
    message(FATAL_ERROR "${name} was not installed into ${folder}")
  endif()
endforeach()
file(MAKE_DIRECTORY ${PREFIX}/empty)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen OXA_DIALOGS=stderr
          OXA_PROGRAM_FOLDER=${PREFIX}/empty ${folder}/OXAWIN1
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "File is missing")
  message(FATAL_ERROR "the installed OXAWIN1 did not start as expected (${rc}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})
