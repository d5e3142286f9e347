# The sources of each layer, shared by the program's build and the Win32
# test build (tests/windows). `system` picks the platform's own folder:
# linux or windows. Every source of a layer's folders belongs to it, so a new
# file needs no edit here.
function(quillmere_layer_sources layer system out)
  get_filename_component(root "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
  if(layer STREQUAL "platform")
    set(patterns "src/platform/*.cpp" "src/platform/${system}/*.cpp")
  elseif(layer STREQUAL "host")
    set(patterns "src/host/*.cpp")
  elseif(layer STREQUAL "host_gtk")
    set(patterns "src/host/gtk/*.cpp")
  elseif(layer STREQUAL "commands")
    set(patterns "src/commands/*.cpp" "src/commands/${system}/*.cpp")
  elseif(layer STREQUAL "app")
    set(patterns "src/lib/*.cpp" "config/*.cpp")
  else()
    message(FATAL_ERROR "no layer named ${layer}")
  endif()
  list(TRANSFORM patterns PREPEND "${root}/")
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  # The process entry is the executable's own source.
  list(FILTER sources EXCLUDE REGEX "/src/lib/main\\.cpp$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
