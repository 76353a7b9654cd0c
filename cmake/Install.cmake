# What `cmake --install` and `cpack` deliver. The programs and the card library stand together in a folder of their
# own, as they do in the build: Modrex finds Lumo beside itself, and both load libkardeo.so and any converter plug-in
# from there. bin/ holds links to the programs.

include(GNUInstallDirs)
set(TARVEX_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/tarvex)
if(CMAKE_INSTALL_LIBDIR MATCHES "^lib/")
    # Debian's multiarch folder is for shared libraries that others link; the programs' own folder is lib/tarvex.
    set(TARVEX_INSTALL_FOLDER lib/tarvex)
endif()

# module-sim and make-card let a user try Modrex without a module or a card, as its guide shows. Each program has a
# link in bin/ and a manual page.
set(TARVEX_PROGRAMS Lumo Modrex module-sim make-card)
set_target_properties(${TARVEX_PROGRAMS} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${TARVEX_PROGRAMS} kardeo
    RUNTIME DESTINATION ${TARVEX_INSTALL_FOLDER}
    LIBRARY DESTINATION ${TARVEX_INSTALL_FOLDER})
# The crash tracer's names for Modrex's code, since the packaged program is stripped.
install(FILES $<TARGET_FILE:Modrex>.map DESTINATION ${TARVEX_INSTALL_FOLDER})

# Relative links, made once in the build tree, are copied as links, so they hold wherever the tree is unpacked.
cmake_path(RELATIVE_PATH TARVEX_INSTALL_FOLDER BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE to_folder)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links)
foreach(program IN LISTS TARVEX_PROGRAMS)
    file(CREATE_LINK ${to_folder}/${program} ${CMAKE_BINARY_DIR}/install_links/${program} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/install_links/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(TARVEX_DOC_FOLDER ${CMAKE_INSTALL_DATADIR}/doc/tarvex)
install(FILES ${packaging}/tarvex-lumo.desktop ${packaging}/tarvex-modrex.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/example.tarvex.lumo.metainfo.xml ${packaging}/example.tarvex.modrex.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Lumo's entry names the type of table files, which file managers learn from here.
install(FILES ${packaging}/tarvex-lumo-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME tarvex-lumo.xml)
foreach(icon tarvex-lumo tarvex-modrex)
    install(FILES ${packaging}/icons/${icon}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 48 256)
        install(FILES ${packaging}/icons/${icon}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${icon}.png)
    endforeach()
endforeach()
install(FILES README.md docs/lumo-guide.md docs/modrex-guide.md DESTINATION ${TARVEX_DOC_FOLDER})
install(DIRECTORY samples/ DESTINATION ${TARVEX_DOC_FOLDER}/samples)

# The package's maintainer, for its control file, its changelog and its copyright file.
set(TARVEX_MAINTAINER "The Tarvex authors <authors@tarvex.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://tarvex.example/)

# The licence, as the machine-readable copyright file holds it: each line indented, an empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " TARVEX_LICENCE_TEXT " ${licence}")
configure_file(${packaging}/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${TARVEX_DOC_FOLDER})

# The manual pages and the changelog, packed as Debian wants them: the most that gzip can, without a name or time, so
# that the same sources make the same package.
configure_file(${packaging}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(packed)
function(tarvex_pack_file source packed_file)
    add_custom_command(OUTPUT ${packed_file}
        COMMAND gzip -9nc ${source} > ${packed_file}
        DEPENDS ${source}
        VERBATIM)
    set(packed ${packed} ${packed_file} PARENT_SCOPE)
endfunction()
tarvex_pack_file(${CMAKE_BINARY_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${TARVEX_DOC_FOLDER})
foreach(program IN LISTS TARVEX_PROGRAMS)
    tarvex_pack_file(${PROJECT_SOURCE_DIR}/docs/man/${program}.1 ${CMAKE_BINARY_DIR}/packaging/${program}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# Everything that the install rules take, so that scripts/package builds no more than that.
add_custom_target(installed ALL DEPENDS ${packed})
add_dependencies(installed ${TARVEX_PROGRAMS} kardeo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tarvex)
set(CPACK_PACKAGE_CONTACT "${TARVEX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARVEX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Collect, show, graph and print datalogger data")
# The summary comes first by itself; the lines of the long description stay within 80 columns.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Modrex collects measurements from datalogger storage modules over a serial\n"
    "line and from memory-card images. Lumo shows data files of any size while\n"
    "they grow, graphs their columns against time, and previews and prints them.\n"
    "\n"
    "module-sim and make-card stand in for a storage module and a memory card,\n"
    "so that Modrex can be tried without either.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The platform plug-ins are loaded, not linked, so dpkg-shlibdeps cannot see them; it finds the rest.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageDepends.cmake)
set(CPACK_TARVEX_BINARY_FOLDER ${CMAKE_BINARY_DIR}/bin)
set(CPACK_TARVEX_BINARIES ${TARVEX_PROGRAMS} libkardeo.so)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
include(CPack)
