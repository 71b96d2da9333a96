# Makes vezed-cli's manual page: help2man turns the program's --help and --version into the
# page, and a section after the options gives each command's own help as it prints, up to the
# blocks every command shares (server, login, exit status), which the program's help gives
# once.
#   cmake -DPROGRAM=<vezed-cli> -DHELP2MAN=<help2man> -DOUTPUT=<page.1.gz> -P MakeManPage.cmake
foreach(variable PROGRAM HELP2MAN OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "MakeManPage.cmake needs -D${variable}=...")
  endif()
endforeach()

set(commands discover describe get set watch projects verify key-fingerprint journal history)
# The headings of the shared blocks, as CommandLine.cpp writes them.
set(shared_headings "Server:" "Login:" "Exit status:")
set(include_text "[COMMAND DETAILS]\n")
foreach(command IN LISTS commands)
  execute_process(COMMAND ${PROGRAM} help ${command}
    OUTPUT_VARIABLE help RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} help ${command} failed: ${result}")
  endif()
  set(cut -1)
  foreach(heading IN LISTS shared_headings)
    string(FIND "${help}" "\n${heading}\n" at)
    if(at GREATER -1 AND (cut EQUAL -1 OR at LESS cut))
      set(cut ${at})
    endif()
  endforeach()
  if(cut EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} help ${command} has none of the shared blocks: ${shared_headings}")
  endif()
  math(EXPR cut "${cut} + 1")
  string(SUBSTRING "${help}" 0 ${cut} help)
  # Verbatim roff: backslashes written as \e, and a line that begins with a control
  # character of roff kept from being read as a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND include_text ".SS ${command}\n.nf\n${help}.fi\n")
endforeach()
get_filename_component(directory ${OUTPUT} DIRECTORY)
set(include_file ${directory}/vezed-cli.h2m)
set(page ${directory}/vezed-cli.1)
file(WRITE ${include_file} "${include_text}")

execute_process(COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section 1
    --name "ask ze-vezude servers what the VeZED panel would see"
    --include ${include_file} --output ${page} ${PROGRAM}
  RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}: ${result}")
endif()
# -n: no name or time stamp in the archive, so the same page packs to the same bytes.
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed for ${page}: ${result}")
endif()
