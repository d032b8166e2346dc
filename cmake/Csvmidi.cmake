# The MIDI files some modules keep beside them (the score data's ornament templates, the
# articulation library's curves) are written as csvmidi text and made at build time by csvmidi
# (Debian package midicsv). Without them the modules' readers fail on every file, so a tree
# without csvmidi is not configured.

# Finds csvmidi (ZEP_CSVMIDI) or stops the configure step naming the package; `what` names the
# files that need it.
function(zep_require_csvmidi what)
  find_program(ZEP_CSVMIDI csvmidi)
  if(NOT ZEP_CSVMIDI)
    message(FATAL_ERROR "csvmidi not found: ${what} are made with it; "
                        "install the Debian package midicsv (scripts/setup.sh installs it)")
  endif()
endfunction()

# Run as a script (cmake -P), the check alone.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  zep_require_csvmidi("the MIDI files made from text")
endif()
