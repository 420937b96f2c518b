# Warnings for every target of the project; errors too with TAEDQUEN_WERROR (CI).
function(taedquen_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Wnon-virtual-dtor)
  if(TAEDQUEN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
