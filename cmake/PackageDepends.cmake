# Read by cpack before it makes the package: the package's dependencies, worked out by dpkg-shlibdeps from the
# programs and the card library as they were built.
#
# CPack could work them out itself, but then it also calls ldconfig from maintainer scripts for any library below
# /usr/lib. The card library lies in the programs' own folder, which they find by their run path and the linker's
# cache never holds, so the package goes without maintainer scripts.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
set(binaries)
foreach(file IN LISTS CPACK_TARVEX_BINARIES)
    list(APPEND binaries ${CPACK_TARVEX_BINARY_FOLDER}/${file})
endforeach()
# dpkg-shlibdeps wants to stand in a source tree.
set(work ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
execute_process(COMMAND env LC_ALL=C dpkg-shlibdeps -l${CPACK_TARVEX_BINARY_FOLDER} -O ${binaries}
    WORKING_DIRECTORY ${work}
    RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE complaints)
if(NOT status EQUAL 0 OR NOT found MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps could not tell what the package depends on:\n${complaints}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
message(STATUS "The package depends on ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
