# Sets up a Wine prefix whose screen has another resolution: the tests' virtual desktop, the
# screen's dots per inch (SCREEN, a .reg file), then an end of that prefix's Wine server, so that
# the programs started next find the new resolution from their start on.
foreach(file ${DESKTOP} ${SCREEN})
  execute_process(COMMAND ${EMULATOR} regedit /S ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "regedit ${file} failed")
  endif()
endforeach()
find_program(WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine)
if(WINESERVER)
  execute_process(COMMAND ${WINESERVER} -k)
  execute_process(COMMAND ${WINESERVER} -w)
endif()
