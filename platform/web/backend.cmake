# The web backend: the program as WebAssembly with Emscripten's JavaScript
# loader, both inside a page of our own that is the whole static site.
# Exceptions are caught as on the desktop; Asyncify lets a question box wait
# for its answer inside the program's code while the browser goes on.
fibre_add_platform(web)
target_compile_options(fibre_platform_web PUBLIC -fexceptions)
target_link_options(fibre_platform_web PUBLIC -fexceptions)

set(FIBRE_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE INTERNAL "the static site the web build writes")

# The icons travel with every first visit: resources/palette.py makes them
# palette images with these two.
fibre_find_tools(missing pngquant:pngquant zopflipng:zopfli)
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "The web app's icons need ${missing}: install them (sh tools/setup.sh)")
endif()

function(fibre_backend_executable target)
  # The site goes into FIBRE_SITE_DIR, or for a program of the tests' own
  # into the folder given after the target.
  set(site ${FIBRE_SITE_DIR})
  if(ARGC GREATER 1)
    set(site ${ARGV1})
  endif()
  # The page's side of the backend is library.js (web_* there, and
  # ASYNCIFY_IMPORTS those that wait), with the class names of classes.json
  # as CLASSES, written as a library of its own, so that the page's sheet,
  # its code and the tests' reader of it take them from that one file.
  set(web ${PROJECT_SOURCE_DIR}/platform/web)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/web)
  file(READ ${web}/classes.json classes)
  file(CONFIGURE OUTPUT ${gen}/classes.js
       CONTENT "// Written by the build from classes.json.\nmergeInto(LibraryManager.library, { $CLASSES: @classes@ });\n"
       @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web}/classes.json)
  # The main window's markup, made from the window description by the one
  # maker of it (resources/window.py), which writes it into the page too:
  # the loader carries it for a page of another release, as $fibreWindows.
  set(res ${PROJECT_SOURCE_DIR}/resources)
  add_custom_command(
      OUTPUT ${gen}/window.js
      COMMAND ${FIBRE_PYTHON} ${res}/window.py ${res}/unit1.form ${gen}/window.js
      DEPENDS ${res}/window.py ${res}/formc.py ${res}/unit1.form ${web}/classes.json
      COMMENT "Writing the loader's copy of the main window"
      VERBATIM)
  add_custom_target(${target}_web_window DEPENDS ${gen}/window.js)
  add_dependencies(${target} ${target}_web_window)
  # Small rather than fast: the page downloads it. Nothing but a browser's
  # main thread runs it, with no file system, no eval and a small heap that
  # grows. The loader and the module are files of their own beside the
  # page, which paints the window before either has come: the module is
  # compiled as it streams in, off the main thread, while the page shows.
  # Asyncify would instrument every function that calls through a try block
  # (each such call goes through JavaScript); never-waits.txt names those
  # that are never on the stack while the program waits (reading the window
  # description, making the controls), which leaves the module a quarter
  # smaller and the code that runs before the first paint quicker to compile.
  # The exports keep their names (-lexports.js, whose own function is never
  # linked in), by which library.js calls some of them past Asyncify's
  # wrapper.
  target_compile_options(${target} PRIVATE -Oz)
  target_link_options(${target} PRIVATE
      -Oz -sASYNCIFY -sENVIRONMENT=web -sFILESYSTEM=0 -sMALLOC=emmalloc -sDYNAMIC_EXECUTION=0
      -sINITIAL_MEMORY=1MB -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=128KB -sASYNCIFY_STACK_SIZE=16384 -sTEXTDECODER=2
      -sASYNCIFY_REMOVE=@${PROJECT_SOURCE_DIR}/platform/web/never-waits.txt
      -sASYNCIFY_IMPORTS=web_next_event,web_box_run -lexports.js
      --js-library=${gen}/classes.js --js-library=${gen}/window.js --js-library=${web}/library.js)
  # Debian's emscripten runs its JavaScript optimiser under whichever node
  # is first on PATH, which finds Debian's acorn only through NODE_PATH.
  set_target_properties(${target} PROPERTIES
      CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
  # Emscripten's own HTML output cannot be used (its minifier fails here):
  # the site is our page with the window drawn into it from the window
  # description, beside the loader and the module, the manifest, the icons
  # (drawn as the others are, then made palette images) and the worker.
  configure_file(${web}/index.html ${gen}/index.html @ONLY)
  configure_file(${web}/fibreid.webmanifest.in ${gen}/fibreid.webmanifest @ONLY)
  add_custom_command(
      OUTPUT ${gen}/icons.stamp
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${gen}/icons
      COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/resources/mkicon.py --web ${gen}/icons
      COMMAND ${FIBRE_PYTHON} ${PROJECT_SOURCE_DIR}/resources/palette.py ${FIBRE_PNGQUANT} ${FIBRE_ZOPFLIPNG}
              ${gen}/icons
      COMMAND ${CMAKE_COMMAND} -E touch ${gen}/icons.stamp
      DEPENDS ${PROJECT_SOURCE_DIR}/resources/mkicon.py ${PROJECT_SOURCE_DIR}/resources/palette.py
      COMMENT "Drawing the web app's icons"
      VERBATIM)
  add_custom_target(${target}_web_icons DEPENDS ${gen}/icons.stamp)
  add_dependencies(${target} ${target}_web_icons)
  add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${FIBRE_PYTHON} ${res}/site.py ${gen}/index.html ${res}/unit1.form
              $<TARGET_FILE:${target}>
              $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.wasm ${gen}/fibreid.webmanifest
              ${web}/sw.js ${gen}/icons ${PROJECT_VERSION} ${site}
      COMMENT "Writing the site into ${site}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
      ${gen}/index.html ${gen}/fibreid.webmanifest ${gen}/icons.stamp ${res}/site.py ${res}/window.py ${web}/sw.js
      ${res}/unit1.form ${res}/formc.py ${web}/classes.json ${web}/never-waits.txt ${web}/library.js
      ${gen}/classes.js ${gen}/window.js)
endfunction()
