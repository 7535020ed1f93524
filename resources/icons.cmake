# Icon artwork: SVG sources under icons/, rendered to PNG at build time.
#
# Channel icons 101-133 (16 x 16) become the binary resource bundle
# icons.rcc in the program folder (":/channelicons/NNN.png"). The program's
# own icons are compiled into orvantix_app (":/program/iconNNN.png").

set(icon_sources ${CMAKE_CURRENT_SOURCE_DIR}/icons)
set(icon_work ${CMAKE_CURRENT_BINARY_DIR}/icons)

if(TARGET Qt6::rcc)
  set(orvantix_rcc $<TARGET_FILE:Qt6::rcc>)
else()
  find_program(orvantix_rcc rcc PATHS /usr/lib/qt6/libexec REQUIRED)
endif()

# Renders ${svg} to ${png} at ${size} x ${size} pixels.
function(orvantix_render_icon svg png size)
  add_custom_command(OUTPUT ${png}
    COMMAND svg-render ${svg} ${png} ${size} ${size}
    DEPENDS ${svg} svg-render
    COMMENT "Rendering ${png}"
    VERBATIM)
endfunction()

# Channel icons: a generic channel, ten genres, the countries group, the
# Local sub-group, eight spare, twelve country flags.
set(channel_pngs "")
set(channel_qrc_entries "")
foreach(number RANGE 101 133)
  set(png ${icon_work}/channel/${number}.png)
  orvantix_render_icon(${icon_sources}/channel/${number}.svg ${png} 16)
  list(APPEND channel_pngs ${png})
  string(APPEND channel_qrc_entries "    <file alias=\"${number}.png\">channel/${number}.png</file>\n")
endforeach()

set(channel_qrc ${icon_work}/channelicons.qrc)
file(CONFIGURE OUTPUT ${channel_qrc} CONTENT
  "<RCC>\n  <qresource prefix=\"/channelicons\">\n${channel_qrc_entries}  </qresource>\n</RCC>\n")

set(channel_bundle ${ORVANTIX_PROGRAM_DIR}/icons.rcc)
add_custom_command(OUTPUT ${channel_bundle}
  COMMAND ${orvantix_rcc} --binary -o ${channel_bundle} ${channel_qrc}
  DEPENDS ${channel_qrc} ${channel_pngs}
  WORKING_DIRECTORY ${icon_work}
  COMMENT "Packing the channel icons into icons.rcc"
  VERBATIM)
add_custom_target(orvantix_channel_icons DEPENDS ${channel_bundle})
add_dependencies(runtime_files orvantix_channel_icons)
install(FILES ${channel_bundle} DESTINATION ${CMAKE_INSTALL_DATADIR}/orvantix)

# Program icons: application (32), catalogue and favourites tabs (16), the
# browser's toolbar buttons play, new, delete, up, down, add (24).
set(program_icon_sizes 128:32 129:16 130:16 131:24 132:24 133:24 134:24 135:24 141:24)
set(program_pngs "")
foreach(entry ${program_icon_sizes})
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 number)
  list(GET pair 1 size)
  set(png ${icon_work}/program/icon${number}.png)
  orvantix_render_icon(${icon_sources}/program/${number}.svg ${png} ${size})
  list(APPEND program_pngs ${png})
endforeach()

# qt_add_resources links the resource object into every user of the static
# library, so ":/program/..." needs no Q_INIT_RESOURCE anywhere.
qt_add_resources(orvantix_app program_icons
  PREFIX /program
  BASE ${icon_work}/program
  FILES ${program_pngs})
