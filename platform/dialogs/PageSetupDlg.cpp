/*
 * Runs the modal page-setup dialog and carries its values between the caller's record and the
 * controls. run picks a starting printer, opens PageSetupWindow and writes the results to the
 * record once the user accepts. In between, lengths are handled in millimetres and converted only
 * at the record and at the margin boxes. A change of printer, paper, orientation or margin ends in
 * marginsChanged, which renews the limits and repaints PageSample from the window's state. Hooks
 * hear of opening, closing, the printer button and the painting steps; a nonzero answer to the
 * button or to a painting step replaces the default action.
 */
#include "platform/dialogs/PageSetupDlg.h"

#include "platform/dialogs/PrintDialogs.h"
#include "platform/sysutils/Exceptions.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace PageSetupDlg {

bool inMillimetres(quint32 flags)
{
    // Hundredths of a millimetre win if both unit flags are set; with neither, the system locale
    // decides.
    if (flags & PSD_INHUNDREDTHSOFMILLIMETERS)
        return true;
    if (flags & PSD_INTHOUSANDTHSOFINCHES)
        return false;
    return QLocale::system().measurementSystem() == QLocale::MetricSystem;
}

namespace {

// One unit of the record: 1/100 mm or 1/1000 inch.
double recordUnitsPerMillimetre(bool millimetres)
{
    // An inch is 25.4 mm, so a millimetre is about 39.37 thousandths of an inch.
    return millimetres ? 100.0 : 1000.0 / 25.4;
}

// Rounds to the nearest unit: 210 mm becomes 21000 hundredths of a millimetre, or 8268 thousandths
// of an inch (from 8267.7).
qint32 toRecord(double millimetres, bool inMm)
{
    return qint32(std::lround(millimetres * recordUnitsPerMillimetre(inMm)));
}

// The reverse of toRecord: 1000 gives 10 mm in metric units and 25.4 mm in inch units.
double fromRecord(qint32 value, bool inMm)
{
    return value / recordUnitsPerMillimetre(inMm);
}

class PageSample;

// The dialog itself. Its controls show values in the record's unit (millimetres or inches).
class PageSetupWindow : public QDialog {
public:
    PageSetupWindow(Printers &printers, Record &record, const PrinterSelection &selection);

    PrinterSelection selection() const { return m_selection; }
    QSizeF paperMillimetres() const;
    QMarginsF minimumMarginsMillimetres() const { return m_minimum; }
    QMarginsF marginsMillimetres() const;
    Record &record() { return m_record; }

    qintptr sendSetupHook(unsigned message, quintptr wParam, qintptr lParam)
    {
        // Both the flag and a callable hook are needed. Without them the answer is 0, "not
        // handled", so callers carry on with their default.
        if (!(m_record.Flags & PSD_ENABLEPAGESETUPHOOK) || !m_record.lpfnPageSetupHook)
            return 0;
        return m_record.lpfnPageSetupHook(this, message, wParam, lParam);
    }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void printerButtonClicked();
    void showPrinter();
    void paperChosen();
    void orientationChosen();
    void marginsChanged();
    // The boxes hold whole millimetres or inches, not record units: 50.8 mm is shown as 2 inches.
    // Anything read from a box must come back through fromShown before it meets paper sizes or
    // printer minimums.
    double toShown(double millimetres) const { return m_inMm ? millimetres : millimetres / 25.4; }
    double fromShown(double value) const { return m_inMm ? value : value * 25.4; }

