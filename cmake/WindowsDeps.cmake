# Third-party code of the Windows build, compiled from the sources tools/fetch-windows-deps.sh
# put into YANHAI_WIN_DEPS, under the target names the Linux build gets from Debian's packages.
set(YANHAI_WIN_DEPS "" CACHE PATH "Sources fetched by tools/fetch-windows-deps.sh")
set(YANHAI_EMBED_TOOL "" CACHE FILEPATH "yanhai-embed of a native build")
set(YANHAI_NATIVE_BUILD "" CACHE PATH "The native build whose cli_test drives yanhai-cli.exe")
foreach(needed sqlite/sqlite3.c brotli/c/dec/decode.c webview2/build/native/include/WebView2.h)
  if(NOT EXISTS ${YANHAI_WIN_DEPS}/${needed})
    message(FATAL_ERROR "${YANHAI_WIN_DEPS}/${needed} is missing: run tools/fetch-windows-deps.sh")
  endif()
endforeach()
if(CMAKE_CROSSCOMPILING AND NOT EXISTS "${YANHAI_EMBED_TOOL}")
  message(FATAL_ERROR "YANHAI_EMBED_TOOL: the native yanhai-embed (build/bin/yanhai-embed) is needed")
endif()

# Everything linked statically: yanhai.exe and yanhai-cli.exe need no DLL of the compiler.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
enable_language(C)

# Third-party sources are not ours to fix: no warnings from them.
add_library(yanhai_sqlite3 STATIC ${YANHAI_WIN_DEPS}/sqlite/sqlite3.c)
target_include_directories(yanhai_sqlite3 SYSTEM PUBLIC ${YANHAI_WIN_DEPS}/sqlite)
# FTS5 backs the reverse look-up index of dict.db.
target_compile_definitions(yanhai_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_ENABLE_FTS5)
target_compile_options(yanhai_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS yanhai_sqlite3)

set(brotli ${YANHAI_WIN_DEPS}/brotli/c)
file(GLOB brotli_common ${brotli}/common/*.c)
file(GLOB brotli_dec ${brotli}/dec/*.c)
file(GLOB brotli_enc ${brotli}/enc/*.c)
add_library(yanhai_brotlidec STATIC ${brotli_common} ${brotli_dec})
add_library(yanhai_brotlienc STATIC ${brotli_enc})
foreach(lib yanhai_brotlidec yanhai_brotlienc)
  target_include_directories(${lib} SYSTEM PUBLIC ${brotli}/include)
  target_compile_options(${lib} PRIVATE -w)
endforeach()
target_link_libraries(yanhai_brotlienc PUBLIC yanhai_brotlidec)
add_library(PkgConfig::BROTLIDEC ALIAS yanhai_brotlidec)
add_library(PkgConfig::BROTLIENC ALIAS yanhai_brotlienc)

# nlohmann/json is header-only: Debian's headers, without the rest of /usr/include.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/nlohmann-include)
file(CREATE_LINK /usr/include/nlohmann ${CMAKE_BINARY_DIR}/nlohmann-include/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                           ${CMAKE_BINARY_DIR}/nlohmann-include)

# GoogleTest from the sources Debian's libgtest-dev ships.
set(gtest /usr/src/googletest/googletest)
add_library(yanhai_gtest STATIC ${gtest}/src/gtest-all.cc)
target_include_directories(yanhai_gtest SYSTEM PUBLIC ${gtest}/include PRIVATE ${gtest})
target_compile_options(yanhai_gtest PRIVATE -w)
add_library(yanhai_gtest_main STATIC ${gtest}/src/gtest_main.cc)
target_link_libraries(yanhai_gtest_main PUBLIC yanhai_gtest)
add_library(GTest::gtest ALIAS yanhai_gtest)
add_library(GTest::gtest_main ALIAS yanhai_gtest_main)

# The WebView2 SDK from NuGet: headers only; its loader DLL is loaded at run time.
set(YANHAI_WEBVIEW2_SDK ${YANHAI_WIN_DEPS}/webview2/build/native)
# WebView2.h asks for "EventToken.h", which mingw-w64 spells in lower case: a problem only where
# file names are case-sensitive, as on the Linux machine of a cross build.
set(YANHAI_WIN_COMPAT_INCLUDE "")
if(CMAKE_CROSSCOMPILING)
  set(YANHAI_WIN_COMPAT_INCLUDE ${CMAKE_BINARY_DIR}/mingw-compat)
  file(WRITE ${YANHAI_WIN_COMPAT_INCLUDE}/EventToken.h "#include <eventtoken.h>\n")
endif()

# Tests and checks run the .exe files under Wine, in a prefix of this build.
# No Mono or Gecko installers: nothing here needs them, and they would ask questions.
find_program(YANHAI_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(YANHAI_WINE)
  set(YANHAI_WINE_ENV ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml=)
  set(YANHAI_WINE_RUN ${YANHAI_WINE_ENV} ${YANHAI_WINE})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${YANHAI_WINE_RUN})
  # The prefix is made once, while building, so that no test pays for it.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/wine/system.reg
    COMMAND ${YANHAI_WINE_RUN} wineboot --init
    COMMENT "Making the Wine prefix ${CMAKE_BINARY_DIR}/wine")
  add_custom_target(wine_prefix ALL DEPENDS ${CMAKE_BINARY_DIR}/wine/system.reg)
  # Every test that runs a Windows program requires the fixture "wine": one session for all.
  set(session ${CMAKE_SOURCE_DIR}/host/tests/windows/wine-session.sh)
  add_test(NAME wine_session_start COMMAND ${YANHAI_WINE_ENV} ${session} start ${YANHAI_WINE})
  add_test(NAME wine_session_stop COMMAND ${YANHAI_WINE_ENV} ${session} stop ${YANHAI_WINE})
  set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
  set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)
endif()
