# Copies the shipped sample files into the program directory, without
# replacing files the user has changed there.
foreach(dir Cmd Run Devices)
  file(GLOB files "${SRC}/${dir}/*")
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    if(NOT EXISTS "${DST}/${dir}/${name}")
      file(COPY ${f} DESTINATION "${DST}/${dir}")
    endif()
  endforeach()
endforeach()
