#include "print/Preview.h"

#include "panes/Pane.h"
#include "platform/desktop/ErrorBox.h"
#include "platform/desktop/JobRunner.h"
#include "platform/dialogs/PrintDialogs.h"
#include "platform/graphics/DecodePool.h"
#include "platform/graphics/PictureDrawing.h"
#include "platform/graphics/TDecodedImage.h"
#include "platform/graphics/TIcon.h"
#include "platform/graphics/TJPEGImage.h"
#include "platform/graphics/TPicture.h"
#include "platform/printers/PicturePrinting.h"
#include "platform/printers/Printers.h"
#include "print/PgSetup.h"

#include <QFutureWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A printer with a sheet coming out of it.
QIcon printerGlyph()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 9, 7); // the sheet going in
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(1, 7, 17, 7); // the body
    p.setBrush(Qt::white);
    p.drawRect(4, 12, 11, 6); // the sheet coming out
    p.drawLine(6, 14, 12, 14);
    p.drawLine(6, 16, 12, 16);
    p.fillRect(15, 9, 2, 2, Qt::green);
    return QIcon(pixmap);
}

// A page with red arrows at its four sides.
QIcon pageSetupGlyph()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 4, 9, 12);
    p.setPen(Qt::red);
    p.setBrush(Qt::red);
    auto arrow = [&](QPoint tip, QPoint a, QPoint b) { p.drawPolygon(QPolygon({tip, a, b})); };
    arrow({9, 0}, {7, 2}, {11, 2});
    arrow({9, 19}, {7, 17}, {11, 17});
    arrow({1, 10}, {3, 8}, {3, 12});
    arrow({18, 10}, {16, 8}, {16, 12});
    return QIcon(pixmap);
}

QFont arialFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TPreviewPage::TPreviewPage(QWidget *parent)
    : QWidget(parent)
{ }

void TPreviewPage::setPageSize(const QSize &size)
{
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    resize(size);
    update();
}

void TPreviewPage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), m_image, event->rect());
}

// The page is not the scroll box's free area.
void TPreviewPage::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void TPreviewPage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

TPreviewForm::TPreviewForm(
    Printers &printers, DecodePool &decodes, const Pane &first, const Pane &second, QWidget &owner)
    : QDialog(&owner)
    , m_printers(printers)
    , m_decodes(decodes)
    , m_pane1(&first)
    , m_pane2(&second)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Brindlewick 1.02 - Print Preview"));
    QFont systemFont(QStringLiteral("System"));
    systemFont.setPixelSize(13);
    setFont(systemFont);
    setSizeGripEnabled(false);
    createLayout();

    PrintDialog1 = new TPrintDialog(m_printers, this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    PageSetupDialog1 = new TPageSetupDialog(m_printers, this);
    PageSetupDialog1->setObjectName(QStringLiteral("PageSetupDialog1"));
    PageSetupDialog1->Measurements = pmMillimeters;

    // A new picture in a pane makes the reduced copy stale.
    for (const Pane *image : {m_pane1, m_pane2})
        connect(&image->picture(), &TPicture::changed, this, [this] {
            m_reduced = QImage();
            m_reducing = false;
            ++m_reduceTicket;
            m_fitted = false;
        });
}

TPreviewForm::~TPreviewForm() = default;

