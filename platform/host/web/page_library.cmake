# Copies a script library into the page (cmake -P): SOURCE to OUTPUT, its LICENSE file's text
# before it in a comment, as the library's license asks of every copy.
file(READ "${LICENSE}" license)
file(READ "${SOURCE}" source)
string(REPLACE "*/" "* /" license "${license}")
file(WRITE "${OUTPUT}" "/* ${NAME}, from npm. Its license:\n\n${license}*/\n${source}")