    Printers &m_printers;
    // A reference to the caller's record, which must outlive the window; hooks get the same
    // object, not a copy.
    Record &m_record;
    PrinterSelection m_selection;
    bool m_inMm;
    bool m_initSent = false;
    // In millimetres, renewed by marginsChanged for the current selection and read by the sample
    // and by run.
    QMarginsF m_minimum;
    QLabel *m_printerName = nullptr;
    QComboBox *m_paper = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_right = nullptr;
    QDoubleSpinBox *m_bottom = nullptr;
    PageSample *m_sample = nullptr;
    // Same order as the entries of m_paper, so a combo index is also an index into this list.
    QList<QPageSize> m_sizes;
};

// The painted page: its outline, the printer's minimum margins, the chosen margins and grey
// lines standing for text. A paint hook may take over the whole sample or any of its parts.
class PageSample : public QWidget {
public:
    explicit PageSample(PageSetupWindow &window)
        : m_window(window)
    {
        setObjectName(QStringLiteral("PageSample"));
        setFixedSize(160, 160);
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qintptr sendPaintHook(unsigned message, quintptr wParam, qintptr lParam)
    {
        Record &record = m_window.record();
        if (!(record.Flags & PSD_ENABLEPAGEPAINTHOOK) || !record.lpfnPagePaintHook)
            return 0;
        // The hook is given the dialog as its widget, not the sample that is being painted.
        return record.lpfnPagePaintHook(&m_window, message, wParam, lParam);
    }
    PageSetupWindow &m_window;
};

RectL rectL(const QRect &rect)
{
    // QRect::right() and bottom() name the last pixel inside, while RectL excludes its end: a
    // QRect at (10, 10) sized 100 by 50 becomes {10, 10, 110, 60}.
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// Offers the whole sample to the hook first, before a painter is opened, then each part in turn
// from the page outwards in. Later parts are drawn over earlier ones, so their order matters.
void PageSample::paintEvent(QPaintEvent *)
{
    Record &record = m_window.record();
    if (record.Flags & PSD_DISABLEPAGEPAINTING)
        return;
    const PrinterSelection selection = m_window.selection();
    const QSizeF paper = m_window.paperMillimetres();
    // An empty size would make the scale below divide by zero.
    if (paper.isEmpty())
        return;
    const bool envelope = selection.settings.pageSize.key().startsWith(QLatin1String("Env"));
    const bool portrait = selection.settings.orientation == QPageLayout::Portrait;
    const quint16 sampleFlags
        = SamplePagePrinter | (portrait ? SamplePortrait : 0) | (envelope ? SampleEnvelope : 0);
    const auto paperCode = quint16(selection.settings.pageSize.windowsId());
    // The low 16 bits carry the paper code, the next 16 the flags: A4 portrait has code 9 and
    // flags 2 | 4 = 6, giving 9 + 6 * 65536 = 393225.
    if (sendPaintHook(WM_PSD_PAGESETUPDLG, paperCode | (quintptr(sampleFlags) << 16),
            reinterpret_cast<qintptr>(&record)))
        return;

    // Fits the page into the 160-pixel square with 6 pixels free on each side, room for the shadow
    // too. For A4 portrait the height decides: 148 / 297 is about 0.498 pixels per millimetre, so
    // the page is 105 by 148 pixels.
    const double scale = qMin((width() - 12) / paper.width(), (height() - 12) / paper.height());
    const QSize pageSize(qRound(paper.width() * scale), qRound(paper.height() * scale));
    const QRect page(QPoint((width() - pageSize.width()) / 2, (height() - pageSize.height()) / 2), pageSize);
    auto inner = [&](const QMarginsF &margins) {
        return page.marginsRemoved(QMargins(qRound(margins.left() * scale), qRound(margins.top() * scale),
            qRound(margins.right() * scale), qRound(margins.bottom() * scale)));
    };
    const QRect minimum = inner(m_window.minimumMarginsMillimetres());
    const QRect margins = inner(m_window.marginsMillimetres());

    QPainter painter(this);
    // The hook receives pointers to the painter and to a local rectangle, valid only during the
    // call. The painter is shared by all parts, so a pen set in one part stays in force for the
    // next.
    auto part = [&](unsigned message, const QRect &rect, auto paintDefault) {
        RectL r = rectL(rect);
        if (!sendPaintHook(message, reinterpret_cast<quintptr>(&painter), reinterpret_cast<qintptr>(&r)))
            paintDefault();
    };
    part(WM_PSD_FULLPAGERECT, page, [&] {
        painter.fillRect(page.translated(3, 3), Qt::darkGray);
        painter.fillRect(page, Qt::white);
        painter.setPen(Qt::black);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // reduction by 1.
        painter.drawRect(page.adjusted(0, 0, -1, -1));
    });
    // Nothing is drawn by default; the step exists for the hook.
    part(WM_PSD_MINMARGINRECT, minimum, [] {});
    part(WM_PSD_MARGINRECT, margins, [&] {
        painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        painter.drawRect(margins.adjusted(0, 0, -1, -1));
    });
    const QRect text = margins.adjusted(2, 2, -2, -2);
    part(WM_PSD_GREEKTEXTRECT, text, [&] {
        painter.setPen(Qt::lightGray);
        // When wide margins leave no height for text, the loop draws no line.
        for (int y = text.top(); y < text.bottom(); y += 3)
            painter.drawLine(text.left(), y, text.right(), y);
    });
    if (envelope) {
        const QRect stamp(
            page.right() - page.width() / 6, page.top() + 2, page.width() / 8, page.height() / 5);
        // Sets no pen of its own, so it uses the one left by the parts before it.
        part(WM_PSD_ENVSTAMPRECT, stamp, [&] { painter.drawRect(stamp); });
        const QRect sender(page.left() + 4, page.top() + 4, page.width() / 3, page.height() / 5);
        part(WM_PSD_YAFULLPAGERECT, sender, [] {});
    }
}

// Builds the controls, loads the record's margins, then lets showPrinter fill in the rest. The
// margins must be in the boxes before that call, because it ends in marginsChanged, which reads
// and limits them. Signals are connected last so that filling the controls does not run the
// handlers.
PageSetupWindow::PageSetupWindow(Printers &printers, Record &record, const PrinterSelection &selection)
    : QDialog(record.owner)
    , m_printers(printers)
    , m_record(record)
    , m_selection(selection)
    , m_inMm(inMillimetres(record.Flags))
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Mise en page"));
    auto *layout = new QGridLayout(this);

    m_sample = new PageSample(*this);
    layout->addWidget(m_sample, 0, 0, 1, 2, Qt::AlignHCenter);

    auto *paperBox = new QGroupBox(QStringLiteral("Papier"));
    auto *paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("Paper"));
    paperForm->addRow(QStringLiteral("&Taille :"), m_paper);
    paperBox->setEnabled(!(record.Flags & PSD_DISABLEPAPER));
    layout->addWidget(paperBox, 1, 0, 1, 2);