void TPreviewForm::createLayout()
{
    resize(640, 480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Panel1->setFont(arialFont(21, true));
    QPalette black = Panel1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(black);
    layout->addWidget(Panel1);

    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(8, 6, 150, 33);
    TrackBar1->setRange(1, 20);
    TrackBar1->setValue(1);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    // Only the user's own moves change the scale; the handlers set the position silently.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { guarded([this] { TrackBar1Change(); }); });

    auto flatButton = [&](const char *name, int x) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setGeometry(x, 8, 25, 25);
        return button;
    };
    ScaleMinusButton = flatButton("ScaleMinusButton", 168);
    ScaleMinusButton->setText(QStringLiteral("-"));
    ScalePlusButton = flatButton("ScalePlusButton", 200);
    ScalePlusButton->setText(QStringLiteral("+"));
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(240, 8, 67, 24);
    PrintButton = flatButton("PrintButton", 328);
    PrintButton->setIcon(printerGlyph());
    SpeedButton1 = flatButton("SpeedButton1", 360);
    SpeedButton1->setIcon(pageSetupGlyph());
    Label2 = new QLabel(QStringLiteral("Default printer : "), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(arialFont(13));
    Label2->move(392, 16);
    Label2->adjustSize();
    Label3 = new QLabel(Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(arialFont(11));
    QPalette blue = Label3->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label3->setPalette(blue);
    Label3->setGeometry(488, 16, 400, 16);

    connect(
        ScalePlusButton, &QToolButton::clicked, this, guardedSlot(this, &TPreviewForm::ScalePlusButtonClick));
    connect(ScaleMinusButton, &QToolButton::clicked, this,
        guardedSlot(this, &TPreviewForm::ScaleMinusButtonClick));
    connect(PrintButton, &QToolButton::clicked, this, guardedSlot(this, &TPreviewForm::PrintButtonClick));
    connect(SpeedButton1, &QToolButton::clicked, this, guardedSlot(this, &TPreviewForm::SpeedButton1Click));

    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    auto *content = new QWidget;
    Image1 = new TPreviewPage(content);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(20, 20);
    content->resize(40, 40);
    ScrollBox1->setWidget(content);
    ScrollBox1->viewport()->installEventFilter(this);
    content->installEventFilter(this);
    layout->addWidget(ScrollBox1, 1);
}

QString TPreviewForm::CurrentPrinterName() const
{
    const Printers &printers = m_printers;
    if (printers.printerIndex() < 0)
        return QString();
    return printers.printers().value(printers.printerIndex());
}

void TPreviewForm::setTrackBarPosition(int position)
{
    const QSignalBlocker silent(TrackBar1);
    TrackBar1->setValue(position); // the trackbar keeps it within its range
}

QString TPreviewForm::scaleText(double scale, QChar decimalSeparator)
{
    double rounded = 0;
    if (scale != 0 && std::isfinite(scale)) {
        const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(scale))) - 1);
        rounded = std::round(scale / unit) * unit;
    }
    QString text;
    if (!std::isfinite(scale)) {
        text = QStringLiteral("INF");
    } else if (rounded >= 100) {
        // Two significant digits in scientific notation, without a trailing zero or a plus sign.
        const int exponent = int(std::floor(std::log10(rounded) + 1e-9));
        QString mantissa = QString::number(rounded / std::pow(10.0, exponent), 'f', 1);
        if (mantissa.endsWith(QLatin1String(".0")))
            mantissa.chop(2);
        text = mantissa + QStringLiteral("E") + QString::number(exponent);
    } else {
        text = QString::number(rounded, 'f', 2);
    }
    return text.replace(QLatin1Char('.'), decimalSeparator);
}

void TPreviewForm::ShowScale()
{
    const QString separator = QLocale().decimalPoint();
    Label1->setText(scaleText(Scale, separator.isEmpty() ? QLatin1Char('.') : separator.at(0)));
}

QRect TPreviewForm::pictureRect(int width, int height, double scale, int divisor)
{
    // The scale has no upper bound: sizes beyond any page are held at a size that still covers it.
    auto extent = [&](int pixels) {
        const double scaled = std::trunc(pixels * scale);
        const qint64 bounded = qint64(std::isfinite(scaled) ? qBound(0.0, scaled, 1e9) : 1e9);
        return int(bounded / divisor);
    };
    return QRect(QPoint(10, 10), QPoint(extent(width) + 10, extent(height) + 10)).adjusted(0, 0, -1, -1);
}

QRect TPreviewForm::fittedRect(int width, int height, const QRect &area, double &scale)
{
    const double across = double(area.width()) / width;
    const double down = double(area.height()) / height;
    scale = qMin(across, down);
    // The side that limits the scale fills the area exactly; the other is rounded within it.
    const QSize size = across <= down
        ? QSize(area.width(), qBound(1, int(std::lround(height * scale)), area.height()))
        : QSize(qBound(1, int(std::lround(width * scale)), area.width()), area.height());
    return QRect(QPoint(area.left() + (area.width() - size.width()) / 2,
                     area.top() + (area.height() - size.height()) / 2),
        size);
}

