/* XPM */
// The picture's rows stay one per line.
// clang-format off
static const char *const btnprecrep[] = {
"16 16 4 1",
". c #C0C0C0",
"k c #000000",
"y c #FFFF80",
"b c #0000C0",
"................",
"................",
"................",
".kkkkkk.........",
".kyyyyk.........",
".kkkkkkkkkkkkkk.",
".kyyyybbbbyyyyk.",
".kyyyybbyyyyyyk.",
".kyyyybbbyyyyyk.",
".kyyyybybbyyyyk.",
".kyyyyyyybbyyyk.",
".kyyyyyyyybbyyk.",
".kyyyyyyyyybbyk.",
".kkkkkkkkkkkkkk.",
"................",
"................"
};
