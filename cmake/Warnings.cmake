# Warnings for every target of the project; errors too with TAEDQUEN_WERROR (CI).
function(taedquen_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Wnon-virtual-dtor)
  # GCC 12 at -O3 takes a literal joined to a string ("a" + text) for a memcpy of
  # 2^63 bytes that may overlap (its bug 105651, mended in GCC 13): a warning about no code
  # of ours, which a Release build would show every newcomer.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TAEDQUEN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