QRect TPreviewForm::marginArea() const
{
    const Printers &printers = m_printers;
    const QRect printable(0, 0, printers.pageWidth(), printers.pageHeight());
    const double dotsPerMm = printers.resolution() / 25.4;
    // The margins are measured from the paper's edges, the printable area starts at the printer's
    // unprintable edges: a margin narrower than those ends at the printable area's edge.
    const QMarginsF inside
        = (PageSetupDialog1->marginsMillimetres() - printers.minimumMarginsMillimetres(printers.current()))
        * dotsPerMm;
    auto dots = [](double value) { return int(std::lround(qBound(0.0, value, 1e9))); };
    const QRect area(dots(inside.left()), dots(inside.top()),
        printable.width() - dots(inside.left()) - dots(inside.right()),
        printable.height() - dots(inside.top()) - dots(inside.bottom()));
    // Margins that meet or cross leave nothing.
    return area.isValid() ? area & printable : QRect();
}

const Pane *TPreviewForm::markedImage() const
{
    const Pane *marked = nullptr;
    for (const Pane *image : {m_pane1, m_pane2})
        if (image->markedForPrint())
            marked = image;
    return marked;
}

void TPreviewForm::PreparePreview()
{
    Printers &printers = m_printers;
    const int width = printers.pageWidth() / 5;
    const int height = printers.pageHeight() / 5;
    Image1->setPageSize(QSize(width, height));
    Image1->parentWidget()->resize(width + 40, height + 40);
    m_reduced = QImage();
    scaleChosen();
    ShowScale();
    DrawPreview();
}

const QImage &TPreviewForm::reducedCopy(const TGraphic &graphic)
{
    const QSize page = Image1->image().size();
    if ((!m_reduced.isNull() || m_reducing) && m_reducedFrom == &graphic && m_reducedFromSize == page)
        return m_reduced;
    // A picture no larger than the page is drawn from its own pixels; a larger one from a copy at the
    // page's scale, one page pixel for five of the picture's.
    const QSize own(graphic.width(), graphic.height());
    QSize size = own;
    if (qint64(own.width()) * own.height() > qint64(page.width()) * page.height())
        size = QSize(qMax(1, own.width() / 5), qMax(1, own.height() / 5));
    // On the white page: what the picture leaves see-through is white here already, so the copy is
    // opaque and drawing it needs no blending.
    m_reducedFrom = &graphic;
    m_reducedFromSize = page;
    ++m_reduceTicket;
    // A JPEG picture is decoded for the page, which takes the whole file, and so is a picture of the
    // kinds decoded whole that holds fewer pixels than its own: the page shows white in its place
    // until the copy is ready, and the window goes on meanwhile.
    const auto *decoded = qobject_cast<const TDecodedImage *>(&graphic);
    if (qobject_cast<const TJPEGImage *>(&graphic)
        || (decoded && (decoded->pending() || decoded->reduced()))) {
        reduceElsewhere(graphic, size);
        return m_reduced;
    }
    m_reducing = false;
    m_reduced = QImage(size, QImage::Format_RGB32);
    m_reduced.fill(Qt::white);
    QPainter painter(&m_reduced);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    graphic.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), false);
    painter.end();
    return m_reduced;
}

void TPreviewForm::reduceElsewhere(const TGraphic &graphic, QSize size)
{
    m_reduced = QImage();
    m_reducing = true;
    const PictureDrawing drawing
        = PictureDrawing::of(graphic, QRectF(QPointF(0, 0), QSizeF(size)), false, true);
    auto promise = std::make_shared<QPromise<QImage>>();
    auto failure = std::make_shared<std::exception_ptr>();
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(
        watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, failure, ticket = m_reduceTicket] {
            watcher->deleteLater();
            if (watcher->future().resultCount() > 0)
                takeReduced(ticket, watcher->future().result());
            // Once the page shows white in its place, as the pane shows nothing: the error box says why.
            if (*failure && ticket == m_reduceTicket)
                ErrorBox::report(*failure);
        });
    watcher->setFuture(promise->future());
    m_decodes.start(DecodePool::Priority::Shown, [promise, drawing, size, failure] {
        promise->start();
        QImage copy(size, QImage::Format_RGB32);
        copy.fill(Qt::white);
        QPainter painter(&copy);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        try {
            drawing.draw(painter);
        } catch (...) {
            // A picture that cannot be decoded leaves the page white, and its error is shown on
            // the window's thread. Nothing may leave the pool's thread.
            *failure = std::current_exception();
        }
        painter.end();
        promise->addResult(copy);
        promise->finish();
    });
}

