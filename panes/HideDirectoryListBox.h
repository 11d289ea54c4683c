#pragma once

// The folder list of a pane: the platform's folder list, with two attribute sets
// that decide which subfolders are listed at all and which are marked with a
// glyph of their own (by default every subfolder that is read-only, hidden,
// system or archive is marked), and an item-to-path rule that knows the marks.

#include "platform/controls/FileType.h"
#include "platform/controls/TDirectoryListBox.h"

#include <QList>

class TExtDirectoryListBox : public TDirectoryListBox {
    Q_OBJECT
public:
    explicit TExtDirectoryListBox(Drives &drives, QWidget *parent = nullptr);

    // Which attributes a subfolder may carry and still be listed.
    TFileType FolderType() const { return m_folderType; }
    void setFolderType(TFileType folderType);
    // Which attributes make a listed subfolder marked.
    TFileType TagFolderType() const { return m_tagFolderType; }
    void setTagFolderType(TFileType tagFolderType);

protected:
    FolderRead::Filter subfolderFilter() const override;
    void readBitmaps() override;

private:
    TFileType m_folderType;
    TFileType m_tagFolderType;
};
