# The program is not linked with the engine: it loads the library at run time, so that its window
# maps before the library and its dependencies are loaded. The build still proves that the
# headers and the library fit together, and takes the name to load from the library itself.
# The headers need nothing beyond the system include folder.

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LIBRARIES PkgConfig::MPV)
check_cxx_source_compiles([=[
#include <mpv/client.h>
#include <mpv/render.h>
int main() {
    return mpv_client_api_version() == 0 && mpv_render_context_free != nullptr;
}
]=] VEVEDOVODO_ENGINE_LINKS)
unset(CMAKE_REQUIRED_LIBRARIES)
if(NOT VEVEDOVODO_ENGINE_LINKS)
    message(FATAL_ERROR "libmpv's headers and library do not link together")
endif()

find_library(VEVEDOVODO_ENGINE_FILE NAMES mpv HINTS ${MPV_LIBRARY_DIRS} REQUIRED)
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${VEVEDOVODO_ENGINE_FILE}
                OUTPUT_VARIABLE engine_headers RESULT_VARIABLE engine_dump)
if(engine_dump EQUAL 0 AND engine_headers MATCHES "SONAME +([^\n ]+)")
    set(VEVEDOVODO_ENGINE_SONAME ${CMAKE_MATCH_1})
else()
    message(FATAL_ERROR "no SONAME found in ${VEVEDOVODO_ENGINE_FILE}")
endif()
message(STATUS "Engine library loaded at run time: ${VEVEDOVODO_ENGINE_SONAME}")