void TPreviewForm::takeReduced(quint64 ticket, const QImage &copy)
{
    if (ticket != m_reduceTicket)
        return;
    m_reduced = copy;
    m_reducing = false;
    DrawPreview();
}

void TPreviewForm::DrawPreview()
{
    QImage &page = Image1->image();
    if (page.isNull())
        return;
    QRect target(10, 10, 0, 0);
    for (const Pane *image : {m_pane1, m_pane2})
        if (image->markedForPrint())
            target = pictureRect(image->picture().width(), image->picture().height(), Scale, 5);
    // A fitted picture stands where it prints, at the page's fifth.
    if (fitsPage())
        target = QRect(m_fittedTarget.left() / 5, m_fittedTarget.top() / 5,
            qMax(1, m_fittedTarget.width() / 5), qMax(1, m_fittedTarget.height() / 5));
    QPainter painter(&page);
    // The page is whitened only where an opaque picture will not cover it.
    QRegion white(page.rect());
    for (const Pane *image : {m_pane1, m_pane2}) {
        const TGraphic *graphic = image->markedForPrint() ? image->picture().graphic() : nullptr;
        if (graphic && !graphic->empty() && !qobject_cast<const TIcon *>(graphic))
            white -= target & page.rect();
    }
    for (const QRect &part : white)
        painter.fillRect(part, Qt::white);
    for (const Pane *image : {m_pane1, m_pane2}) {
        const TGraphic *graphic = image->markedForPrint() ? image->picture().graphic() : nullptr;
        if (!graphic || graphic->empty() || target.isEmpty())
            continue;
        if (qobject_cast<const TIcon *>(graphic)) {
            graphic->draw(painter, QRectF(target), true); // an icon keeps its standard size
            continue;
        }
        const QImage &copy = reducedCopy(*graphic);
        if (copy.isNull()) {
            painter.fillRect(target, Qt::white);
            continue;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.width() < copy.width());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target, copy);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.end();
    Image1->update();
}

void TPreviewForm::FitToPage()
{
    const Pane *marked = markedImage();
    const TGraphic *graphic = marked ? marked->picture().graphic() : nullptr;
    if (!graphic || graphic->empty() || graphic->width() <= 0 || graphic->height() <= 0)
        return;
    // The page is read from the printer service, which a running print has to itself.
    m_printers.forWindow(m_jobs);
    const QRect area = marginArea();
    if (area.isEmpty())
        throw EPrinter(QStringLiteral("Les marges de la mise en page ne laissent aucune place pour l'image"));
    double scale = 0;
    m_fittedTarget = fittedRect(graphic->width(), graphic->height(), area, scale);
    Scale = scale;
    m_fittedScale = scale;
    m_fitted = true;
    setTrackBarPosition(int(qBound(-1e9, std::trunc(Scale), 1e9)));
    ShowScale();
    DrawPreview();
}

void TPreviewForm::ScalePlusButtonClick()
{
    scaleChosen();
    Scale = Scale * 1.05;
    setTrackBarPosition(int(qBound(-1e9, std::trunc(Scale), 1e9)));
    ShowScale();
    DrawPreview();
}

void TPreviewForm::ScaleMinusButtonClick()
{
    if (!(Scale > 1))
        return;
    scaleChosen();
    Scale = Scale * 0.952380952380952381;
    setTrackBarPosition(int(std::trunc(Scale)));
    ShowScale();
    DrawPreview();
}

void TPreviewForm::TrackBar1Change()
{
    scaleChosen();
    Scale = TrackBar1->value();
    ShowScale();
    DrawPreview();
}

void TPreviewForm::FormKeyPress(QChar key)
{
    if (key == QLatin1Char('+')) {
        ScalePlusButtonClick();
    } else if (key == QLatin1Char('-')) {
        ScaleMinusButtonClick();
    } else if (key >= QLatin1Char('1') && key <= QLatin1Char('9')) {
        const int digit = key.unicode() - '0';
        scaleChosen();
        setTrackBarPosition(digit);
        Scale = digit;
        DrawPreview();
        ShowScale();
    } else if (key == QLatin1Char('F') || key == QLatin1Char('f')) {
        FitToPage();
    } else if (key == QChar(27)) {
        close();
    }
}

