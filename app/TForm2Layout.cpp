// The main window's layout, in the order of its design table: pane 1's column, the centre column
// with the two picture frames and the bin, pane 2's column. Sizes are the design values; each pane
// makes its own column and frame from its row of the table. The two picture frames share the
// centre column again whenever it is resized.

#include "app/TForm2.h"
#include "panes/PaneLayout.h"
#include "platform/controls/TImage.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/graphics/TBitmap.h"
#include "resources/ProgramPictures.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QSplitter>

using PaneLayout::named;
using PaneLayout::paintSilver;
using PaneLayout::panel;

namespace {

const PaneDesign pane1Design {"Panel6", "Panel7", 78, 7, 29,
    {"lecteur", "BtnRacine", "BtnPrecRep", "OptionStretch", "RadioExt1"}, "Splitter4", "repert_list",
    "filtre_rep", 160, 196, "ListPath", "Panel2", "Image1"};
const PaneDesign pane2Design {"Panel5", "Panel8", 79, 5, 30,
    {"lecteur2", "BtnRacine2", "BtnPrecRep2", "OptionStretch2", "RadioExt2"}, "Splitter5", "repert_list2",
    "filtre_rep2", 162, 193, "ListPath2", "Panel3", "Image2"};

} // namespace

QFont TForm2::designFont(int pixelSize)
{
    return PaneLayout::designFont(pixelSize);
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

    createCentreColumn();
    createPanes();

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

void TForm2::createCentreColumn()
{
    Panel20 = panel(nullptr, "Panel20");
    Panel20->installEventFilter(this); // its resizes run Panel20Resize
    auto *column = new QVBoxLayout(Panel20);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // Splitter3 drags the height of pane 1's frame; pane 2's frame takes the space above the bin.
    // The frames are the panes' own.
    Splitter3 = named(new QSplitter(Qt::Vertical, Panel20), "Splitter3");
    Splitter3->setHandleWidth(3);
    Splitter3->setChildrenCollapsible(false);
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

void TForm2::createPanes()
{
    PaneWidgets first;
    m_pane1 = std::make_unique<Pane>(*m_drives, *Decodes, pane1Design, *Splitter3, first);
    Panel6 = first.column;
    Panel7 = first.header;
    lecteur = first.drive;
    BtnRacine = first.root;
    BtnPrecRep = first.parentFolder;
    OptionStretch = first.stretch;
    RadioExt1 = first.extensions;
    Splitter4 = first.splitter;
    repert_list = first.folders;
    filtre_rep = first.files;
    ListPath = first.folderMemory;
    Panel2 = first.frame;
    Image1 = first.picture;
    ReadAhead1 = &m_pane1->readAhead();
    m_pane1->setButtonIcons(ProgramPictures::rootButtonIcon(), ProgramPictures::parentButtonIcon());

    PaneWidgets second;
    m_pane2 = std::make_unique<Pane>(*m_drives, *Decodes, pane2Design, *Splitter3, second);
    Panel5 = second.column;
    Panel8 = second.header;
    lecteur2 = second.drive;
    BtnRacine2 = second.root;
    BtnPrecRep2 = second.parentFolder;
    OptionStretch2 = second.stretch;
    RadioExt2 = second.extensions;
    Splitter5 = second.splitter;
    repert_list2 = second.folders;
    filtre_rep2 = second.files;
    ListPath2 = second.folderMemory;
    Panel3 = second.frame;
    Image2 = second.picture;
    ReadAhead2 = &m_pane2->readAhead();
    Image2->setTransparent(true);

    Splitter3->addWidget(Panel2);
    Splitter3->addWidget(Panel3);
    Splitter3->setStretchFactor(1, 1);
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
