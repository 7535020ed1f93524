# The skin: SVG artwork in resources/skin rendered to the PNG files the strips
# load from the program folder (Skin, Skin/XP, Skin/Aero). Each picture is a
# template filled in with the variables set just before it, so the normal,
# pointer-over and pressed looks share one drawing.
include(GNUInstallDirs)

set(skin_template_dir ${CMAKE_CURRENT_LIST_DIR}/skin)
set(skin_svg_dir ${CMAKE_BINARY_DIR}/skin-svg)
set(skin_png_dir ${ORVANTIX_PROGRAM_DIR}/Skin)
set(skin_pngs "")

# Each picture is rendered twice from its drawing: name.png at its size and
# name@2x.png at double size for screens of device pixel ratio 1.5 and more.
macro(skin_image template name width height)
  configure_file(${skin_template_dir}/${template}.svg.in ${skin_svg_dir}/${name}.svg @ONLY)
  get_filename_component(skin_out_dir ${skin_png_dir}/${name}.png DIRECTORY)
  math(EXPR skin_width2x "${width} * 2")
  math(EXPR skin_height2x "${height} * 2")
  add_custom_command(
    OUTPUT ${skin_png_dir}/${name}.png ${skin_png_dir}/${name}@2x.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${skin_out_dir}
    COMMAND $<TARGET_FILE:svg-render> ${skin_svg_dir}/${name}.svg ${skin_png_dir}/${name}.png ${width} ${height}
    COMMAND $<TARGET_FILE:svg-render> ${skin_svg_dir}/${name}.svg ${skin_png_dir}/${name}@2x.png ${skin_width2x} ${skin_height2x}
    DEPENDS svg-render ${skin_svg_dir}/${name}.svg
    COMMENT "Rendering skin image ${name}.png and ${name}@2x.png"
    VERBATIM)
  list(APPEND skin_pngs ${skin_png_dir}/${name}.png ${skin_png_dir}/${name}@2x.png)
endmacro()

# --- Menu strip -------------------------------------------------------------
set(WIDTH 32)
set(EXTRA "")
skin_image(menu Menu1 32 20)
set(WIDTH 64)
set(EXTRA [=[<rect x="1.5" y="2.5" width="61" height="15" rx="3" fill="url(#lit)" stroke="#78b4ff" stroke-opacity="0.55" stroke-width="1"/>
  <rect x="3" y="3.5" width="58" height="6" rx="2" fill="#ffffff" fill-opacity="0.10"/>]=])
skin_image(menu Menu2 64 20)

# --- Play and pause buttons (shared by both looks) ----------------------------
set(play_glyph [=[<path d="M 21 15.5 L 21 36.5 L 38.5 26 Z"/>]=])
set(pause_glyph [=[<rect x="18.5" y="16" width="5.5" height="20" rx="1.5"/><rect x="28" y="16" width="5.5" height="20" rx="1.5"/>]=])
foreach(kind Play Pause)
  string(TOLOWER ${kind} kind_lower)
  set(GLYPH ${${kind_lower}_glyph})
  set(GLOW_COLOUR "#4f9dff")
  # normal
  set(GLOW 0)
  set(RIM_TOP "#7fb6ff")
  set(RIM_BOTTOM "#0c2f78")
  set(FACE_CENTRE "#3f8cff")
  set(FACE_EDGE "#1247b0")
  set(GLOSS 0.55)
  set(SHIFT 0)
  set(GLYPH_OPACITY 0.95)
  skin_image(button ${kind}1 52 52)
  # pointer over: brighter face and a soft blue halo
  set(GLOW 0.8)
  set(RIM_TOP "#a8d0ff")
  set(RIM_BOTTOM "#1542a0")
  set(FACE_CENTRE "#62a6ff")
  set(FACE_EDGE "#1d5fd6")
  set(GLOSS 0.65)
  set(GLYPH_OPACITY 1)
  skin_image(button ${kind}2 52 52)
  # pressed: darker, flatter, glyph pushed down
  set(GLOW 0.30)
  set(RIM_TOP "#0a2a6c")
  set(RIM_BOTTOM "#5f9cf0")
  set(FACE_CENTRE "#1d5fd0")
  set(FACE_EDGE "#0b337f")
  set(GLOSS 0.22)
  set(SHIFT 1)
  set(GLYPH_OPACITY 0.85)
  skin_image(button ${kind}3 52 52)
endforeach()