void TPreviewForm::FormActivate()
{
    Label3->setText(CurrentPrinterName());
}

void TPreviewForm::SpeedButton1Click()
{
    // A fitted picture fills the page as now set up.
    if (PageSetupDialog1->Execute() && fitsPage())
        FitToPage();
    Label3->setText(CurrentPrinterName());
}

void TPreviewForm::PrintButtonClick()
{
    if (!PrintDialog1->Execute())
        return;
    Label3->setText(CurrentPrinterName());
    const Pane *marked = markedImage();
    const TGraphic *graphic = marked ? marked->picture().graphic() : nullptr;
    if (!graphic || graphic->empty())
        throw EPrinter(QStringLiteral("Aucune image à imprimer"));
    // The dialog may have changed the printer, its paper or its resolution: a fitted picture is
    // fitted again to the page it now goes to.
    if (fitsPage()) {
        FitToPage();
        printPicture(*graphic, m_fittedTarget);
        return;
    }
    printPicture(*graphic, pictureRect(graphic->width(), graphic->height(), Scale, 1));
}

// The page is drawn from a drawing taken now, on the job's worker; an icon, which the window also
// paints, is drawn on the window's thread. The printer service is used by the job alone while it
// runs: the preview's controls, which read and change it, wait for its end.
void TPreviewForm::printPicture(const TGraphic &graphic, const QRect &target)
{
    // The job has the printer service to itself until its work ends; a job refused at its start
    // gives it back at once.
    PrinterLease printer = m_printers.lease();
    const QRect printable(0, 0, printer->pageWidth(), printer->pageHeight());
    const QString title = windowTitle();
    const TGraphic *icon = qobject_cast<const TIcon *>(&graphic) ? &graphic : nullptr;
    const PictureDrawing drawing
        = icon ? PictureDrawing() : PictureDrawing::of(graphic, QRectF(target), false, true);
    runPrint([=, printer = std::move(printer)](JobProgress &progress) {
        progress.beginFile(0, title);
        Printers &printers = *printer;
        printers.beginDoc(title);
        try {
            printers.drawCopies([&](QPainter &canvas) {
                if (icon)
                    progress.onWindowThread([&] { icon->draw(canvas, QRectF(target), true); });
                else
                    PicturePrinting::drawInBands(canvas, drawing, printable, progress);
            });
            printers.endDoc();
        } catch (...) {
            printers.abort();
            throw;
        }
    });
}

void TPreviewForm::runPrint(JobWork work)
{
    if (!m_jobs) {
        NoProgress inPlace;
        work(inPlace);
        return;
    }
    m_jobs->start(JobKind::Print, 1, std::move(work));
    setControlsEnabled(false);
    m_jobs->whenIdle([preview = QPointer<TPreviewForm>(this)] {
        if (preview)
            preview->setControlsEnabled(true);
    });
}

void TPreviewForm::setControlsEnabled(bool enabled)
{
    // The progress window may be a child window of the preview: it stays usable.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->setEnabled(enabled);
}

void TPreviewForm::ScrollBox1Click()
{
    close();
}

void TPreviewForm::keyPressEvent(QKeyEvent *event)
{
    // Every character typed in the window or in the trackbar reaches FormKeyPress; the trackbar's
    // own keys (arrows, page keys, Home, End) move it first.
    if (event->key() == Qt::Key_Escape) {
        guarded([this] { FormKeyPress(QChar(27)); });
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        guarded([this, key = text.at(0)] { FormKeyPress(key); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TPreviewForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        guarded([this] { FormActivate(); });
    return QDialog::event(event);
}

// The scroll box keeps its place while the window is hidden: each showing starts at the page's
// top-left corner, not where the last one was left, which may be nothing but white page.
void TPreviewForm::showEvent(QShowEvent *event)
{
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    QDialog::showEvent(event);
}

bool TPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the left button's click closes: the other buttons have other uses (a context menu, a
    // middle-click paste) and a user trying them must not lose the preview.
    if ((watched == ScrollBox1->viewport() || watched == ScrollBox1->widget())
        && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        guarded([this] { ScrollBox1Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
