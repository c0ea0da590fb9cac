# Run by CPack on the staged packages before it builds them: every man page
# is compressed with gzip -9n (no name or time stamp in the archive).
file(GLOB_RECURSE qy_pages "${CPACK_TEMPORARY_DIRECTORY}/*.1" "${CPACK_TEMPORARY_DIRECTORY}/*.5" "${CPACK_TEMPORARY_DIRECTORY}/*.8")
list(FILTER qy_pages INCLUDE REGEX "/share/man/man[1-9]/")
foreach(page ${qy_pages})
  execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE qy_status)
  if(NOT qy_status EQUAL 0)
    message(FATAL_ERROR "${page}: cannot be compressed")
  endif()
endforeach()
