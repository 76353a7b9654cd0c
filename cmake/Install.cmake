# What `cmake --install` and `cpack` deliver. The programs and the card library stand together in a folder of their
# own, as they do in the build: Modrex finds Lumo beside itself, and both load libkardeo.so and any converter plug-in
# from there. bin/ holds links to the programs.

include(GNUInstallDirs)
set(TARVEX_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/tarvex)
if(CMAKE_INSTALL_LIBDIR MATCHES "^lib/")
    # Debian's multiarch folder is for shared libraries that others link; the programs' own folder is lib/tarvex.
    set(TARVEX_INSTALL_FOLDER lib/tarvex)
endif()

# module-sim and make-card let a user try Modrex without a module or a card, as its guide shows.
set_target_properties(Lumo Modrex module-sim make-card PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS Lumo Modrex kardeo module-sim make-card
    RUNTIME DESTINATION ${TARVEX_INSTALL_FOLDER}
    LIBRARY DESTINATION ${TARVEX_INSTALL_FOLDER})
# The crash tracer's names for Modrex's code, since the packaged program is stripped.
install(FILES $<TARGET_FILE:Modrex>.map DESTINATION ${TARVEX_INSTALL_FOLDER})

# Relative links, made once in the build tree, are copied as links, so they hold wherever the tree is unpacked.
cmake_path(RELATIVE_PATH TARVEX_INSTALL_FOLDER BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE to_folder)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install_links)
foreach(program Lumo Modrex module-sim make-card)
    file(CREATE_LINK ${to_folder}/${program} ${CMAKE_BINARY_DIR}/install_links/${program} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/install_links/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(TARVEX_DOC_FOLDER ${CMAKE_INSTALL_DATADIR}/doc/tarvex)
install(FILES ${packaging}/tarvex-lumo.desktop ${packaging}/tarvex-modrex.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(icon tarvex-lumo tarvex-modrex)
    install(FILES ${packaging}/icons/${icon}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size 48 256)
        install(FILES ${packaging}/icons/${icon}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${icon}.png)
    endforeach()
endforeach()
install(FILES README.md docs/lumo-guide.md docs/modrex-guide.md DESTINATION ${TARVEX_DOC_FOLDER})
install(DIRECTORY samples/ DESTINATION ${TARVEX_DOC_FOLDER}/samples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tarvex)
set(CPACK_PACKAGE_CONTACT "Tarvex <https://tarvex.example/>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Collect, show, graph and print datalogger data")
set(CPACK_PACKAGE_DESCRIPTION "Modrex collects measurements from datalogger storage modules over a serial line and \
from memory-card images. Lumo shows data files of any size while they grow, graphs their columns against time, and \
previews and prints them.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://tarvex.example/)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plug-ins are loaded, not linked, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
include(CPack)
