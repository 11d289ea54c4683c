/*
 * Turns the compiled-in XPM arrays into pixmaps, icons and cursors, parsing them anew on each
 * call; QPixmap needs the application object to exist first.
 */
#include "resources/ProgramPictures.h"

#include "platform/graphics/PixelArt.h"
#include "resources/glyphs/bin.xpm.h"
#include "resources/glyphs/brindlewick.xpm.h"
#include "resources/glyphs/btnprecrep.xpm.h"
#include "resources/glyphs/btnracine.xpm.h"
#include "resources/glyphs/dragmulti.xpm.h"
#include "resources/glyphs/dragsingle.xpm.h"
#include "resources/glyphs/handflat.xpm.h"

namespace ProgramPictures {

QIcon programIcon()
{
    return QIcon(QPixmap(brindlewick));
}

QPixmap rootButtonGlyph()
{
    return QPixmap(btnracine);
}

QPixmap parentButtonGlyph()
{
    return QPixmap(btnprecrep);
}

QIcon rootButtonIcon()
{
    return PixelArt::icon(rootButtonGlyph());
}

QIcon parentButtonIcon()
{
    return PixelArt::icon(parentButtonGlyph());
}

QPixmap bin()
{
    // Inside this namespace plain `bin` names this function; `::` reaches the XPM array.
    return QPixmap(::bin);
}

QCursor handCursor()
{
    return PixelArt::cursor(QPixmap(handflat), {0, 0});
}

QCursor dragCursor()
{
    return PixelArt::cursor(QPixmap(dragsingle), {0, 0});
}

QCursor multiDragCursor()
{
    // Same hot spot as dragCursor(), so the pointed-at pixel does not depend on which is shown.
    return PixelArt::cursor(QPixmap(dragmulti), {0, 0});
}

} // namespace ProgramPictures
