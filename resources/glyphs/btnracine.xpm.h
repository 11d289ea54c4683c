/* XPM */
// The picture's rows stay one per line.
// clang-format off
static const char *const btnracine[] = {
"16 16 4 1",
". c #C0C0C0",
"k c #000000",
"y c #FFFF80",
"r c #C00000",
"................",
"................",
"................",
".kkkkkk.........",
".kyyrrk.........",
".kkkkrrkkkkkkkk.",
".kyyyyrryyyyyyk.",
".kyyyyyrryyyyyk.",
".kyyyyyyrryyyyk.",
".kyyyyyyyrryyyk.",
".kyyyyyyyyrryyk.",
".kyyyyyyyyyrryk.",
".kyyyyyyyyyyyyk.",
".kkkkkkkkkkkkkk.",
"................",
"................"
};
