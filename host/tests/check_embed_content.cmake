# The embedder regenerates its output when a file's bytes change, even when its size and
# modification time stay the same; and leaves it alone when nothing changed.
# cmake -DEMBED=<yanhai-embed> -DWORK=<scratch folder> -P check_embed_content.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/site)
set(output ${WORK}/out.cpp)

function(embed_with content)
  file(WRITE ${WORK}/site/a.txt "${content}")
  execute_process(COMMAND touch -d "2020-01-01 00:00:00" ${WORK}/site/a.txt COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${EMBED} ${WORK}/site ${output} yanhai::test::site
                  OUTPUT_VARIABLE said COMMAND_ERROR_IS_FATAL ANY)
  set(said "${said}" PARENT_SCOPE)
endfunction()

embed_with("aaaa")
file(READ ${output} first)
embed_with("aaaa")
if(NOT said STREQUAL "")
  message(FATAL_ERROR "unchanged files were embedded again: ${said}")
endif()
embed_with("bbbb")
file(READ ${output} second)
if(first STREQUAL second)
  message(FATAL_ERROR "a file rewritten with the same size and time was not embedded again")
endif()
message(STATUS "embedder follows content")
