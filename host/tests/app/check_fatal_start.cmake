# Starts the app where no window can be created (no display) and checks the fatal stop: the
# fixed message on standard error and a non-zero exit status.
#   cmake -DAPP=build/bin/yanhai -P check_fatal_start.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY GDK_BACKEND=x11 ${APP}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
if(status EQUAL 0)
  message(FATAL_ERROR "the app exited with status 0 without a display")
endif()
if(NOT err MATCHES "yanhai: an error occurred while running the application: cannot open the display")
  message(FATAL_ERROR "unexpected standard error (status ${status}):\n${err}")
endif()
message(STATUS "fatal start: status ${status}")
