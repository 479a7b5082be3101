# Run by CPack before it builds a package from its staging directory: a Debian package holds its
# manual pages compressed as Debian compresses them, with gzip -9n (no name, no time stamp, so
# that the same pages always give the same bytes), and its changelog.Debian.gz beside the other
# documentation.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(BRANT_GZIP gzip REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$")
    execute_process(COMMAND "${BRANT_GZIP}" -9nf "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip -9n ${file} failed: ${status}")
    endif()
  endif()
  # The package's documentation folder is the one that holds its copyright file.
  if(file MATCHES "/share/doc/${CPACK_PACKAGE_NAME}/copyright$" AND CPACK_BRANT_CHANGELOG)
    get_filename_component(docdir "${file}" DIRECTORY)
    execute_process(COMMAND "${BRANT_GZIP}" -9nc "${CPACK_BRANT_CHANGELOG}"
                    OUTPUT_FILE "${docdir}/changelog.Debian.gz" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip -9n ${CPACK_BRANT_CHANGELOG} failed: ${status}")
    endif()
  endif()
endforeach()
