# Some properties name their C++ type from the global scope ("::vezed::UserProjectInfo", the
# spelling their queued signals need); qmllint 6.4 looks types up only without the leading
# "::". Run as `cmake -DFILE=<qmltypes> -P UnqualifyGlobalScope.cmake` on the tools' copy.
file(READ "${FILE}" types)
string(REPLACE "\"::" "\"" types "${types}")
file(WRITE "${FILE}" "${types}")
