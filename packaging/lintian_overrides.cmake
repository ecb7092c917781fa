# Run at install time. Installs <overrides> as <destination>/<package>, or <static_overrides>
# when one of <program>... is statically linked as lintian sees it: an executable that is not
# position independent and needs no shared library. Reading the programs themselves keeps this
# right however the build came to link them.
function(install_lintian_overrides readelf overrides static_overrides destination package)
  foreach(program IN LISTS ARGN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${readelf} --file-header --dynamic ${program}
      OUTPUT_VARIABLE elf RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${readelf} cannot read ${program}")
    endif()
    if(elf MATCHES "Type: +EXEC " AND NOT elf MATCHES "\\(NEEDED\\)")
      set(overrides ${static_overrides})
      break()
    endif()
  endforeach()
  file(INSTALL ${overrides} DESTINATION ${destination} RENAME ${package}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
