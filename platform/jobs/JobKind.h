#pragma once

// What a job does, as its progress window names it and as its end treats a stop.
enum class JobKind { Copy, Move, Delete, Rename, Convert, Save, Wallpaper, Print, Undo };
