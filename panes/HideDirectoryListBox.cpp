#include "panes/HideDirectoryListBox.h"

#include "platform/sysutils/FileAttributes.h"
#include "platform/sysutils/FindFiles.h"
#include "resources/folders/hidefolder.xpm.h"

namespace {

// The attribute bits that the two sets speak of; the folder bit is always there and
// the volume-label bit is never looked at.
constexpr int setBits = faReadOnly | faHidden | faSysFile | faArchive;

const TFileType defaultFolderType {ftReadOnly, ftHidden, ftSystem, ftArchive};

} // namespace

TExtDirectoryListBox::TExtDirectoryListBox(Drives &drives, QWidget *parent)
    : TDirectoryListBox(drives, parent, DeferBuild {})
    , m_folderType(defaultFolderType)
    , m_tagFolderType(defaultFolderType)
{
    readBitmaps();
    deferBuild();
}

void TExtDirectoryListBox::setFolderType(TFileType folderType)
{
    if (folderType == m_folderType)
        return;
    m_folderType = folderType;
    if (!isBuildPending())
        buildList();
}

void TExtDirectoryListBox::setTagFolderType(TFileType tagFolderType)
{
    if (tagFolderType == m_tagFolderType)
        return;
    m_tagFolderType = tagFolderType;
    if (!isBuildPending())
        buildList();
}

void TExtDirectoryListBox::readBitmaps()
{
    TDirectoryListBox::readBitmaps();
    setGlyph(Glyph::Marked, QPixmap(hidefolder_xpm));
}

// A subfolder is listed when every attribute it carries is one of FolderType's (the
// allowed combinations are the folder bit with any subset of them), and marked when it
// carries at least one attribute and all of them are TagFolderType's (the folder bit
// with a non-empty subset). Files never carry the folder bit, so they are never listed.
FolderRead::Filter TExtDirectoryListBox::subfolderFilter() const
{
    const int allowed = m_folderType.attributeBits() & setBits;
    const int tagged = m_tagFolderType.attributeBits() & setBits;
    return [allowed, tagged](const FolderScan &scan) {
        // Files are told by the directory entry alone; only subfolders need their attributes read.
        if (!(scan.kindAttributes() & faDirectory))
            return -1;
        const int value = scan.fullAttributes() & (setBits | faDirectory);
        const int carried = value & setBits;
        if (!(value & faDirectory) || (carried & ~allowed) != 0)
            return -1;
        return carried != 0 && (carried & ~tagged) == 0 ? 1 : 0;
    };
}