    auto *orientationBox = new QGroupBox(QStringLiteral("Orientation"));
    auto *orientationLayout = new QVBoxLayout(orientationBox);
    m_portrait = new QRadioButton(QStringLiteral("P&ortrait"));
    m_portrait->setObjectName(QStringLiteral("Portrait"));
    m_landscape = new QRadioButton(QStringLiteral("P&aysage"));
    m_landscape->setObjectName(QStringLiteral("Landscape"));
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    orientationBox->setEnabled(!(record.Flags & PSD_DISABLEORIENTATION));
    layout->addWidget(orientationBox, 2, 0);

    auto *marginBox
        = new QGroupBox(m_inMm ? QStringLiteral("Marges (millimètres)") : QStringLiteral("Marges (pouces)"));
    auto *marginLayout = new QFormLayout(marginBox);
    auto spin = [&](const char *name, const QString &label) {
        auto *box = new QDoubleSpinBox;
        box->setObjectName(QLatin1String(name));
        // The last decimal equals one record unit, 0.01 mm or 0.001 inch, so the box can show each
        // value a record can hold.
        box->setDecimals(m_inMm ? 2 : 3);
        box->setSingleStep(m_inMm ? 1.0 : 0.1);
        // A wide provisional range: under the default maximum of 99.99 a proposed margin of 120 mm
        // would be cut on entry. marginsChanged narrows it to the real limits.
        box->setRange(0, 100000);
        marginLayout->addRow(label, box);
        return box;
    };
    m_left = spin("LeftMargin", QStringLiteral("&Gauche :"));
    m_right = spin("RightMargin", QStringLiteral("&Droite :"));
    m_top = spin("TopMargin", QStringLiteral("&Haut :"));
    m_bottom = spin("BottomMargin", QStringLiteral("&Bas :"));
    marginBox->setEnabled(!(record.Flags & PSD_DISABLEMARGINS));
    layout->addWidget(marginBox, 2, 1);

