// The main window's layout, built in the order of its design table: pane 1's
// column, the centre column with the two picture frames and the bin, pane 2's
// column. Sizes are the design values. The two picture frames share the centre column
// again whenever it is resized.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/TBitmap.h"
#include "resources/ProgramPictures.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QSplitter>
#include <QToolButton>

namespace {

const QColor silver(192, 192, 192);

template<class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QFrame *panel(QWidget *parent, const char *name, QFrame::Shape shape = QFrame::NoFrame)
{
    auto *frame = named(new QFrame(parent), name);
    frame->setFrameShape(shape);
    return frame;
}

void paintSilver(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, silver);
    palette.setColor(QPalette::Window, silver);
    palette.setColor(QPalette::Button, silver);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void styleDriveSelector(TDriveComboBox *selector)
{
    paintSilver(selector);
    QFont font = TForm2::designFont(12);
    font.setBold(true);
    selector->setFont(font);
    QPalette palette = selector->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    palette.setColor(QPalette::ButtonText, Qt::blue);
    selector->setPalette(palette);
}

QToolButton *speedButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = named(new QToolButton(parent), name);
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

TRadioGroup *extensionChoice(QWidget *parent, const char *name)
{
    auto *group = named(new TRadioGroup(parent), name);
    group->setColumns(5);
    group->setItems({QStringLiteral("*.*"), QStringLiteral("JPG"), QStringLiteral("BMP"),
        QStringLiteral("GIF"), QStringLiteral("ICO")});
    group->setItemIndex(0);
    QFont font(QStringLiteral("Terminal"));
    font.setPixelSize(8);
    group->setFont(font);
    group->setFixedHeight(33);
    // The five captions want a little more than the design's 210 pixels in the faces found here;
    // they fit cut at their edges, and a wider group would hold the whole column wider than its
    // design width and narrow the picture frames beside it.
    group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return group;
}

// A pane's header: drive selector, root and parent buttons, Stretch box, extension choice docked at the
// bottom.
struct Header {
    QFrame *panel;
    TDriveComboBox *drive;
    QToolButton *root;
    QToolButton *parentFolder;
    QCheckBox *stretch;
    TRadioGroup *extensions;
};

Header paneHeader(Drives &drives, QWidget *column, const char *panelName, int height, int left,
    int stretchTop, const char *const names[5])
{
    Header h;
    h.panel = panel(column, panelName, QFrame::Panel);
    h.panel->setFixedHeight(height);
    h.drive = named(new TDriveComboBox(drives, h.panel), names[0]);
    h.drive->setGeometry(left, 7, 146, 19);
    styleDriveSelector(h.drive);
    h.root = speedButton(h.panel, names[1], QRect(left + 148, 4, 25, 25));
    h.parentFolder = speedButton(h.panel, names[2], QRect(left + 173, 4, 25, 25));
    h.stretch = named(new QCheckBox(QStringLiteral("Stretch"), h.panel), names[3]);
    h.stretch->setGeometry(left + 1, stretchTop, 65, 17);
    h.extensions = extensionChoice(h.panel, names[4]);
    auto *layout = new QVBoxLayout(h.panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addStretch();
    layout->addWidget(h.extensions);
    return h;
}

// The design values that tell pane 1's column from pane 2's.
struct ColumnDesign {
    const char *panelName;
    const char *headerName;
    int headerHeight;
    int headerLeft;
    int stretchTop;
    const char *headerControls[5];
    const char *splitterName;
    const char *folderListName;
    const char *fileListName;
    int folderListHeight;
    int fileListHeight;
};

struct Column {
    QWidget *panel;
    Header header;
    QSplitter *splitter;
    TExtDirectoryListBox *folders;
    TFileListBox *files;
};

// A pane's column: its header, then the folder list over the file list; the splitter drags the
// height of the folder list and the file list takes what remains.
Column paneColumn(Drives &drives, const ColumnDesign &design)
{
    Column c;
    c.panel = named(new QWidget, design.panelName);
    auto *layout = new QVBoxLayout(c.panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    c.header = paneHeader(drives, c.panel, design.headerName, design.headerHeight, design.headerLeft,
        design.stretchTop, design.headerControls);
    layout->addWidget(c.header.panel);

    c.splitter = named(new QSplitter(Qt::Vertical, c.panel), design.splitterName);
    c.splitter->setHandleWidth(3);
    c.splitter->setChildrenCollapsible(false);
    c.folders = named(new TExtDirectoryListBox(drives, c.splitter), design.folderListName);
    c.files = named(new TFileListBox(drives, c.splitter), design.fileListName);
    c.splitter->addWidget(c.folders);
    c.splitter->addWidget(c.files);
    c.splitter->setStretchFactor(1, 1);
    c.splitter->setSizes({design.folderListHeight, design.fileListHeight});
    layout->addWidget(c.splitter);
    paintSilver(c.folders);
    paintSilver(c.files);
    return c;
}

} // namespace

// The design's captions were measured in a narrow sans serif of 8 points. Where that face is
// missing, Debian's default sans serif is wide enough to cut "Warning delete" off its check box;
// the faces that share Arial's widths keep every caption inside its control.
QFont TForm2::designFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
        QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

void TForm2::createLayout()
{
    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    Panel1 = named(new QWidget(this), "Panel1");
    windowLayout->addWidget(Panel1);

    // Splitter1 drags the width of pane 1's column, Splitter2 that of pane 2's; the centre takes the rest.
    auto *columns = new QHBoxLayout(Panel1);
    columns->setContentsMargins(0, 0, 0, 0);
    Splitter1 = named(new QSplitter(Qt::Horizontal, Panel1), "Splitter1");
    Splitter2 = named(new QSplitter(Qt::Horizontal), "Splitter2");
    columns->addWidget(Splitter1);
    for (QSplitter *splitter : {Splitter1, Splitter2}) {
        splitter->setHandleWidth(3);
        splitter->setChildrenCollapsible(false);
    }

    createPane1Column();
    createCentreColumn();
    createPane2Column();

    Splitter1->addWidget(Panel6);
    Splitter1->addWidget(Splitter2);
    Splitter2->addWidget(Panel20);
    Splitter2->addWidget(Panel5);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter1->setSizes({214, 414});
    Splitter2->setSizes({193, 215});
}

void TForm2::createPane1Column()
{
    static const ColumnDesign design {"Panel6", "Panel7", 78, 7, 29,
        {"lecteur", "BtnRacine", "BtnPrecRep", "OptionStretch", "RadioExt1"}, "Splitter4", "repert_list",
        "filtre_rep", 160, 196};
    const Column column = paneColumn(*m_drives, design);
    Panel6 = column.panel;
    Panel7 = column.header.panel;
    lecteur = column.header.drive;
    BtnRacine = column.header.root;
    BtnPrecRep = column.header.parentFolder;
    OptionStretch = column.header.stretch;
    RadioExt1 = column.header.extensions;
    Splitter4 = column.splitter;
    repert_list = column.folders;
    filtre_rep = column.files;
    BtnRacine->setIcon(ProgramPictures::rootButtonIcon());
    BtnPrecRep->setIcon(ProgramPictures::parentButtonIcon());
}

void TForm2::createCentreColumn()
{
    Panel20 = panel(nullptr, "Panel20");
    Panel20->installEventFilter(this); // its resizes run Panel20Resize
    auto *column = new QVBoxLayout(Panel20);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // Splitter3 drags the height of pane 1's frame; pane 2's frame takes the space above the bin.
    Splitter3 = named(new QSplitter(Qt::Vertical, Panel20), "Splitter3");
    Splitter3->setHandleWidth(3);
    Splitter3->setChildrenCollapsible(false);
    Panel2 = panel(Splitter3, "Panel2", QFrame::Box);
    Panel3 = panel(Splitter3, "Panel3", QFrame::Box);
    Image1 = named(new TImage(Panel2), "Image1");
    Image2 = named(new TImage(Panel3), "Image2");
    for (auto [frame, image] : {std::pair {Panel2, Image1}, std::pair {Panel3, Image2}}) {
        auto *fill = new QVBoxLayout(frame);
        fill->setContentsMargins(1, 1, 1, 1);
        fill->addWidget(image);
        image->setStretch(true);
        image->setCenter(true);
        image->setAutoSize(true);
    }
    Image2->setTransparent(true);
    Splitter3->addWidget(Panel2);
    Splitter3->addWidget(Panel3);
    Splitter3->setStretchFactor(1, 1);
    column->addWidget(Splitter3, 1);

    Panel4 = panel(Panel20, "Panel4", QFrame::Panel);
    Panel4->setFixedHeight(42);
    paintSilver(Panel4);
    Image3 = named(new TImage(Panel4), "Image3");
    Image3->setGeometry(29, 5, 32, 32);
    Image3->setStretch(false);
    Image3->setAutoSize(false);
    Image3->picture().setGraphic(std::make_unique<TBitmap>(ProgramPictures::bin().toImage()));
    Image3->setToolTip(QStringLiteral("Drag files for delete"));
    Warning = named(new QCheckBox(QStringLiteral("Warning delete"), Panel4), "Warning");
    Warning->setGeometry(86, 13, 97, 17);
    Warning->setChecked(true);
    column->addWidget(Panel4);
}

void TForm2::createPane2Column()
{
    static const ColumnDesign design {"Panel5", "Panel8", 79, 5, 30,
        {"lecteur2", "BtnRacine2", "BtnPrecRep2", "OptionStretch2", "RadioExt2"}, "Splitter5", "repert_list2",
        "filtre_rep2", 162, 193};
    const Column column = paneColumn(*m_drives, design);
    Panel5 = column.panel;
    Panel8 = column.header.panel;
    lecteur2 = column.header.drive;
    BtnRacine2 = column.header.root;
    BtnPrecRep2 = column.header.parentFolder;
    OptionStretch2 = column.header.stretch;
    RadioExt2 = column.header.extensions;
    Splitter5 = column.splitter;
    repert_list2 = column.folders;
    filtre_rep2 = column.files;

    // The per-drive folder memories: never visible.
    ListPath = named(new QComboBox(Panel5), "ListPath");
    ListPath2 = named(new QComboBox(Panel5), "ListPath2");
    ListPath->setGeometry(60, 259, 145, 21);
    ListPath2->setGeometry(60, 283, 145, 21);
    ListPath->hide();
    ListPath2->hide();
}

void TForm2::Panel20Resize()
{
    // The two picture frames share the centre column about equally, whatever Splitter3 said before.
    const int frameHeight = Panel20->height() / 2 - 23;
    const int total = Splitter3->height() - Splitter3->handleWidth();
    Splitter3->setSizes({frameHeight, qMax(0, total - frameHeight)});
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel20 && event->type() == QEvent::Resize)
        guarded([this] { Panel20Resize(); });
    return QWidget::eventFilter(watched, event);
}
