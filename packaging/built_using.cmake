# Run by cpack after it has made the package (CPACK_POST_BUILD_SCRIPTS): writes the Built-Using
# field, which CPack's own control file lacks, into each package it made. Each is unpacked, given
# the field and built again; the files keep the modes that the installation gave them, whatever
# the umask of the unpacking, and root as their owner.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  # The field joins the paragraph, which a blank line after it would end.
  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX REPLACE "\n+$" "" control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}\nBuilt-Using: ${CPACK_CHECKERS_BUILT_USING}\n")
  execute_process(COMMAND find "${tree}" -type d -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find "${tree}" -type f -perm -u+x -exec chmod 0755 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find "${tree}" -type f ! -perm -u+x -exec chmod 0644 {} +
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${package}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
