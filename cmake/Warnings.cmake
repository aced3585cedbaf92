# Warnings are errors in the project's own code.
add_library(klipo_warnings INTERFACE)
target_compile_options(klipo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wformat=2 -Werror)