# --- Volume thumb (shared) ------------------------------------------------------
set(LIGHT "#f6f8ff")
set(DARK "#9aa6bd")
set(RING "#1a1d24")
skin_image(thumb Sound1 12 13)
set(LIGHT "#ffffff")
set(DARK "#c4d8ff")
set(RING "#5aa2ff")
skin_image(thumb Sound2 12 13)
set(LIGHT "#d7e8ff")
set(DARK "#3f86f5")
set(RING "#bcd8ff")
skin_image(thumb Sound3 12 13)

# One look of the mute button: backdrop colour and opacity, speaker colour,
# colour of the waves or cross, and a downward shift of the glyph.
macro(mute_image number backdrop backdrop_opacity glyph sign_colour shift)
  set(BACKDROP ${backdrop})
  set(BACKDROP_OPACITY ${backdrop_opacity})
  set(GLYPH ${glyph})
  set(SIGN_COLOUR ${sign_colour})
  set(SHIFT ${shift})
  skin_image(mute ${look}/Mute${state}${number} 25 25)
endmacro()

# --- The two looks of the strip: XP is opaque, Aero lets the glass through ----
set(cradle [=[<rect x="0" y="0" width="52" height="69" fill="url(#cradle)"/>]=])
set(wave_sign [=[<path d="M 15.3 9.8 Q 17.2 12.5 15.3 15.2"/><path d="M 17.8 7.6 Q 21.2 12.5 17.8 17.4"/>]=])
set(cross_sign [=[<path d="M 15.6 9.9 L 20.6 14.9"/><path d="M 20.6 9.9 L 15.6 14.9"/>]=])

foreach(look XP Aero)
  if(look STREQUAL "XP")
    set(TOP "#2f3540")
    set(TOP_OPACITY 1)
    set(MIDDLE "#1b1f26")
    set(MIDDLE_OPACITY 1)
    set(BOTTOM "#0d0f13")
    set(BOTTOM_OPACITY 1)
    set(SHEEN 0.07)
    set(EDGE_LIGHT 0.14)
    set(HALO 0)
    set(groove_opacity 1)
  else()
    set(TOP "#3a4456")
    set(TOP_OPACITY 0.62)
    set(MIDDLE "#151a24")
    set(MIDDLE_OPACITY 0.55)
    set(BOTTOM "#05070a")
    set(BOTTOM_OPACITY 0.78)
    set(SHEEN 0.16)
    set(EDGE_LIGHT 0.28)
    set(HALO 0.45)
    set(groove_opacity 0.75)
  endif()

  set(WIDTH 8)
  set(EXTRA "")
  skin_image(panel ${look}/PanelFill 8 69)
  set(WIDTH 12)
  set(EXTRA [=[<rect x="0" y="1" width="1" height="68" fill="#ffffff" fill-opacity="0.08"/>]=])
  skin_image(panel ${look}/PanelLeft 12 69)
  set(EXTRA [=[<rect x="11" y="1" width="1" height="68" fill="#000000" fill-opacity="0.35"/>]=])
  skin_image(panel ${look}/PanelRight 12 69)
  set(WIDTH 52)
  set(EXTRA ${cradle})
  skin_image(panel ${look}/PanelCenter 52 69)

  foreach(state On Off)
    if(state STREQUAL "On")
      set(SIGN ${cross_sign})
      set(normal_sign "#ff7a7a")
      set(hover_sign "#ffb0b0")
      set(pressed_sign "#d85a5a")
    else()
      set(SIGN ${wave_sign})
      set(normal_sign "#9fb0cf")
      set(hover_sign "#e6eeff")
      set(pressed_sign "#7b8fb4")
    endif()
    mute_image(1 "#7aa8ff" 0 "#9fb0cf" ${normal_sign} 0)
    mute_image(2 "#7aa8ff" 0.22 "#e6eeff" ${hover_sign} 0)
    mute_image(3 "#000000" 0.45 "#7b8fb4" ${pressed_sign} 0.5)
  endforeach()

  set(TOP "#020305")
  set(TOP_OPACITY ${groove_opacity})
  set(BOTTOM "#15181e")
  set(BOTTOM_OPACITY ${groove_opacity})
  set(EDGE "#000000")
  set(EDGE_OPACITY 0.6)
  skin_image(track ${look}/SoundFill1 70 13)
  set(TOP "#8cc2ff")
  set(TOP_OPACITY 1)
  set(BOTTOM "#2a63d6")
  set(BOTTOM_OPACITY 1)
  set(EDGE "#0b2c72")
  set(EDGE_OPACITY 0.8)
  skin_image(track ${look}/SoundFill2 70 13)
endforeach()

add_custom_target(skin_images DEPENDS ${skin_pngs})
add_dependencies(runtime_files skin_images)
install(DIRECTORY ${skin_png_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/orvantix)