    auto *printerRow = new QHBoxLayout;
    m_printerName = new QLabel;
    m_printerName->setObjectName(QStringLiteral("PrinterName"));
    auto *printerButton = new QPushButton(QStringLiteral("&Imprimante..."));
    printerButton->setObjectName(QStringLiteral("PrinterButton"));
    // Keeps Enter from opening the printer choice by making this the dialog's default button.
    printerButton->setAutoDefault(false);
    printerButton->setEnabled(!(record.Flags & PSD_DISABLEPRINTER));
    printerRow->addWidget(m_printerName, 1);
    printerRow->addWidget(printerButton);
    layout->addLayout(printerRow, 3, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons, 4, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(printerButton, &QPushButton::clicked, this, [this] { printerButtonClicked(); });

    const QMarginsF proposed(fromRecord(record.rtMargin.left, m_inMm),
        fromRecord(record.rtMargin.top, m_inMm), fromRecord(record.rtMargin.right, m_inMm),
        fromRecord(record.rtMargin.bottom, m_inMm));
    m_left->setValue(toShown(proposed.left()));
    m_top->setValue(toShown(proposed.top()));
    m_right->setValue(toShown(proposed.right()));
    m_bottom->setValue(toShown(proposed.bottom()));
    showPrinter();

    connect(m_paper, &QComboBox::currentIndexChanged, this, [this] { paperChosen(); });
    connect(m_portrait, &QRadioButton::toggled, this, [this] { orientationChosen(); });
    for (QDoubleSpinBox *box : {m_left, m_top, m_right, m_bottom})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { marginsChanged(); });
}

// Fills the controls from the selection: the printer's name, its papers, the orientation, and the
// margin limits that follow from them.
void PageSetupWindow::showPrinter()
{
    Printers &printers = m_printers;
    m_printerName->setText(printers.printers().value(m_selection.index));
    // Without this block, refilling the list would run paperChosen on the first added item and
    // overwrite the selected paper with it.
    const QSignalBlocker paperBlock(m_paper);
    const QSignalBlocker orientationBlock(m_portrait);
    m_sizes = printers.pageSizes(m_selection.index);
    int chosen = -1;
    for (int i = 0; i < m_sizes.size(); ++i)
        if (m_sizes[i].isEquivalentTo(m_selection.settings.pageSize))
            chosen = i;
    // A paper the printer does not list is added at the end rather than replaced: with four listed
    // sizes it becomes the fifth, index 4.
    if (chosen < 0) {
        m_sizes << m_selection.settings.pageSize;
        chosen = int(m_sizes.size()) - 1;
    }
    m_paper->clear();
    for (const QPageSize &size : m_sizes)
        m_paper->addItem(size.name());
    m_paper->setCurrentIndex(chosen);
    m_portrait->setChecked(m_selection.settings.orientation == QPageLayout::Portrait);
    // The checked button of an exclusive pair is released by checking the other one, so a switch
    // to landscape takes effect here.
    m_landscape->setChecked(m_selection.settings.orientation != QPageLayout::Portrait);
    // Called directly, since the blocked signals will not do it.
    marginsChanged();
}

QSizeF PageSetupWindow::paperMillimetres() const
{
    QSizeF size = m_selection.settings.pageSize.size(QPageSize::Millimeter);
    // The page size is kept unrotated and turned only here: A4 landscape gives 297 by 210 mm.
    if (m_selection.settings.orientation == QPageLayout::Landscape)
        size.transpose();
    return size;
}

QMarginsF PageSetupWindow::marginsMillimetres() const
{
    return {fromShown(m_left->value()), fromShown(m_top->value()), fromShown(m_right->value()),
        fromShown(m_bottom->value())};
}

// Renews the printer's minimums and the range of all four boxes, since each margin's maximum
// depends on the opposite one.
void PageSetupWindow::marginsChanged()
{
    // Margins never go below what the printer can reach, and leave some of the page to print on.
    m_minimum = m_printers.minimumMarginsMillimetres(m_selection);
    const QSizeF paper = paperMillimetres();
    auto limit = [&](QDoubleSpinBox *box, double minimum, double otherSide, double extent) {
        // Narrowing a range can change the box's value, whose signal would call marginsChanged
        // again from within itself.
        const QSignalBlocker block(box);
        box->setMinimum(toShown(minimum));
        // Leaves at least 1 mm between opposite margins: on 210 mm of width with 20 mm at the
        // right, the left may reach 189. The qMax matters on very small paper, where a maximum
        // below the minimum would make Qt lower the minimum.
        box->setMaximum(qMax(toShown(minimum), toShown(extent - otherSide - 1.0)));
    };
    // Left is limited before right, and top before bottom, so the second of a pair sees the first
    // already corrected. With 150 and 100 on 210 mm, left drops to 109 and right may then stay at
    // 100.
    limit(m_left, m_minimum.left(), fromShown(m_right->value()), paper.width());
    limit(m_right, m_minimum.right(), fromShown(m_left->value()), paper.width());
    limit(m_top, m_minimum.top(), fromShown(m_bottom->value()), paper.height());
    limit(m_bottom, m_minimum.bottom(), fromShown(m_top->value()), paper.height());
    m_sample->update();
}

void PageSetupWindow::paperChosen()
{
    // An index of -1 would store a default page size in the selection.
    if (m_paper->currentIndex() >= 0)
        m_selection.settings.pageSize = m_sizes.value(m_paper->currentIndex());
    marginsChanged();
}

// Connected to the portrait button alone, which toggles in both directions because the pair is
// exclusive. The margins keep their sides; only their limits follow the turned paper.
void PageSetupWindow::orientationChosen()
{
    m_selection.settings.orientation
        = m_portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape;
    marginsChanged();
}

void PageSetupWindow::printerButtonClicked()
{
    // The hook may take the click over; otherwise the dialog lets the user choose its printer.
    if (sendSetupHook(WM_COMMAND, PrinterButton, 0))
        return;
    // An exception must not leave a slot and pass through Qt's event loop, so it is shown here and
    // the dialog stays open with its selection unchanged.
    try {
        if (const auto chosen = PrintDialogs::choosePrinter(m_printers, this, m_selection, true)) {
            m_selection = *chosen;
            showPrinter();
        }
    } catch (const Exception &error) {
        QMessageBox::critical(this, windowTitle(), error.message());
    }
}

void PageSetupWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive several show events; the hook is told of the opening once.
    if (!m_initSent) {
        m_initSent = true;
        sendSetupHook(WM_INITDIALOG, 0, reinterpret_cast<qintptr>(&m_record));
    }
}

