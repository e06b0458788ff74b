# Project-wide compile flags, applied to our own targets only.
add_library(fruvia_options INTERFACE)
target_compile_options(fruvia_options INTERFACE -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor)
if(FRUVIA_WERROR)
  target_compile_options(fruvia_options INTERFACE -Werror)
endif()
if(FRUVIA_SANITIZE)
  target_compile_options(fruvia_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(fruvia_options INTERFACE -fsanitize=address,undefined)
endif()
if(FRUVIA_FUZZ)
  # Coverage feedback from every library the targets reach, not only from the targets.
  target_compile_options(fruvia_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Build-time tools run on every clean build: they are always optimised and never sanitised, so
# generating the asset tree stays quick in the sanitised dev build.
add_library(fruvia_tool_options INTERFACE)
target_compile_options(fruvia_tool_options INTERFACE -O2 -Wall -Wextra -Wno-maybe-uninitialized)

# Adds one source tree (globbed) as a static library.
function(fruvia_glob_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()
