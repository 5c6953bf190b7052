# Installs the build into a scratch root (DESTDIR) and checks what a desktop needs: the launcher
# and the program, the menu entry, the metainfo, the manual page and the themed icons.
#   cmake -DBUILD=build -DSTAGE=/tmp/stage -DPREFIX=/usr/local -DDICT_DIR=... -DAPP_ID=... -P check_install.cmake
file(REMOVE_RECURSE ${STAGE})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
          --component program
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${out}")
endif()
set(root ${STAGE}${PREFIX})
set(expected bin/yanhai libexec/yanhai/yanhai share/applications/${APP_ID}.desktop
             share/metainfo/${APP_ID}.metainfo.xml share/man/man1/yanhai.1
             share/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(path ${expected})
  if(NOT EXISTS ${root}/${path})
    message(FATAL_ERROR "not installed: ${path}\n${out}")
  endif()
endforeach()
# The "program" component never carries the dictionary: it is packaged apart.
if(EXISTS ${STAGE}${DICT_DIR}/dict.db)
  message(FATAL_ERROR "the program component installs ${DICT_DIR}/dict.db")
endif()
file(READ ${root}/share/applications/${APP_ID}.desktop entry)
string(PREPEND entry "\n")
foreach(line "[Desktop Entry]" "Type=Application" "Name=青简文典" "Exec=${PREFIX}/bin/yanhai"
             "Icon=${APP_ID}" "Categories=Office;Dictionary;")
  string(FIND "${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry lacks \"${line}\":\n${entry}")
  endif()
endforeach()
file(READ ${root}/bin/yanhai launcher)
foreach(part "dict_dir='${DICT_DIR}'" "exec '${PREFIX}/libexec/yanhai/yanhai'")
  string(FIND "${launcher}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the launcher lacks \"${part}\":\n${launcher}")
  endif()
endforeach()
file(READ ${root}/share/metainfo/${APP_ID}.metainfo.xml metainfo)
string(FIND "${metainfo}" "<id>${APP_ID}</id>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the metainfo's id is not ${APP_ID}:\n${metainfo}")
endif()
file(REMOVE_RECURSE ${STAGE})
message(STATUS "installed: launcher, program, menu entry, metainfo, manual page, icons")