// OK, Cancel and closing the window all pass through here. The hook is called first, while the
// dialog and its controls still exist.
void PageSetupWindow::done(int result)
{
    sendSetupHook(WM_DESTROY, 0, 0);
    QDialog::done(result);
}

} // namespace

bool run(Printers &printers, Record &record)
{
    PrinterSelection selection = record.printer.value_or(printers.current());
    // A proposed index may not match the installed printers; the current printer then takes its
    // place, and if there is none the dialog is not opened.
    if (selection.index < 0 || selection.index >= printers.printers().size()) {
        if (printers.printerIndex() < 0) {
            if (!(record.Flags & PSD_NOWARNING))
                QMessageBox::warning(record.owner, QStringLiteral("Mise en page"),
                    QStringLiteral("Aucune imprimante n'est installée."));
            return false;
        }
        selection = printers.current();
    }
    PageSetupWindow window(printers, record, selection);
    if (window.exec() != QDialog::Accepted)
        return false;

    const bool inMm = inMillimetres(record.Flags);
    const QSizeF paper = window.paperMillimetres();
    const QMarginsF minimum = window.minimumMarginsMillimetres();
    const QMarginsF margins = window.marginsMillimetres();
    record.printer = window.selection();
    // Oriented size in the record's unit: A4 landscape gives {29700, 21000} in metric units and
    // {11693, 8268} in inch units.
    record.ptPaperSize = {toRecord(paper.width(), inMm), toRecord(paper.height(), inMm)};
    record.rtMinMargin = {toRecord(minimum.left(), inMm), toRecord(minimum.top(), inMm),
        toRecord(minimum.right(), inMm), toRecord(minimum.bottom(), inMm)};
    record.rtMargin = {toRecord(margins.left(), inMm), toRecord(margins.top(), inMm),
        toRecord(margins.right(), inMm), toRecord(margins.bottom(), inMm)};
    return true;
}

} // namespace PageSetupDlg
