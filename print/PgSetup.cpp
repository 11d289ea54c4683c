/*
 * Runs the page-setup dialog on a record built from the component's properties and copies the
 * results back when the user confirms. The dialog calls the static PageSetupHook, which finds its
 * component through ActivePageSetupDialog and passes messages on to the assigned events. Execute
 * sets that pointer before the run and restores it afterwards, also when the run throws.
 * Exceptions from the event handlers are caught in the hook and shown in an error box.
 */
#include "print/PgSetup.h"

#include "platform/desktop/ErrorBox.h"
#include "platform/printers/Printers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

using namespace PageSetupDlg;

TPageSetupDialog *TPageSetupDialog::ActivePageSetupDialog = nullptr;
bool TPageSetupDialog::PageSetupCtl3D = false;

namespace {

// The flag of each option, in declaration order.
constexpr quint32 optionFlags[] = {
    PSD_DEFAULTMINMARGINS,
    PSD_DISABLEMARGINS,
    PSD_DISABLEORIENTATION,
    PSD_DISABLEPAGEPAINTING,
    PSD_DISABLEPAPER,
    PSD_DISABLEPRINTER,
    PSD_NOWARNING,
    PSD_SHOWHELP,
};

// Whether a failure of a paint event was reported during the current run.
bool paintFailureReported = false;

// The hook runs inside the dialog's painting, where no box may open: an error of an event is
// reported once the dialog's current event is over. The sample is painted again each time the box
// uncovers it, so only the first failure of a run is shown.
void reportPaintFailure(const std::exception_ptr &error)
{
    if (paintFailureReported)
        return;
    paintFailureReported = true;
    // The lambda holds its own copy of the exception pointer, which keeps the exception alive
    // until the queued call runs.
    QMetaObject::invokeMethod(
        qApp, [error] { ErrorBox::report(error); }, Qt::QueuedConnection);
}

} // namespace

TPageSetupDialog::TPageSetupDialog(Printers &printers, QObject *owner)
    : TCommonDialog(owner)
    , m_printers(printers)
{ }

QMarginsF TPageSetupDialog::marginsMillimetres() const
{
    // Hundredths of a millimetre, or thousandths of an inch.
    const double toMm = Measurements == pmMillimeters ? 0.01 : 0.0254;
    // A margin of 1000 is 25.4 mm under pmInches but 10 mm under pmMillimeters: changing
    // Measurements does not convert the kept values.
    return QMarginsF(Margins.left * toMm, Margins.top * toMm, Margins.right * toMm, Margins.bottom * toMm);
}

bool TPageSetupDialog::HandlePrinterButton(TPSDialogWindow Wnd)
{
    if (!OnPrinter)
        return false;
    OnPrinter(this, Wnd);
    return true;
}

Record TPageSetupDialog::buildRecord() const
{
    Record record;
    record.owner = QApplication::activeWindow();
    record.Flags = PSD_MARGINS;
    // One assigned event is enough for the setup hook; the paint hook below needs both paint
    // events, since PageSetupHook calls neither without the other.
    if (OnPrinter || OnInitPaintPage || OnPaintPage) {
        record.Flags |= PSD_ENABLEPAGESETUPHOOK;
        record.lpfnPageSetupHook = &TPageSetupDialog::PageSetupHook;
    }
    // The option's value is its index in optionFlags, so enum and array must keep the same order:
    // poShowHelp is 7 and picks the last entry, PSD_SHOWHELP.
    for (int member = poDefaultMinMargins; member <= poShowHelp; ++member)
        if (Options.contains(TPageSetupOption(member)))
            record.Flags |= optionFlags[member];
    record.Flags |= Measurements == pmMillimeters ? PSD_INHUNDREDTHSOFMILLIMETERS : PSD_INTHOUSANDTHSOFINCHES;
    if (OnInitPaintPage && OnPaintPage) {
        record.Flags |= PSD_ENABLEPAGEPAINTHOOK;
        record.lpfnPagePaintHook = &TPageSetupDialog::PageSetupHook;
    }
    // Without a current printer the dialog starts from the service's default one.
    if (m_printers.printerIndex() >= 0)
        record.printer = m_printers.current();
    record.lCustData = CustomData;
    record.ptPaperSize = PaperExtent;
    record.rtMinMargin = MinMargins;
    record.rtMargin = Margins;
    return record;
}

