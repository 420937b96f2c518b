# Writes a C++ source that holds a file's bytes: cmake -DINPUT=F -DOUTPUT=F.cpp -DNAME=N -P
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Made at build time from ${INPUT}.\n#include <cstddef>\n\nnamespace host {\n"
     "extern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}Bytes;\n"
     "const unsigned char ${NAME}[] = {\n${bytes}};\n"
     "const std::size_t ${NAME}Bytes = sizeof ${NAME};\n}  // namespace host\n")
