# Installs the build into a scratch root (DESTDIR) and checks what a desktop needs: the program,
# the menu entry and the themed icon.
#   cmake -DBUILD=build -DSTAGE=/tmp/stage -DPREFIX=/usr/local -DDICT_DIR=... -DAPP_ID=... -P check_install.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${out}")
endif()
set(root ${STAGE}${PREFIX})
foreach(path bin/yanhai share/applications/${APP_ID}.desktop
             share/icons/hicolor/256x256/apps/${APP_ID}.png)
  if(NOT EXISTS ${root}/${path})
    message(FATAL_ERROR "not installed: ${path}\n${out}")
  endif()
endforeach()
if(NOT IS_DIRECTORY ${STAGE}${DICT_DIR})
  message(FATAL_ERROR "the working folder of the menu entry, ${DICT_DIR}, is not installed")
endif()
file(READ ${root}/share/applications/${APP_ID}.desktop entry)
string(PREPEND entry "\n")
foreach(line "[Desktop Entry]" "Type=Application" "Name=青简文典" "Exec=${PREFIX}/bin/yanhai"
             "Path=${DICT_DIR}" "Icon=${APP_ID}" "Categories=Office;Dictionary;Education;")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry lacks \"${line}\":\n${entry}")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
message(STATUS "installed: program, menu entry, icon")
