# Each folder under src/ is one static library, orvantix_<folder>. A folder
# names the folders it builds on (USES); it links their libraries and may
# include their headers, and nothing else of src/. The table of who uses whom
# is written to the build folder, where the `layers` test checks every
# #include against it.
function(orvantix_library folder)
  cmake_parse_arguments(ARG "" "" "USES;LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(orvantix_${folder} STATIC ${sources})
  target_include_directories(orvantix_${folder} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  foreach(used ${ARG_USES})
    target_link_libraries(orvantix_${folder} PUBLIC orvantix_${used})
  endforeach()
  target_link_libraries(orvantix_${folder} PUBLIC ${ARG_LINKS})
  orvantix_layer(src/${folder} ${folder} ${ARG_USES})
endfunction()

# Records that the sources in `path` may include `own` and the `uses` folders.
function(orvantix_layer path)
  string(REPLACE ";" " " allowed "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY ORVANTIX_LAYERS "${path}: ${allowed}")
endfunction()

function(orvantix_write_layer_table file)
  get_property(layers GLOBAL PROPERTY ORVANTIX_LAYERS)
  list(JOIN layers "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()
