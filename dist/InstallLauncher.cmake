# Writes, when installing, the two files that name the installed program by
# its absolute path under the prefix given to cmake --install:
#   bin/wordmill              the launcher, which starts the program in its own
#                             folder (it finds Data/ and MDA/ beside itself)
#                             and passes its arguments on;
#   share/applications/…      the desktop entry, whose Exec= and TryExec= are
#                             that launcher.
# Set before this script runs: WORDMILL_APP_DIR, WORDMILL_BINDIR,
# WORDMILL_DATADIR (relative to the prefix) and WORDMILL_DESKTOP_TEMPLATE.
foreach(folder WORDMILL_APP_DIR WORDMILL_BINDIR WORDMILL_DATADIR)
  if(IS_ABSOLUTE "${${folder}}")
    set(${folder}_FULL "${${folder}}")
  else()
    set(${folder}_FULL "${CMAKE_INSTALL_PREFIX}/${${folder}}")
  endif()
endforeach()
set(program "${WORDMILL_APP_DIR_FULL}/wordmill")
set(launcher_path "${WORDMILL_BINDIR_FULL}/wordmill")

# The shell: the program's path in single quotes (a quote inside as '\'').
string(REPLACE "'" "'\\''" program_quoted "${program}")
set(launcher "$ENV{DESTDIR}${launcher_path}")
message(STATUS "Installing: ${launcher}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${WORDMILL_BINDIR_FULL}")
file(WRITE "${launcher}" "#!/bin/sh\n# Starts Wordmill, installed in ${WORDMILL_APP_DIR_FULL}.\nexec '${program_quoted}' \"$@\"\n")
file(CHMOD "${launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}")

# The desktop entry: Exec= takes the path in double quotes when it holds a
# character the entry's command line reserves (with \ " ` $ escaped inside),
# and % is written %%; TryExec= is a plain string.
set(exec_path "${launcher_path}")
if(exec_path MATCHES "[] \t\n\"'\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" exec_path "${exec_path}")
  set(exec_path "\"${exec_path}\"")
endif()
string(REPLACE "%" "%%" exec_path "${exec_path}")
# Both fields are strings of the desktop file format, where a backslash is
# written twice.
string(REPLACE "\\" "\\\\" WORDMILL_EXEC "${exec_path}")
string(REPLACE "\\" "\\\\" WORDMILL_TRYEXEC "${launcher_path}")
get_filename_component(entry_name "${WORDMILL_DESKTOP_TEMPLATE}" NAME_WLE)
set(entry "$ENV{DESTDIR}${WORDMILL_DATADIR_FULL}/applications/${entry_name}")
message(STATUS "Installing: ${entry}")
configure_file("${WORDMILL_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
