# Writes the launcher bin/wordmill, which starts the installed program by its
# full path (the program finds Data/ and MDA/ beside itself).
# Set before this script runs: WORDMILL_APP_DIR, WORDMILL_BINDIR.
if(IS_ABSOLUTE "${WORDMILL_APP_DIR}")
  set(app_dir "${WORDMILL_APP_DIR}")
else()
  set(app_dir "${CMAKE_INSTALL_PREFIX}/${WORDMILL_APP_DIR}")
endif()
set(launcher "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${WORDMILL_BINDIR}/wordmill")
message(STATUS "Installing: ${launcher}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${WORDMILL_BINDIR}")
file(WRITE "${launcher}" "#!/bin/sh\n# Starts Wordmill, installed in ${app_dir}.\nexec '${app_dir}/wordmill'\n")
file(CHMOD "${launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}")