bool TPageSetupDialog::Execute()
{
    Record record = buildRecord();
    PageSetupCtl3D = Ctl3D;
    paintFailureReported = false;
    // A run started while another component's dialog is open must hand the hook back to that
    // component when it ends.
    TPageSetupDialog *const previous = ActivePageSetupDialog;
    ActivePageSetupDialog = this;
    bool confirmed = false;
    try {
        confirmed = TaskModalDialog([this, &record] { return PageSetupDlg::run(m_printers, record); });
    } catch (...) {
        ActivePageSetupDialog = previous;
        throw;
    }
    ActivePageSetupDialog = previous;
    if (!confirmed)
        return false;
    PaperExtent = record.ptPaperSize;
    MinMargins = record.rtMinMargin;
    Margins = record.rtMargin;
    if (record.printer)
        m_printers.setCurrent(*record.printer);
    return true;
}

qintptr TPageSetupDialog::PageSetupHook(QWidget *Wnd, unsigned Msg, quintptr WParam, qintptr LParam)
{
    TPageSetupDialog *const active = ActivePageSetupDialog;
    // Handled before the test for the paint events, because OnPrinter works without them.
    if (Msg == WM_COMMAND && WParam == PrinterButton) {
        bool handled = false;
        try {
            handled = active && active->HandlePrinterButton(Wnd);
        } catch (...) {
            ErrorBox::report(std::current_exception());
            handled = false;
        }
        return handled ? 1 : 0;
    }
    // Past this test both paint events are assigned and can be called without another check.
    if (!active || !active->OnInitPaintPage || !active->OnPaintPage)
        return DefaultHook(Wnd, Msg);

    if (Msg == WM_PSD_PAGESETUPDLG) {
        // WParam carries the flags in its upper 16 bits and a signed paper size in the lower:
        // 0x00010005 gives flags 1 and size 5, a lower half of 0xFFFF gives -1.
        const quint16 flags = quint16(WParam >> 16);
        try {
            const bool own = active->OnInitPaintPage(active, qint16(WParam & 0xFFFF),
                flags & SampleEnvelope ? TPSPaperType::Envelope : TPSPaperType::Paper,
                flags & SamplePortrait ? TPSPaperOrientation::Portrait : TPSPaperOrientation::Landscape,
                flags & SamplePagePrinter ? TPSPrinterType::PagePrinter : TPSPrinterType::LinePrinter,
                reinterpret_cast<Record *>(LParam));
            return own ? 1 : 0;
        } catch (...) {
            reportPaintFailure(std::current_exception());
            return 0;
        }
    }
    // These messages must stay consecutive and in the order of TPSPaintWhat, as the distance from
    // the first one is the enum value: 1 is MinimumMargins.
    if (Msg >= WM_PSD_FULLPAGERECT && Msg <= WM_PSD_YAFULLPAGERECT) {
        const RectL part = LParam ? *reinterpret_cast<const RectL *>(LParam) : RectL {};
        // RectL's right and bottom lie just outside, while QRect includes both corner points: left
        // 0 and right 100 become columns 0 to 99.
        const QRect rect(QPoint(part.left, part.top), QPoint(part.right - 1, part.bottom - 1));
        auto *painter = reinterpret_cast<QPainter *>(WParam);
        if (!painter)
            return 0;
        // The handler gets the canvas as the dialog left it and gives it back so, also when it fails.
        painter->save();
        bool painted = false;
        try {
            painted = active->OnPaintPage(active, TPSPaintWhat(Msg - WM_PSD_FULLPAGERECT), *painter, rect);
        } catch (...) {
            reportPaintFailure(std::current_exception());
            painted = false;
        }
        painter->restore();
        return painted ? 1 : 0;
    }
    return DefaultHook(Wnd, Msg);
}

qintptr TPageSetupDialog::DefaultHook(QWidget *Wnd, unsigned Msg)
{
    // Gets WM_INITDIALOG with or without paint events, so the dialog is centred either way.
    if (Msg == WM_INITDIALOG) {
        CenterDialog(Wnd);
        return 1;
    }
    return 0;
}

void TPageSetupDialog::CenterDialog(QWidget *Wnd)
{
    if (!Wnd)
        return;
    const QScreen *screen = Wnd->screen() ? Wnd->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect window = Wnd->frameGeometry();
    // Measured with the window's frame. On a 1920 by 1080 screen at the origin, a 640 by 480
    // window moves to 640, 200: a third of the 600 free rows lies above it.
    Wnd->move(area.left() + (area.width() - window.width()) / 2,
        area.top() + (area.height() - window.height()) / 3);
}
