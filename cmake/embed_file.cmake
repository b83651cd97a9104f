# Writes a C++ source holding a file's bytes:
#   cmake -DIN=file -DOUT=file.cpp -DSYMBOL=name -P embed_file.cmake
# gives `extern const unsigned char name[]` and `extern const unsigned long nameSize`.
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUT}.tmp "// Made from ${IN} at build time.
extern const unsigned char ${SYMBOL}[];
extern const unsigned long ${SYMBOL}Size;
const unsigned char ${SYMBOL}[] = {
  ${bytes}
};
const unsigned long ${SYMBOL}Size = ${size};
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
