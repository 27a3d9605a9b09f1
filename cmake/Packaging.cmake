# Install rules and packages (CPack). Windows: a zip holding Zorvane.exe, zorvane-cli.exe,
# README.txt and LICENSE.txt side by side. Elsewhere: zorvane-cli with its man page, copyright
# and changelog in the usual places, as a Debian package and a .tar.gz.
# Debian needs a maintainer address; the project has none of its own yet, so this one is reserved.
set(ZORVANE_MAINTAINER "the Zorvane developers <zorvane@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(packaging ${PROJECT_BINARY_DIR}/packaging)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(arch x64)
  else()
    set(arch x86)
  endif()
  # Plain-text files for Notepad: Windows line ends.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${packaging}/README.txt
    @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${packaging}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS Zorvane zorvane-cli RUNTIME DESTINATION .)
  install(FILES ${packaging}/README.txt ${packaging}/LICENSE.txt DESTINATION .)

  set(CPACK_PACKAGE_NAME Zorvane)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Zorvane-${PROJECT_VERSION}-windows-${arch})
  # The zip opens on the four files: Explorer's "Extract All" makes the folder.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  include(GNUInstallDirs)
  find_program(ZORVANE_GZIP gzip REQUIRED)
  set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zorvane-cli)

  # Man page and changelog compressed as Debian wants them: gzip -9, no name or time stored.
  # The changelog's date is the release's (SOURCE_DATE_EPOCH when set).
  string(TIMESTAMP ZORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  add_custom_command(
    OUTPUT ${packaging}/zorvane-cli.1
    COMMAND zorvane-man ${PROJECT_SOURCE_DIR}/docs/zorvane-cli.1.in ${packaging}/zorvane-cli.1
            ${PROJECT_VERSION}
    DEPENDS zorvane-man ${PROJECT_SOURCE_DIR}/docs/zorvane-cli.1.in
    VERBATIM)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${packaging}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${packaging}/zorvane-cli.1.gz ${packaging}/changelog.gz
    COMMAND ${ZORVANE_GZIP} -9nkf ${packaging}/zorvane-cli.1 ${packaging}/changelog
    DEPENDS ${packaging}/zorvane-cli.1 ${packaging}/changelog
    VERBATIM)
  add_custom_target(zorvane-cli-docs ALL
    DEPENDS ${packaging}/zorvane-cli.1.gz ${packaging}/changelog.gz)

  install(TARGETS zorvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaging}/zorvane-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${packaging}/changelog.gz
    DESTINATION ${docdir})

  set(CPACK_PACKAGE_NAME zorvane-cli)
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME zorvane-cli-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename JPEG photos after the date in their EXIF data")
  string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "zorvane-cli renames the JPEG photos of a folder after the moment each was"
    "taken, as recorded in its EXIF data: YYYY-MM-DD HH-MM-SS[ text].jpg. It reads"
    "the EXIF data itself and only reads the photos; a rename never replaces a file"
    "and never moves a photo out of its folder."
    ""
    "It can name photos by the date taken, modified or digitized, number the photos"
    "of a burst, go on past a bad photo or rename nothing unless all can be renamed,"
    "show the plan first, and record a run so that it can be undone, even after a"
    "crash. It is the console tool of Zorvane, a small Windows program.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZORVANE_MAINTAINER})
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)
