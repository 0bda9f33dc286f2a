# cmake -DIN=<text file> -DOUT=<source> -DNAME=<symbol> -P embed_text.cmake: the file's text as
# a C++ string constant.
file(READ "${IN}" text)
string(FIND "${text}" ")kyxtext\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the string delimiter")
endif()
file(WRITE "${OUT}.tmp" "extern char const* const ${NAME};\nchar const* const ${NAME} = R\"kyxtext(${text})kyxtext\";\n")
file(RENAME "${OUT}.tmp" "${OUT}")
