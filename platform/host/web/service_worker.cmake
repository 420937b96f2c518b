# Writes the page's service worker (cmake -P): sw.js in FOLDER from TEMPLATE, with the list
# of the page's files (FILES, separated by |, as the page's folder holds them; ./ for the
# folder's own address) and a digest of their contents, so that a build that changed any of
# them is a new worker to the browser.
string(REPLACE "|" ";" files "${FILES}")
set(listed)
set(digests)
foreach(file ${files})
  list(APPEND listed "\"${file}\"")
  if(NOT file STREQUAL "./")
    if(NOT EXISTS "${FOLDER}/${file}")
      message(FATAL_ERROR "the page's file ${file} is not in ${FOLDER}")
    endif()
    file(SHA256 "${FOLDER}/${file}" digest)
    list(APPEND digests "${file}=${digest}")
  endif()
endforeach()
list(JOIN listed ", " listed)
set(PAGE_FILES "[${listed}]")
string(SHA256 PAGE_DIGEST "${digests}")
string(SUBSTRING "${PAGE_DIGEST}" 0 16 PAGE_DIGEST)
configure_file("${TEMPLATE}" "${FOLDER}/sw.js" @ONLY)
