# Writes a C++ source that holds a file's bytes as a character array, for a program to carry
# a text such as a page template inside it.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kName -DHEADER=path/of/its.h -P EmbedFile.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by cmake/EmbedFile.cmake: do not edit.\n"
  "#include \"${HEADER}\"\n\nnamespace brant {\n\n"
  "const char ${NAME}[] = {\n${bytes}'\\0'};\n"
  "const std::size_t ${NAME}Size = ${size};\n\n}  // namespace brant\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
