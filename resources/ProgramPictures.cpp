#include "resources/ProgramPictures.h"

#include "resources/glyphs/bin.xpm"
#include "resources/glyphs/brindlewick.xpm"
#include "resources/glyphs/btnprecrep.xpm"
#include "resources/glyphs/btnracine.xpm"
#include "resources/glyphs/dragmulti.xpm"
#include "resources/glyphs/dragsingle.xpm"
#include "resources/glyphs/handflat.xpm"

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

QPixmap bin()
{
    return QPixmap(::bin);
}

QCursor handCursor()
{
    return QCursor(QPixmap(handflat), 0, 0);
}

QCursor dragCursor()
{
    return QCursor(QPixmap(dragsingle), 0, 0);
}

QCursor multiDragCursor()
{
    return QCursor(QPixmap(dragmulti), 0, 0);
}

} // namespace ProgramPictures
