# Checks that the development server's address is compiled into the app exactly when the build
# is a development build: a release build can never load the page from it.
#   cmake -DAPP=build/bin/yanhai -DDEV=ON|OFF -DDEV_URL=http://localhost:1420/ -P check_dev_address.cmake
file(STRINGS ${APP} found REGEX "${DEV_URL}")
if(DEV AND NOT found)
  message(FATAL_ERROR "a development build without the development server's address")
elseif(NOT DEV AND found)
  message(FATAL_ERROR "a release build holds the development server's address: ${found}")
endif()
message(STATUS "development address present: ${DEV}")
