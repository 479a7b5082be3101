# The files Debian wants beside a package's documentation: `copyright`, in the machine-readable
# format, made from LICENSE so that the two always agree, and `changelog.Debian`, which CPack's
# pre-build script compresses into the package. Included by the top-level CMakeLists.txt after
# CPACK_PACKAGE_CONTACT is set.
set(BRANT_DEBIAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/debian)

# LICENSE: a title line, the copyright line, then the licence text from "Permission" on.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE BRANT_LICENSE)
if(NOT BRANT_LICENSE MATCHES "Copyright \\(c\\) ([^\n]*)")
  message(FATAL_ERROR "LICENSE holds no copyright line")
endif()
set(BRANT_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${BRANT_LICENSE}" "Permission is hereby granted" BRANT_TEXT_AT)
string(SUBSTRING "${BRANT_LICENSE}" ${BRANT_TEXT_AT} -1 BRANT_LICENSE_BODY)
string(STRIP "${BRANT_LICENSE_BODY}" BRANT_LICENSE_BODY)
# Each line indented by one blank, each empty line written as " .".
string(REPLACE "\n\n" "\n.\n" BRANT_LICENSE_BODY "${BRANT_LICENSE_BODY}")
string(REPLACE "\n" "\n " BRANT_LICENSE_BODY " ${BRANT_LICENSE_BODY}")

file(WRITE ${BRANT_DEBIAN_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${BRANT_COPYRIGHT}
License: Expat
${BRANT_LICENSE_BODY}
")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog.in ${BRANT_DEBIAN_DIR}/changelog.Debian @ONLY)
set(CPACK_BRANT_CHANGELOG ${BRANT_DEBIAN_DIR}/changelog.Debian)
