// The settings kept between runs: restored while the main window is created,
// stored when it closes. Every value is text; the drives are mount roots.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/desktop/WindowPlacement.h"
#include "platform/registry/TRegistry.h"

#include <QCheckBox>
#include <QEvent>
#include <QSplitter>
#include <limits>

namespace {

const QString programKey = QStringLiteral("SOFTWARE\\KESTRAVOLN\\BRINDLEWICK");
const QString windowSection = QStringLiteral("WINDOW");
const QString chemin = QStringLiteral("CHEMIN");
const QString preference = QStringLiteral("PREFERENCE");

struct PlacementValue {
    const char *name;
    int WindowPlacement::*field;
    int defaultValue = 0;
};

// The ten placement values in the order the settings store them.
const PlacementValue placementValues[] = {
    {"PlaceFlags", &WindowPlacement::flags},
    {"PlaceShowCmd", &WindowPlacement::showCmd, 1},
    {"PlaceMinPosX", &WindowPlacement::minX},
    {"PlaceMinPosY", &WindowPlacement::minY},
    {"PlaceMaxPosX", &WindowPlacement::maxX},
    {"PlaceMaxPosY", &WindowPlacement::maxY},
    {"PlaceNormPosL", &WindowPlacement::normalLeft},
    {"PlaceNormPosT", &WindowPlacement::normalTop},
    {"PlaceNormPosR", &WindowPlacement::normalRight},
    {"PlaceNormPosB", &WindowPlacement::normalBottom},
};

// Until the window is first shown its columns are not laid out and report a made-up height;
// docked to the full height of the client area, they are as high as the window's client area.
int columnHeight(const QWidget *column, const QWidget *window)
{
    return window->isVisible() ? column->height() : window->height();
}

void setFolderListHeight(QSplitter *splitter, int height)
{
    const int total = splitter->height() - splitter->handleWidth();
    splitter->setSizes({height, qMax(0, total - height)});
}

int defaultFolderListHeight(const QWidget *column, const QWidget *window)
{
    return columnHeight(column, window) / 2 - 25;
}

// The default height of a folder list comes from its column's height, which a stored placement
// settles only once the window manager has framed the window: until then the client area is the
// whole outer size. The list follows its column until the window has its placed size, then
// keeps its height as a list set from the settings does; a drag of its splitter ends it too.
class DefaultFolderListHeight : public QObject {
public:
    DefaultFolderListHeight(QWidget *window, QWidget *column, QSplitter *splitter)
        : QObject(column)
        , m_window(window)
        , m_column(column)
        , m_splitter(splitter)
    {
        column->installEventFilter(this);
        connect(splitter, &QSplitter::splitterMoved, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_window->isVisible()) {
            // After the column's layout has given the splitter its new height.
            QMetaObject::invokeMethod(this, &DefaultFolderListHeight::follow, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void follow()
    {
        setFolderListHeight(m_splitter, defaultFolderListHeight(m_column, m_window));
        if (WindowPlacement::settled(m_window))
            deleteLater();
    }

    QWidget *m_window;
    QWidget *m_column;
    QSplitter *m_splitter;
};

// Reads the stored height of a folder list, or gives it the default.
void restoreFolderListHeight(
    TRegistry &registry, const QString &name, QWidget *window, QWidget *column, QSplitter *splitter)
{
    // A value that is absent or not a number gives the default.
    const int noValue = std::numeric_limits<int>::min();
    if (const int stored = registry.readInteger(preference, name, noValue); stored != noValue) {
        setFolderListHeight(splitter, stored);
        return;
    }
    setFolderListHeight(splitter, defaultFolderListHeight(column, window));
    if (!WindowPlacement::settled(window))
        new DefaultFolderListHeight(window, column, splitter);
}

} // namespace

void TForm2::restorePane(Pane &pane, const QString &suffix, TRegistry &registry)
{
    const QString drive
        = registry.readString(chemin, QStringLiteral("lecteur") + suffix, QStringLiteral("c"));
    const QString folder
        = registry.readString(chemin, QStringLiteral("repertoire") + suffix, QStringLiteral("c:\\"));
    pane.open(drive, folder);
}

void TForm2::readini()
{
    TRegistry registry;
    registry.openKey(programKey, true);

    WindowPlacement placement;
    for (const PlacementValue &value : placementValues)
        placement.*value.field
            = registry.readInteger(windowSection, QLatin1String(value.name), value.defaultValue);
    WindowPlacement::watch(this);
    if (placement.normalRight > placement.normalLeft)
        placement.apply(this);

    restorePane(pane1(), QStringLiteral("1"), registry);
    restorePane(pane2(), QStringLiteral("2"), registry);

    Warning->setChecked(registry.readBool(preference, QStringLiteral("warningdelete"), true));
    restoreFolderListHeight(registry, QStringLiteral("heightdir1"), this, Panel6, Splitter4);
    restoreFolderListHeight(registry, QStringLiteral("heightdir2"), this, Panel5, Splitter5);
    RadioExt1->setItemIndex(registry.readInteger(preference, QStringLiteral("Extention1"), 0));
    RadioExt2->setItemIndex(registry.readInteger(preference, QStringLiteral("Extention2"), 0));
    registry.closeKey();
}

void TForm2::writeini()
{
    const WindowPlacement placement = WindowPlacement::read(this);
    TRegistry registry;
    registry.openKey(programKey, true);
    // The nineteen values reach the file in one rewrite: the file may hold other programs'
    // sections too, and rewriting it once per value made a close take minutes.
    registry.beginUpdate();

    registry.writeString(chemin, QStringLiteral("lecteur1"), m_pane1->drive());
    registry.writeString(chemin, QStringLiteral("repertoire1"), m_pane1->folder());
    registry.writeString(chemin, QStringLiteral("lecteur2"), m_pane2->drive());
    registry.writeString(chemin, QStringLiteral("repertoire2"), m_pane2->folder());

    registry.writeBool(preference, QStringLiteral("warningdelete"), Warning->isChecked());
    registry.writeInteger(preference, QStringLiteral("heightdir1"), repert_list->height());
    registry.writeInteger(preference, QStringLiteral("heightdir2"), repert_list2->height());
    registry.writeInteger(preference, QStringLiteral("Extention1"), RadioExt1->itemIndex());
    registry.writeInteger(preference, QStringLiteral("Extention2"), RadioExt2->itemIndex());

    for (const PlacementValue &value : placementValues)
        registry.writeInteger(windowSection, QLatin1String(value.name), placement.*value.field);
    registry.endUpdate();
    registry.closeKey();
}
