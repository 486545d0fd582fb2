# Turns a UTF-8 data file into a C++ source defining one string_view, so the
# catalogues are part of the engine binary on both targets.
# Called as: cmake -DINPUT=... -DOUTPUT=... -DSYMBOL=... -P embed_text.cmake
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hexlen)
math(EXPR bytes "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${content}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace zir::embedded {\n"
  "static const char ${SYMBOL}_bytes[] = {${body} '\\0'};\n"
  "extern const std::string_view ${SYMBOL}{${SYMBOL}_bytes, ${bytes}};\n"
  "}\n")
