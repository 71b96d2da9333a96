# Warnings for the code we write; third-party headers come in as SYSTEM and stay quiet.
function(vezed_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
  if(VEZED_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12 reports uninitialised members, overlapping copies and null dereferences inside
      # libstdc++ (std::regex, std::function, std::string, std::vector's copy inlined into
      # Boost.Program_options) once inlining starts; these stay warnings.
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized -Wno-error=restrict
        -Wno-error=null-dereference)
    endif()
  endif()
endfunction()
