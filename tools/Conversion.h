#pragma once

// Format conversion: BMP files to JPEG and back, HEIC, HEIF, AVIF, JPEG XL, PNG, WebP and TIFF
// files to JPEG, and icons to bitmaps. Each file
// is read first, then its new name is confirmed in the save dialog, then the new
// file is written whole beside nothing else; the source is never touched.

#include "fileops/UndoHistory.h"

#include <QString>

class JobProgress;
class JobRunner;
class Pane;
class TSavePictureDialog;

namespace Conversion {

// `path` with its extension replaced by `extension`, or with `extension` appended when it has none.
QString replaceExtension(const QString &path, const QString &extension);

// BMP to JPEG or JPEG to BMP after the user confirms the name; a HEIC, HEIF, AVIF, JXL, PNG, WEBP,
// TIF or TIFF file to JPEG as a BMP goes (quality 90, baseline), upright, its alpha over white,
// keeping its EXIF block (orientation 1, the new size) and colour profile; other kinds are
// passed over. What it writes and replaces is recorded in `history`, when given, for Undo.
void convert(const QString &path, TSavePictureDialog &dialog, UndoHistory *history = nullptr);
// The same as a job's work: the dialog asked through `progress` on the window's thread, the rows
// written reported to it; "Annuler" stops between bands, leaving no file. A file the new one
// replaces goes to the Trash once the new one is whole, just before it takes the name; both are
// told to `record`, when given.
void convert(const QString &path, TSavePictureDialog &dialog, JobProgress &progress,
    UndoHistory::Record *record = nullptr);
// An icon drawn at the standard icon size on white, written as a BMP file after the user
// confirms the name; anything but an icon (an empty path included) is passed over. A file it
// replaces goes to the Trash as with `convert`; both are recorded in `history`, when given.
void convertico(const QString &path, TSavePictureDialog &dialog, UndoHistory *history = nullptr);

// `convert` on each selected file of `pane`, top to bottom, as a job of `jobs`; once it has
// ended, both lists are read again, the other pane's first. What it writes is recorded in
// `history`, when given, for Undo.
void convertSelection(
    TSavePictureDialog &dialog, Pane &pane, Pane &other, JobRunner &jobs, UndoHistory *history = nullptr);

} // namespace Conversion
