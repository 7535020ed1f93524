# Desktop integration: the launcher entry, the AppStream description for
# software centres and the program icon in the hicolor icon theme. Installed
# under the prefix only; the build tree's program folder does not need them.
include(GNUInstallDirs)

set(desktop_sources ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
set(desktop_work ${CMAKE_CURRENT_BINARY_DIR}/desktop)

set(ORVANTIX_APPSTREAM_ID "example.orvantix.Orvantix" CACHE STRING "AppStream component id")
set(ORVANTIX_HOMEPAGE "https://www.orvantix.example/" CACHE STRING "Home page named in the AppStream file")
# The screenshot lives in the repository (resources/desktop); software
# centres fetch it from where the repository's files are published.
set(ORVANTIX_SOURCE_URL "https://www.orvantix.example/source/raw/main" CACHE STRING
    "Address under which the repository's files are published")
set(ORVANTIX_RELEASE_DATE "2026-12-13" CACHE STRING "Date of this release, YYYY-MM-DD")

set(desktop_screenshot resources/desktop/screenshot-main.png)
set(ORVANTIX_SCREENSHOT_URL "${ORVANTIX_SOURCE_URL}/${desktop_screenshot}")
# The size of the committed picture, read from its PNG header.
file(READ ${CMAKE_SOURCE_DIR}/${desktop_screenshot} png_header LIMIT 24 HEX)
string(SUBSTRING ${png_header} 32 8 png_width_hex)
string(SUBSTRING ${png_header} 40 8 png_height_hex)
math(EXPR ORVANTIX_SCREENSHOT_WIDTH "0x${png_width_hex}")
math(EXPR ORVANTIX_SCREENSHOT_HEIGHT "0x${png_height_hex}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${desktop_screenshot})

configure_file(${desktop_sources}/orvantix.metainfo.xml.in ${desktop_work}/orvantix.metainfo.xml @ONLY)

install(FILES ${desktop_sources}/orvantix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_work}/orvantix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The program icon: the drawing itself for the scalable folder and PNGs
# rendered from it for the fixed sizes.
set(program_icon_svg ${desktop_sources}/orvantix.svg)
install(FILES ${program_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(program_icon_pngs "")
foreach(size 16 32 48 64 128 256)
  set(png ${desktop_work}/icons/${size}x${size}/orvantix.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_work}/icons/${size}x${size}
    COMMAND svg-render ${program_icon_svg} ${png} ${size} ${size}
    DEPENDS ${program_icon_svg} svg-render
    COMMENT "Rendering the program icon at ${size} px"
    VERBATIM)
  list(APPEND program_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(program_icon_theme ALL DEPENDS ${program_icon_pngs})
