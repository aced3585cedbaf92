# The GNU Objective-C runtime ships inside GCC's own folders (libobjc-12-dev):
# ask GCC where, so that any C++ compiler can use it.
find_program(KLIPO_GCC NAMES gcc-12 gcc REQUIRED)
execute_process(COMMAND ${KLIPO_GCC} -print-file-name=libobjc.so
                OUTPUT_VARIABLE _objc_lib OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${KLIPO_GCC} -print-file-name=include
                OUTPUT_VARIABLE _gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${_objc_lib}" OR NOT EXISTS "${_gcc_include}/objc/runtime.h")
  message(FATAL_ERROR "The GNU Objective-C runtime was not found: install libobjc-12-dev")
endif()
add_library(gnu_objc INTERFACE)
target_link_libraries(gnu_objc INTERFACE "${_objc_lib}")
# Only the objc/ headers are wanted from GCC's folder, so it goes in as a
# system folder at the end of the search path.
target_include_directories(gnu_objc SYSTEM INTERFACE "${_gcc_include}/objc/..")
