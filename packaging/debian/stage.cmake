# Run by cpack on the staged files, before the Debian package is made of them: what Debian's
# policy asks of a package beyond what `cmake --install` gives. The programs of a package in
# the games section go to /usr/games (the deleter still finds its interpreter in
# ../libexec/talvek), the manual pages are compressed, and the documentation folder gets the
# copyright file, made from LICENSE, and the changelog; every file and folder gets its mode.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/talvek-pbem")
set(debian "${CPACK_TK_SOURCE_DIR}/packaging/debian")

file(GLOB programs "${usr}/bin/*")
file(MAKE_DIRECTORY "${usr}/games")
foreach(program IN LISTS programs)
  get_filename_component(name "${program}" NAME)
  file(RENAME "${program}" "${usr}/games/${name}")
endforeach()
file(REMOVE_RECURSE "${usr}/bin")

# gzip -9n: the best compression, and no name or time stamp, so the bytes depend on the text.
function(tk_compress file)
  execute_process(COMMAND "${CPACK_TK_GZIP}" -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endfunction()
file(GLOB pages "${usr}/share/man/man6/*.6")
foreach(page IN LISTS pages)
  tk_compress("${page}")
endforeach()

# The license text of the copyright file is LICENSE's, after its own title and copyright
# lines, each line indented by one blank and an empty line written as " .".
configure_file("${debian}/copyright.in" "${doc}/copyright" @ONLY)
file(READ "${CPACK_TK_SOURCE_DIR}/LICENSE" license)
string(FIND "${license}" "Permission is hereby granted" start)
if(start LESS 0)
  message(FATAL_ERROR "LICENSE holds no MIT license text to put into the copyright file")
endif()
string(SUBSTRING "${license}" ${start} -1 text)
string(STRIP "${text}" text)
string(REPLACE "\n" "\n " text "${text}")
string(REPLACE "\n \n" "\n .\n" text " ${text}\n")
file(APPEND "${doc}/copyright" "${text}")

configure_file("${debian}/changelog.in" "${doc}/changelog" @ONLY)
tk_compress("${doc}/changelog")

# Every mode set here, whatever the source tree's files had (a tree unpacked from `git archive`
# has 0664) and whatever the umask was: the programs 0755, the other files 0644, the folders
# 0755.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${path}" OR path MATCHES "/(games|libexec/talvek)/[^/]+$")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
