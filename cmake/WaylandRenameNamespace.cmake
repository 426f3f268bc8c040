# Build-time helper of WaylandProtocols.cmake: copies the generated client
# header IN to OUT with the C++ keyword `namespace` renamed where the
# generator made it an argument name.
file(READ ${IN} text)
string(REGEX REPLACE "([*,] ?)namespace\\)" "\\1name_space)" text "${text}")
file(WRITE ${OUT} "${text}")
