# Compiles translation sources "<ts_prefix><language>.ts" with lrelease into
# "<qm_dir>/<language>.qm" (named by the plain language code, the name the program looks for)
# and puts the paths of the compiled files into out_var.
function(vezed_release_translations out_var qm_dir ts_prefix)
  find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
  set(qm_paths)
  foreach(language IN LISTS ARGN)
    set(ts_file ${ts_prefix}${language}.ts)
    add_custom_command(OUTPUT ${qm_dir}/${language}.qm
      COMMAND ${CMAKE_COMMAND} -E make_directory ${qm_dir}
      COMMAND Qt6::lrelease -silent ${ts_file} -qm ${qm_dir}/${language}.qm
      DEPENDS ${ts_file}
      COMMENT "Compiling ${ts_file}")
    list(APPEND qm_paths ${qm_dir}/${language}.qm)
  endforeach()
  set(${out_var} ${qm_paths} PARENT_SCOPE)
endfunction()
