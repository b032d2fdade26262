# The folders the installation puts files in, made before any file is
# installed: each one that is not there yet, and each missing folder above it,
# is made 0755, so that everyone can reach the programs, icons and pages
# whatever the umask of whoever installs or packages them. (install() gives
# files 0644 and programs 0755 itself, umask or not, but asks mkdir for
# folders, and a umask of 077 makes those 0700.) Without DESTDIR, folders that
# were already there keep their own modes: they are someone else's, such as a
# shared /usr/local or a private ~/.local/share. Under DESTDIR (a package's
# staging tree, which cpack makes before installing into it) the whole tree is
# the installation's own, and every folder on the way is opened too.
#
# Included before anything declares an install rule, so this one runs first.
include(GNUInstallDirs)

# The icon's sizes decide its folders.
set(TILVERA_ICON_SIZES 48 128 256)

set(tilvera_install_folders
    ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATAROOTDIR}/applications
    ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/man6 ${CMAKE_INSTALL_DOCDIR})
foreach(size ${TILVERA_ICON_SIZES})
  list(APPEND tilvera_install_folders ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

install(CODE "set(tilvera_install_folders \"${tilvera_install_folders}\")")
install(
  CODE [[
  # The installation script runs without the project's policies.
  cmake_policy(PUSH)
  cmake_policy(VERSION 3.25)
  # A ";" in a path would split it in CMake's lists: made the usual way then.
  if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES ";")
    message(WARNING "a ';' in the installation's path: its folders get the umask's modes")
  else()
    set(staged)
    foreach(folder IN LISTS tilvera_install_folders)
      if(NOT IS_ABSOLUTE "${folder}")
        set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
      endif()
      cmake_path(NORMAL_PATH folder)
      # Up to the root, the missing folders first, then under DESTDIR the rest.
      set(missing)
      while(TRUE)
        if(NOT EXISTS "$ENV{DESTDIR}${folder}")
          list(PREPEND missing "$ENV{DESTDIR}${folder}")
        elseif(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
          list(APPEND staged "$ENV{DESTDIR}${folder}")
        else()
          break()
        endif()
        if(folder STREQUAL "/")
          break()
        endif()
        cmake_path(GET folder PARENT_PATH folder)
      endwhile()
      foreach(made IN LISTS missing)
        file(MAKE_DIRECTORY "${made}")
        file(CHMOD "${made}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      endforeach()
    endforeach()
    if(staged)
      list(REMOVE_DUPLICATES staged)
      execute_process(COMMAND chmod go+rx -- ${staged})
    endif()
  endif()
  cmake_policy(POP)
]])
