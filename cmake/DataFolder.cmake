# Assemble the data folder in the build tree: the committed content of data/,
# the interface fonts from Debian's font packages, and whatever the generators
# under tools/ add (they attach their outputs to cv_data).
set(CV_FONT_MAIN /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(CV_FONT_CJK /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)
foreach(f ${CV_FONT_MAIN} ${CV_FONT_CJK})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "Font ${f} is missing: run scripts/test or scripts/run, which install it")
  endif()
endforeach()

add_custom_target(cv_data ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CV_DATA_DIR}/Defaults
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data ${CV_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CV_FONT_MAIN} ${CV_DATA_DIR}/Defaults/font.ttf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CV_FONT_CJK} ${CV_DATA_DIR}/Defaults/koreanfont.ttf
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CV_FONT_CJK} ${CV_DATA_DIR}/Defaults/arialuni.ttf
  COMMENT "Assembling the data folder"
  VERBATIM)
