# Compiles yanhai.rc with the MinGW resource compiler and checks what the .res holds.
#   cmake -DWINDRES=... -DRC=yanhai.rc -DICO=oracle.ico -DOUT=yanhai.res -P check_resources.cmake
# The host C preprocessor stands in for the MinGW one, which Debian ships separately.
get_filename_component(rc_dir ${RC} DIRECTORY)
execute_process(
  COMMAND ${WINDRES} --preprocessor=cpp -I ${rc_dir} -O res -i ${RC} -o ${OUT}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres failed on ${RC}: ${errors}")
endif()
execute_process(
  COMMAND ${WINDRES} -J res -O rc -i ${OUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres cannot read back ${OUT}: ${errors}")
endif()

function(expect pattern what)
  if(NOT listing MATCHES "${pattern}")
    message(FATAL_ERROR "${OUT}: ${what} is missing\n${listing}")
  endif()
endfunction()
# An icon group of six 32-bit images, among them the 32 x 32 one of ICO.
expect("Has 6 elements" "the six-image icon group")
expect("\"\\\\040\\\\040\\\\000\\\\000\", 1, 32," "the 32 x 32, 32-bit icon image")
foreach(field FileDescription ProductName)
  expect("VALUE \"${field}\", \"yanhai\"" "${field} yanhai")
endforeach()
foreach(field FileVersion ProductVersion)
  expect("VALUE \"${field}\", \"0.0.0\"" "${field} 0.0.0")
endforeach()
expect("1 24 " "the manifest resource")

# The manifest and the icon bytes are stored verbatim.
file(READ ${OUT} res HEX)
file(READ ${rc_dir}/yanhai.exe.manifest manifest)
string(HEX "${manifest}" manifest_hex)
string(FIND "${res}" "${manifest_hex}" at)
if(at EQUAL -1 OR NOT manifest MATCHES "Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"")
  message(FATAL_ERROR "${OUT}: the common-controls 6.0 manifest is not stored")
endif()
file(READ ${ICO} ico HEX)
string(SUBSTRING "${ico}" 44 512 image_start)  # past the 6-byte header and the 16-byte entry
string(FIND "${res}" "${image_start}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${OUT}: the image of ${ICO} is not stored")
endif()
message(STATUS "${OUT}: icon, version record and manifest present")
