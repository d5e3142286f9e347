# The product's own facts, each written once: here, but for the version,
# which is the top project's project(VERSION). The code gets them as the
# generated config/product.h, the Windows executable as its version resource.
set(QUILLMERE_IDENTIFIER "com.quillmere.app")
set(QUILLMERE_PRODUCT_NAME "Quillmere - Markdown Reader")
set(QUILLMERE_SHORT_NAME "quillmere")

# Writes config/product.h and quillmere.rc into `out` for `version`
# ("major.minor.patch").
function(quillmere_product_files out version)
  get_filename_component(QUILLMERE_ROOT "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
  set(QUILLMERE_VERSION "${version}")
  string(REPLACE "." ";" parts "${version}")
  list(GET parts 0 QUILLMERE_VERSION_MAJOR)
  list(GET parts 1 QUILLMERE_VERSION_MINOR)
  list(GET parts 2 QUILLMERE_VERSION_PATCH)
  configure_file("${QUILLMERE_ROOT}/config/product.h.in" "${out}/config/product.h" @ONLY)
  configure_file("${QUILLMERE_ROOT}/config/quillmere.rc.in" "${out}/quillmere.rc" @ONLY)
endfunction()
