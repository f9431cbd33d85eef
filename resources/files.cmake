# The program's resources, as paths under resources/; the program finds each under ":/" by the
# same path. One list for the program and for the test that leaves an image out.
set(MORVANTA_RESOURCE_FILES
  images/ABOUT.bmp
  images/BLOCK0.bmp
  images/BLOCK1.bmp
  images/BLOCK2.bmp
  images/BLOCK3.bmp
  images/BLOCK4.bmp
  images/BLOCK5.bmp
  images/BLOCK6.bmp
  images/BLOCK7.bmp
  images/BLOCK8.bmp
  images/DIALOG.bmp
  images/MAIN.bmp
  images/NUMBER0.bmp
  images/NUMBER1.bmp
  images/NUMBER2.bmp
  images/NUMBER3.bmp
  images/NUMBER4.bmp
  images/NUMBER5.bmp
  images/NUMBER6.bmp
  images/NUMBER7.bmp
  images/NUMBER8.bmp
  images/NUMBER9.bmp
  images/SCORES.bmp
  icons/MAINICON.ico
  icons/morvanta-16.png
  icons/morvanta-24.png
  icons/morvanta-32.png
  icons/morvanta-48.png
  icons/morvanta-64.png
  icons/morvanta-128.png
  icons/morvanta-256.png
  help/morvanta.html
)

# Adds the files (paths under resources/) to target as the resource set name, each at ":/<path>".
# Stored uncompressed: the images are then read in place, with nothing to inflate at start.
function(morvanta_add_resources target name)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/resources/ OUTPUT_VARIABLE files)
  qt_add_resources(${target} ${name} PREFIX / BASE ${PROJECT_SOURCE_DIR}/resources FILES ${files}
    OPTIONS --no-compress)
endfunction()
