// The platform's folder list: its own build, its glyph pictures and how it draws them.

#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/folders/closedfolder.xpm.h"
#include "platform/controls/folders/currentfolder.xpm.h"
#include "platform/controls/folders/openfolder.xpm.h"
#include "platform/sysutils/CurrentFolder.h"
#include "platform/sysutils/Drives.h"
#include "resources/folders/hidefolder.xpm.h"
#include "tests/support/TestDir.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <memory>

namespace {

// Checks the folder list's glyph pictures as data, the rows it builds for a folder and the pixels
// it paints. QtTest runs init and cleanup around each test function and each data row, so every
// test gets a new directory holding one drive, with that drive's root as current folder. The list
// takes its folder from the drive table, so a test that needs another one makes it current before
// constructing the list.
int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

class TestTDirectoryListBox : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestDir> m_dir;
    QString m_root;
    std::unique_ptr<Drives> m_drives;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TestDir>();
        m_root = m_dir->makeDir(QStringLiteral("drive"));
        m_drives = std::make_unique<Drives>(QList<DriveInfo> {DriveInfo {m_root, {}, DriveKind::Fixed}});
        m_drives->current().set(m_root);
    }

    void cleanup()
    {
        // The drive table goes first, since its only drive points into the directory destroyed
        // next.
        m_drives.reset();
        m_dir.reset();
    }

    void glyphPictures_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QSize>("size");
        QTest::newRow("open") << QPixmap(openfolder_xpm).toImage() << QSize(16, 15);
        QTest::newRow("closed") << QPixmap(closedfolder_xpm).toImage() << QSize(16, 15);
        QTest::newRow("current") << QPixmap(currentfolder_xpm).toImage() << QSize(16, 15);
        QTest::newRow("mark") << QPixmap(hidefolder_xpm).toImage() << QSize(16, 16);
    }

    void glyphPictures()
    {
        QFETCH(QImage, picture);
        QFETCH(QSize, size);
        QCOMPARE(picture.size(), size);
        QVERIFY(colourCount(picture) <= 16);
        // The bottom left pixel carries the colour left out when a glyph is drawn, so all four
        // pictures must have the same one there.
        QCOMPARE(picture.pixelColor(0, size.height() - 1), QColor(0x00, 0x80, 0x80));
    }

    // The mark is the closed folder with a red stroke down its middle.
    void markIsTheClosedFolderMarked()
    {
        const QImage closed = QPixmap(closedfolder_xpm).toImage();
        const QImage mark = QPixmap(hidefolder_xpm).toImage();
        int red = 0;
        for (int y = 0; y < closed.height(); ++y)
            for (int x = 0; x < closed.width(); ++x) {
                // Red may appear only in columns 7 and 8. Columns 6 and 9 beside the stroke may
                // differ from the closed folder in any other colour; the rest must be identical.
                if (mark.pixelColor(x, y) == QColor(Qt::red)) {
                    ++red;
                    QVERIFY(x == 7 || x == 8);
                } else if (x < 6 || x > 9) {
                    QCOMPARE(mark.pixel(x, y), closed.pixel(x, y));
                }
            }
        // Two columns over 15 rows allow at most 30 red pixels; 12 equals six full rows of the
        // stroke.
        QVERIFY(red >= 12);
    }

    void listsEverySubfolderPlain()
    {
        m_dir->makeDir(QStringLiteral("drive/A/.hidden"));
        m_dir->makeDir(QStringLiteral("drive/A/plain"));
        m_dir->makeFile(QStringLiteral("drive/A/file.bmp"));
        m_drives->current().set(m_root + "/A");
        TDirectoryListBox list(*m_drives);
        // The drive's root and A stand above the two subfolders, which makes four rows with
        // .hidden at 2 and plain at 3; file.bmp gets none.
        QCOMPARE(list.count(), 4);
        QCOMPARE(list.itemText(2), QStringLiteral(".hidden"));
        QCOMPARE(list.itemGlyph(2), TDirectoryListBox::Glyph::Closed);
        QCOMPARE(list.itemGlyph(3), TDirectoryListBox::Glyph::Closed);
        QCOMPARE(list.itemToPath(3), m_root + "/A/plain");
    }

    // Glyphs are drawn at their indent, centred in the row, their corner colour left out.
    void drawsGlyphsAtTheirIndent()
    {
        m_dir->makeDir(QStringLiteral("drive/A/B/sub"));
        m_drives->current().set(m_root + "/A/B");
        TDirectoryListBox list(*m_drives);
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Without a current row nothing is highlighted, so the pixels around the glyph can be
        // compared with the palette's Base colour.
        list.setCurrentRow(-1);
        QCOMPARE(list.sizeHintForRow(0), std::max(list.fontMetrics().height(), 16));
        const QImage shot = list.viewport()->grab().toImage();
        const QColor background = list.palette().color(QPalette::Base);
        const int row = 3; // "sub", a closed folder at 4 × 2 + 6
        const QRect rect = list.visualItemRect(list.item(row));
        const int left = rect.left() + 14;
        // Halving comes last, so an odd difference rounds once: a row at 48 that is 16 high gives
        // (96 + 16 - 15) / 2 = 48.
        const int top = (2 * rect.top() + rect.height() - 15) / 2;
        QCOMPARE(shot.pixelColor(left, top + 4), QColor(Qt::black));
        // Column 15 is the last of the glyph's 16, where its corner colour must not be painted;
        // the pixel at left - 1 shows that drawing starts no earlier than the indent.
        QCOMPARE(shot.pixelColor(left + 15, top + 4), background);
        QCOMPARE(shot.pixelColor(left - 1, top + 4), background);
        QCOMPARE(shot.pixelColor(left + 3, top + 7), QColor(Qt::yellow));
    }
};

BRINDLEWICK_TEST_MAIN(TestTDirectoryListBox)
#include "tst_tdirectorylistbox.moc"
