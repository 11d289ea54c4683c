// The main window's layout, built in the order of its design table: pane 1's
// column, the centre column with the two picture frames and the bin, pane 2's
// column. Sizes are the design values.

#include "app/TForm2.h"
#include "panes/HideDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TImage.h"
#include "platform/controls/TRadioGroup.h"
#include "platform/graphics/TBitmap.h"
#include "resources/ProgramPictures.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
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
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(12);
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

Header paneHeader(
    QWidget *column, const char *panelName, int height, int left, int stretchTop, const char *const names[5])
{
    Header h;
    h.panel = panel(column, panelName, QFrame::Panel);
    h.panel->setFixedHeight(height);
    h.drive = named(new TDriveComboBox(h.panel), names[0]);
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

} // namespace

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
    Panel6 = named(new QWidget, "Panel6");
    auto *column = new QVBoxLayout(Panel6);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    static const char *const names[5] = {"lecteur", "BtnRacine", "BtnPrecRep", "OptionStretch", "RadioExt1"};
    const Header header = paneHeader(Panel6, "Panel7", 78, 7, 29, names);
    Panel7 = header.panel;
    lecteur = header.drive;
    BtnRacine = header.root;
    BtnPrecRep = header.parentFolder;
    OptionStretch = header.stretch;
    RadioExt1 = header.extensions;
    BtnRacine->setIcon(ProgramPictures::rootButtonGlyph());
    BtnPrecRep->setIcon(ProgramPictures::parentButtonGlyph());
    column->addWidget(Panel7);

    // Splitter4 drags the height of the folder list; the file list takes what remains.
    Splitter4 = named(new QSplitter(Qt::Vertical, Panel6), "Splitter4");
    Splitter4->setHandleWidth(3);
    Splitter4->setChildrenCollapsible(false);
    repert_list = named(new TExtDirectoryListBox(Splitter4), "repert_list");
    filtre_rep = named(new TFileListBox(Splitter4), "filtre_rep");
    Splitter4->addWidget(repert_list);
    Splitter4->addWidget(filtre_rep);
    Splitter4->setStretchFactor(1, 1);
    Splitter4->setSizes({160, 196});
    column->addWidget(Splitter4);
    paintSilver(repert_list);
    paintSilver(filtre_rep);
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
    Panel5 = named(new QWidget, "Panel5");
    auto *column = new QVBoxLayout(Panel5);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    static const char *const names[5]
        = {"lecteur2", "BtnRacine2", "BtnPrecRep2", "OptionStretch2", "RadioExt2"};
    const Header header = paneHeader(Panel5, "Panel8", 79, 5, 30, names);
    Panel8 = header.panel;
    lecteur2 = header.drive;
    BtnRacine2 = header.root;
    BtnPrecRep2 = header.parentFolder;
    OptionStretch2 = header.stretch;
    RadioExt2 = header.extensions;
    column->addWidget(Panel8);

    Splitter5 = named(new QSplitter(Qt::Vertical, Panel5), "Splitter5");
    Splitter5->setHandleWidth(3);
    Splitter5->setChildrenCollapsible(false);
    repert_list2 = named(new TExtDirectoryListBox(Splitter5), "repert_list2");
    filtre_rep2 = named(new TFileListBox(Splitter5), "filtre_rep2");
    Splitter5->addWidget(repert_list2);
    Splitter5->addWidget(filtre_rep2);
    Splitter5->setStretchFactor(1, 1);
    Splitter5->setSizes({162, 193});
    column->addWidget(Splitter5);
    paintSilver(repert_list2);
    paintSilver(filtre_rep2);

    // The per-drive folder memories: never visible.
    ListPath = named(new QComboBox(Panel5), "ListPath");
    ListPath2 = named(new QComboBox(Panel5), "ListPath2");
    ListPath->setGeometry(60, 259, 145, 21);
    ListPath2->setGeometry(60, 283, 145, 21);
    ListPath->hide();
    ListPath2->hide();
}
