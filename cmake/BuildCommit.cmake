# Writes OUTPUT with the commit the tree was built from (git describe), and
# rewrites it only when that changed, so an unchanged tree rebuilds nothing.
# Run at every build: a commit made after configuring still shows.
execute_process(COMMAND git -C ${SOURCE_DIR} describe --always --dirty --abbrev=10
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR commit STREQUAL "")
    set(commit "unknown")
endif()
set(text "#define ZENTRIK_BUILD_COMMIT \"${commit}\"\n")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
endif()
