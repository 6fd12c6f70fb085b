# Installation and packages: `cmake --install` lays the viewer out as a desktop program
# (GNUInstallDirs), `cpack` makes a .deb of that on Linux and the zip on Windows.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VRAMVIEW_MAINTAINER "vramview maintainers <maintainers@vramview.example>"
    CACHE STRING "Name and address in the Maintainer field of the Debian package")

# The licence is the one source of the copyright line that the packages repeat.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE vramview_license)
if(NOT vramview_license MATCHES "Copyright \\(c\\) ([0-9]+) ([^\n]+)")
  message(FATAL_ERROR "LICENSE has no 'Copyright (c) YEAR HOLDER' line")
endif()
set(VRAMVIEW_COPYRIGHT "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
set(VRAMVIEW_COPYRIGHT_HOLDER "${CMAKE_MATCH_2}")

set(CPACK_PACKAGE_NAME vramview)
set(CPACK_PACKAGE_VENDOR "${VRAMVIEW_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for PlayStation GPU VRAM dumps")
# Debian shows the description as it is: lines under 80 columns, and no semicolon (a CMake
# list separator).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "vramview shows a dump of the PlayStation GPU's 1 MiB video memory (a raw\n"
  "dump, an ePSXe save state or a no$psx snapshot) exactly to the pixel in two\n"
  "windows: the whole VRAM as 15-bit colour with the selection outlined, and\n"
  "the selection decoded as 4-bit or 8-bit texture data with a palette (CLUT)\n"
  "from VRAM or a grayscale ramp, or the whole VRAM as 15-bit or packed 24-bit\n"
  "(MDEC) colour. The selection and the CLUT marker are moved with the keyboard\n"
  "or the mouse, and the window titles give their positions and byte offsets.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(vramview_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
# Directories made by the install are 0755 whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vramview_dir_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${vramview_dir_permissions})

set(vramview_icon_dir ${PROJECT_BINARY_DIR}/icons)

# The pages under docs/ that the README links, and its screenshot: both packages carry them
# beside the README, so its links lead somewhere.
file(GLOB vramview_doc_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
list(APPEND vramview_doc_pages ${PROJECT_SOURCE_DIR}/docs/screenshot.png)

if(WIN32)
  # The .exe's icon, version and manifest; the zip holds the .exe, the README and the licence.
  enable_language(RC)
  set(vramview_ico_sizes 16 20 24 32 40 48 64 256)
  string(REPLACE ";" "," ico_sizes "${vramview_ico_sizes}")
  set(VRAMVIEW_ICO ${vramview_icon_dir}/vramview.ico)
  add_custom_command(OUTPUT ${VRAMVIEW_ICO}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_icon.py
            --ico-sizes ${ico_sizes} ${vramview_icon_dir}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_icon.py
    COMMENT "Drawing the icon" VERBATIM)
  add_custom_target(vramview_icon DEPENDS ${VRAMVIEW_ICO})

  # Windows versions have four numbers; the project's missing ones are 0.
  set(version_parts)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      list(APPEND version_parts 0)
    else()
      list(APPEND version_parts ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  string(REPLACE ";" "," VRAMVIEW_VERSION_COMMAS "${version_parts}")
  string(REPLACE ";" "." VRAMVIEW_VERSION_QUAD "${version_parts}")
  set(VRAMVIEW_MANIFEST ${PROJECT_BINARY_DIR}/vramview.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/vramview.manifest.in ${VRAMVIEW_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/vramview.rc.in
                 ${PROJECT_BINARY_DIR}/vramview.rc @ONLY)
  target_sources(vramview PRIVATE ${PROJECT_BINARY_DIR}/vramview.rc)
  set_source_files_properties(${PROJECT_BINARY_DIR}/vramview.rc PROPERTIES
    OBJECT_DEPENDS "${VRAMVIEW_ICO};${VRAMVIEW_MANIFEST}")
  add_dependencies(vramview vramview_icon)

  install(TARGETS vramview RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES ${vramview_doc_pages} DESTINATION docs)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vramview-${PROJECT_VERSION}-windows-x86_64)
else()
  # The icon theme's PNGs, the compressed manual page, and what Debian asks for in the
  # package's documentation directory: copyright (the licence, machine-readable) and changelog.
  set(vramview_png_sizes 16 22 24 32 48 64 128 256)
  string(REPLACE ";" "," png_sizes "${vramview_png_sizes}")
  set(icon_pngs)
  foreach(size IN LISTS vramview_png_sizes)
    list(APPEND icon_pngs ${vramview_icon_dir}/hicolor/${size}x${size}/apps/vramview.png)
  endforeach()
  add_custom_command(OUTPUT ${icon_pngs}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_icon.py
            --png-sizes ${png_sizes} ${vramview_icon_dir}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_icon.py
    COMMENT "Drawing the icon" VERBATIM)

  # The dates in the changelog follow SOURCE_DATE_EPOCH when it is set.
  string(TIMESTAMP VRAMVIEW_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog
                 @ONLY)
  string(REGEX REPLACE "\n$" "" license_body "${vramview_license}")
  string(REGEX REPLACE "\n\n" "\n.\n" license_body "${license_body}")
  string(REPLACE "\n" "\n " license_body "${license_body}")
  file(WRITE ${PROJECT_BINARY_DIR}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: vramview\n\n"
    "Files: *\n"
    "Copyright: ${VRAMVIEW_COPYRIGHT}\n"
    "License: Expat\n"
    " ${license_body}\n")

  # gzip -n: no name or time stamp in the header, so the same page gives the same bytes.
  set(gzipped)
  foreach(source ${PROJECT_SOURCE_DIR}/docs/vramview.1 ${PROJECT_BINARY_DIR}/changelog)
    get_filename_component(name ${source} NAME)
    set(target ${PROJECT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${target}
      COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" sh ${source} ${target}
      DEPENDS ${source} VERBATIM)
    list(APPEND gzipped ${target})
  endforeach()
  add_custom_target(vramview_install_files ALL DEPENDS ${icon_pngs} ${gzipped})

  install(TARGETS vramview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_BINARY_DIR}/vramview.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/vramview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${vramview_icon_dir}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES README.md LICENSE ${PROJECT_BINARY_DIR}/copyright
          ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${vramview_doc_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VRAMVIEW_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The run-time dependencies (SDL2, the C and C++ libraries) come from dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
