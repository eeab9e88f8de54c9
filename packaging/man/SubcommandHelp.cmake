# cmake -DPROGRAM=kestrovan-server -DIN=FILE.h2m -DOUT=FILE.h2m -P SubcommandHelp.cmake
# The help2man include file with a COMMANDS section made of each subcommand's --help.
file(READ ${IN} text)
string(APPEND text "[COMMANDS]\n")
foreach(command IN ITEMS run message)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${PROGRAM} ${command} --help
                  OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed: ${rc}")
  endif()
  string(REPLACE "${PROGRAM}" "kestrovan-server" help "${help}")
  string(REPLACE "\\" "\\e" help "${help}")
  string(APPEND text ".TP\n.B ${command}\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${OUT} "${text}")
